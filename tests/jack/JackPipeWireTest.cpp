// The JACK program on PipeWire's JACK server, started for the test on its
// dummy driver (no audio hardware) and run through pw-jack. Where PipeWire
// cannot run, the tests skip.
//
// The server killed: the program says so and ends (run by CTest).
//
// The grid, with jack_transport as timebase master (whole ticks, passed on
// late and rounded by PipeWire) and with the program leading: every step on
// the grid the frames give, none doubled or lost. Not run by CTest: PipeWire
// runs its clients without waiting for a late one (there is no synchronous
// mode as jackd -S has), so on a busy machine it skips periods of the
// program and of the test client alike, and a note then comes a period late
// or is not heard at all; passing on a quiet machine, failing now and then
// under a parallel build. Run it by hand with
//   pw-jack build/tests/jack/qvkrt_pipewire_tests --gtest_also_run_disabled_tests
#include "JackGridChecks.h"
#include "PipeWireServer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <iostream>
#include <map>

using namespace qvjack;

namespace
{
    constexpr int period = 256;
    constexpr jack_nframes_t framesPerStep = 6000;     // a 16th at 120 BPM and 48 kHz
    // PipeWire gives its clients transport frames a few frames apart (16 seen
    // here); a note a period late or doubled is far outside this.
    constexpr double pipeWireToleranceFrames = 32.0;

    /** What the test client heard, put right where PipeWire handed it the
        clock of the next period (a period seemingly missed, the next one
        twice), with its note-ons at frame times. */
    struct Heard
    {
        std::vector<Cycle> cycles;
        std::vector<Event> events;
    };

    Heard putRight (const TransportRecorder::Take& take)
    {
        Heard h { take.cycles, take.events };
        auto& c = h.cycles;

        for (size_t i = 1; i + 1 < c.size(); ++i)
        {
            if (c[i].start == c[i + 1].start && c[i].start - c[i - 1].start == 2 * c[i].frames)
            {
                c[i].start -= c[i].frames;

                if (c[i].transportFrame >= c[i].frames)
                    c[i].transportFrame -= c[i].frames;

                for (auto& e : h.events)
                    if (e.cycle == (long) i)
                        e.frame -= c[i].frames;
            }
        }

        return h;
    }

    bool isNoteOn (const Event& e)  { return (e.bytes[0] & 0xf0) == 0x90 && e.bytes[2] > 0; }
    bool isNoteOff (const Event& e) { return (e.bytes[0] & 0xf0) == 0x80 || ((e.bytes[0] & 0xf0) == 0x90 && e.bytes[2] == 0); }

    /** Every step the transport passed in the periods the test client heard,
        from firstStep on (transport frames), played once within the
        tolerance; no other note-on; every note ended. Returns the notes
        matched and the largest distance from the grid. */
    size_t expectEveryHeardStepOnce (const TransportRecorder::Take& take, jack_nframes_t firstStep, double& largest)
    {
        const auto h = putRight (take);
        std::vector<double> expected, played;
        std::vector<bool> required;
        std::vector<std::pair<jack_nframes_t, jack_nframes_t>> heard;      // frame-time spans of the periods heard

        // PipeWire's clients may see a stop or a relocation a period or two
        // apart: a step in the last two periods before one may or may not
        // play, but if it does, on the grid and once.
        const auto runsOn = [&h] (size_t i)
        {
            const auto& a = h.cycles[i];
            const auto& b = h.cycles[i + 1];
            return b.rolling && b.transportFrame - a.transportFrame == b.start - a.start;
        };

        for (size_t i = 0; i < h.cycles.size(); ++i)
        {
            const auto& c = h.cycles[i];

            if (i > 0 && c.start == h.cycles[i - 1].start)
                continue;

            const bool nearAnEnd = i + 2 >= h.cycles.size() || ! runsOn (i) || ! runsOn (i + 1);

            if (! heard.empty() && heard.back().second == c.start)
                heard.back().second = c.start + c.frames;
            else
                heard.emplace_back (c.start, c.start + c.frames);

            if (! c.rolling)
                continue;

            for (auto s = (c.transportFrame + framesPerStep - 1) / framesPerStep * framesPerStep;
                 s < c.transportFrame + c.frames; s += framesPerStep)
                if (s >= firstStep)
                {
                    expected.push_back ((double) c.start + (double) (s - c.transportFrame));
                    required.push_back (! nearAnEnd);
                }
        }

        const auto wasHeard = [&heard] (double frame)
        {
            for (const auto& span : heard)
                if (frame >= (double) span.first && frame < (double) span.second)
                    return true;

            return false;
        };

        std::map<int, int> sounding;

        for (const auto& e : h.events)
        {
            if (isNoteOn (e))
            {
                const bool rolling = e.cycle >= 0 && (size_t) e.cycle < h.cycles.size() && h.cycles[(size_t) e.cycle].rolling;
                EXPECT_TRUE (rolling) << "a note-on while the transport stands, at frame " << e.frame;
                EXPECT_TRUE (sounding.empty()) << "a note started while another sounds, at frame " << e.frame;
                sounding[(e.bytes[0] & 0x0f) * 128 + e.bytes[1]] = 1;
                played.push_back ((double) e.frame);
            }
            else if (isNoteOff (e))
            {
                sounding.erase ((e.bytes[0] & 0x0f) * 128 + e.bytes[1]);
            }
        }

        EXPECT_TRUE (sounding.empty()) << "a note still sounds after the stop";

        std::vector<bool> used (played.size(), false);
        size_t matched = 0;

        for (size_t k = 0; k < expected.size(); ++k)
        {
            const auto frame = expected[k];

            // A step whose note would come in a period the test client missed is not judged.
            if (! wasHeard (frame + pipeWireToleranceFrames) || ! wasHeard (frame))
                continue;

            size_t best = played.size();

            for (size_t i = 0; i < played.size(); ++i)
                if (! used[i] && std::abs (played[i] - frame) <= pipeWireToleranceFrames
                    && (best == played.size() || std::abs (played[i] - frame) < std::abs (played[best] - frame)))
                    best = i;

            EXPECT_TRUE (best < played.size() || ! required[k]) << "no note for the step at frame " << (juce::int64) frame;

            if (best < played.size())
            {
                used[best] = true;
                ++matched;
                largest = juce::jmax (largest, std::abs (played[best] - frame));
            }
        }

        for (size_t i = 0; i < played.size(); ++i)
            EXPECT_TRUE (used[i]) << "a note-on off the grid or doubled, at frame " << (juce::int64) played[i];

        // The test client must have heard most of it for the check to mean anything.
        EXPECT_GE (matched * 10, expected.size() * 8) << matched << " of " << expected.size() << " steps heard";
        return matched;
    }

    class JackPipeWireTest : public ::testing::Test
    {
    protected:
        void startServer (const juce::String& name)
        {
            if (! jackIsPipeWires())
                GTEST_SKIP() << "JACK's own library: run through pw-jack";

            folder = testFolder ("pipewire-" + name);
            const auto whyNot = server.start (folder, period);

            if (whyNot.isNotEmpty())
                GTEST_SKIP() << "PipeWire cannot run here: " << whyNot;
        }

        juce::File folder;
        PipeWireServer server;
    };

    struct LeaderCase
    {
        const char* name;
        bool programLeads;
    };

    const LeaderCase leaderCases[] = {
        { "JackTransportMaster", false },
        { "ProgramLeads",        true },
    };

    class JackPipeWireGridTest : public JackPipeWireTest, public ::testing::WithParamInterface<LeaderCase> {};
}

TEST_P (JackPipeWireGridTest, DISABLED_EveryStepOnTheGridFromBarOneInLoopsAndWithinABeat)
{
    startServer (GetParam().name);

    if (IsSkipped())
        return;

    ChildProgram program;
    JackTransportTool masterTool;
    TransportRecorder recorder;
    juce::String error;
    std::vector<std::string> args { "--tempo", "120", "--state", folder.getChildFile ("state.xml").getFullPathName().toStdString() };

    if (GetParam().programLeads)
        args.push_back ("--timebase-master");

    ASSERT_TRUE (startProgram (program, args, folder, error)) << error;

    if (! GetParam().programLeads)
    {
        ASSERT_TRUE (masterTool.start (folder, error)) << error;
    }

    ASSERT_TRUE (recorder.open ({}, error)) << error;

    // 12 beats from bar 1 in a loop of 3.5 beats, then a start within a beat
    // (its first note on the next beat, 3).
    struct Run { const char* name; TransportRecorder::Plan plan; jack_nframes_t firstStep; };
    const Run runs[] = {
        { "loop from bar 1", { frames (0.0), frames (12.0), 0, frames (3.5) }, 0 },
        { "within a beat",   { frames (2.3), frames (3.0) },                  frames (3.0) },
    };

    for (const auto& run : runs)
    {
        SCOPED_TRACE (run.name);
        TransportRecorder::Take take;
        ASSERT_TRUE (recorder.play (run.plan, 8, take, error)) << error;

        double largest = 0.0;
        const auto notes = expectEveryHeardStepOnce (take, run.firstStep, largest);
        EXPECT_GE (notes, run.plan.rollFrames / framesPerStep / 2);

        std::cout << "[ figures  ] PipeWire, " << GetParam().name << ", " << run.name << ": " << notes
                  << " notes on the grid, largest distance " << largest << " frames" << std::endl;
    }

    recorder.close();
    masterTool.stop();
    EXPECT_EQ (program.end (SIGTERM), 0) << program.output();
}

INSTANTIATE_TEST_SUITE_P (Leaders, JackPipeWireGridTest, ::testing::ValuesIn (leaderCases),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

//==============================================================================
TEST_F (JackPipeWireTest, TheServerKilledEndsTheProgram)
{
    startServer ("killed");

    if (IsSkipped())
        return;

    const auto state = folder.getChildFile ("s.xml");
    ChildProgram program;
    juce::String error;
    ASSERT_TRUE (startProgram (program, { "--state", state.getFullPathName().toStdString() }, folder, error)) << error;

    server.kill();
    const auto killedAt = juce::Time::getMillisecondCounter();
    const auto exitCode = program.wait (20000);
    std::cout << "[ figures  ] the program ended " << juce::Time::getMillisecondCounter() - killedAt
              << " ms after PipeWire was killed" << std::endl;

    EXPECT_EQ (exitCode, 3) << program.output();
    EXPECT_TRUE (program.output().contains ("JACK server has gone away")) << program.output();
    EXPECT_TRUE (state.existsAsFile()) << "the state was not saved";
}
