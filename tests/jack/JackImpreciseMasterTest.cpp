// The JACK program following masters that are not exact, each imitated by
// the test client: one that counts whole ticks and falls behind the frames,
// one whose bar, beat and tick come a period late and a tick or two off, one
// that reports a stale position after every start, and tempo changes, with
// the position carried on or the whole map recomputed. Every step stays on
// the grid the frames and the tempo give, within two frames, none doubled
// or lost, a start on a beat and every loop pass play their first step.

#include "JackGridChecks.h"
#include "../integration/GridSteps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

using namespace qvjack;

namespace
{
    using Fault = TransportRecorder::Fault;

    struct FaultCase
    {
        const char* name;
        Fault fault;
    };

    const FaultCase faultCases[] = {
        { "WholeTicksCounted", Fault::wholeTicksCounted },
        { "LateAndLossy",      Fault::lateAndLossy },
        { "StaleStart",        Fault::staleStart },
    };

    class JackImpreciseMasterTest : public ::testing::TestWithParam<FaultCase> {};
}

TEST_P (JackImpreciseMasterTest, EveryStepOnTheGridFromBarOneInLoopsAndWithinABeat)
{
    TransportRecorder::MasterSettings master;
    master.master = true;
    master.fault = GetParam().fault;
    Session s;
    ASSERT_TRUE (s.open (juce::String ("imprecise-") + GetParam().name, 256, {}, master));

    // 16 beats from bar 1 in a loop of 3.5 beats, then a start within a beat.
    struct Run { const char* name; TransportRecorder::Plan plan; double runStartBeat, silentUntil; size_t minStretches; };
    const Run runs[] = {
        { "loop from bar 1", { frames (0.0), frames (16.0), 0, frames (3.5) }, 0.0, 0.0, 5 },
        { "within a beat",   { frames (2.3), frames (3.0) },                  -1.0, 3.0, 1 },
    };

    for (const auto& run : runs)
    {
        SCOPED_TRACE (run.name);
        TransportRecorder::Take take;
        juce::String error;
        ASSERT_TRUE (s.recorder.play (run.plan, 8, take, error)) << error;

        placeByFrames (take, framesPerBeat120);     // the grid the frames give; the master's own position is off
        const auto p = analyse (take, 1.0 / framesPerBeat120);
        ASSERT_TRUE (p.any);
        double largest = 0.0;
        const auto counts = expectEveryStepOnTheGrid (p, framesPerBeat120, run.runStartBeat, run.silentUntil, largest);
        EXPECT_GE (counts.size(), run.minStretches);
        expectSameAsTheVst2Build (p, 256, framesPerBeat120);

        size_t notes = 0;

        for (auto n : counts)
            notes += n;

        std::cout << "[ figures  ] " << GetParam().name << ", " << run.name << ": " << notes << " notes in "
                  << counts.size() << " stretch(es), largest distance from the grid " << largest << " frames ("
                  << take.xruns << " xruns)" << std::endl;
    }
}

INSTANTIATE_TEST_SUITE_P (Faults, JackImpreciseMasterTest, ::testing::ValuesIn (faultCases),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
// A tempo change while rolling, from 120 to 150 BPM: the steps go on at the
// new tempo from where the old one had got to, whether the master carries
// its position on or recomputes it from frame 0 (a change of its first tempo).
TEST (JackTempoChangeTest, StepsGoOnAtTheNewTempoWithoutAHitch)
{
    for (const bool remap : { false, true })
    {
        SCOPED_TRACE (remap ? "the master recomputes its map" : "the master carries its position on");
        TransportRecorder::MasterSettings master;
        master.master = true;
        master.tempoChangeFrame = 560 * 256;        // beat 5.97, at the start of a period
        master.bpmAfter = 150.0;
        master.remapTempo = remap;
        Session s;
        ASSERT_TRUE (s.open (remap ? "tempo-remapped" : "tempo-carried", 256, {}, master));

        TransportRecorder::Take take;
        juce::String error;
        ASSERT_TRUE (s.recorder.play ({ 0, frames (12.0) }, 8, take, error)) << error;

        // Where the frames put each note at the tempo in force: the program's timeline.
        auto carried = master;
        carried.remapTempo = false;
        placeByFrames (take, framesPerBeat120);
        const auto p = analyse (take, 1.0 / framesPerBeat120);
        ASSERT_TRUE (p.any);
        ASSERT_EQ (p.stretches.size(), 1u);

        std::vector<double> played;

        for (const auto& e : p.events)
            if (e.isNoteOn() && e.frame < p.rollingFrames)
                played.push_back (carried.beatAt ((jack_nframes_t) e.frame));

        const auto expected = qvtest::gridSteps (0.0, carried.beatAt ((jack_nframes_t) p.rollingFrames), 0.0);
        ASSERT_EQ (played.size(), expected.size());
        double largest = 0.0;

        for (size_t i = 0; i < played.size(); ++i)
        {
            // Counted at 120 BPM's frames per beat, the stricter of the two.
            const double distance = std::abs (played[i] - expected[i]) * framesPerBeat120;
            largest = juce::jmax (largest, distance);
            EXPECT_LE (distance, toleranceFrames) << "step " << i << " at beat " << played[i];
        }

        std::cout << "[ figures  ] tempo change" << (remap ? " (map recomputed)" : "") << ": " << played.size()
                  << " notes, largest distance from the grid " << largest << " frames" << std::endl;
    }
}
