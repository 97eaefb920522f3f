// Trigger modes: the sequencer waits for a key ("Midi 1") or plays only while
// one is held ("Midi 2"). Each block has pitches of its own, so the notes tell
// which chain position and step is playing.

#include "HostArgs.h"

#include <gtest/gtest.h>

using namespace qvtest;

namespace
{
    constexpr int samplesPerBeat = 24000, samplesPerStep = 6000;

    // Block 1 rises 48, 49, 50, 51; block 2 plays 53, block 3 plays 55.
    const auto distinctBlocks = join ({ setReal ("block1_pitch_step1", "0"), setReal ("block1_pitch_step2", "1"),
                                        setReal ("block1_pitch_step3", "2"), setReal ("block1_pitch_step4", "3"),
                                        laneSteps ("pitch", "5", { 2 }), laneSteps ("pitch", "7", { 3 }) });

    struct KeyPress
    {
        double down, up;    // host beats; up < 0: never released
    };

    struct TriggerCase
    {
        const char* name;
        int mode;
        std::vector<KeyPress> presses;
        double beats;
        double stopAt;      // beats of playing before a stop, -1: none
        std::vector<int> soundingPresses;   // presses that start the pattern
        bool playsToTheEnd;                 // once started, it plays until the transport stops
    };

    void PrintTo (const TriggerCase& c, std::ostream* os)    { *os << c.name; }

    const TriggerCase triggerCases[] = {
        { "LatchFromTheFirstKey", 1, { { 0.5, 0.6 } }, 5.0, -1.0, { 0 }, true },
        // A stop clears the latch: after playing on, it waits for a key again.
        { "StopClearsTheLatch", 1, { { 0.5, 0.6 } }, 4.0, 2.5, { 0 }, true },
        { "GateWhileHeld", 2, { { 0.5, 2.4 }, { 3.6, 4.8 } }, 6.0, -1.0, { 0, 1 }, false },
        { "GateHeldToTheEnd", 2, { { 0.2, -1.0 } }, 4.0, -1.0, { 0 }, true },
        { "KeysWithoutATriggerMode", 0, { { 0.5, 0.6 } }, 3.0, -1.0, {}, true },
    };

    class TriggerModeTest : public ::testing::TestWithParam<std::tuple<PluginFormat, TriggerCase>> {};

    struct Window
    {
        juce::int64 from, to;     // run samples, [from, to)
    };
}

TEST_P (TriggerModeTest, PlaysOnlyWhenTheKeysAllowIt)
{
    const auto& [format, c] = GetParam();
    auto args = join ({ distinctBlocks, setReal ("krt_trigmode", juce::String (c.mode)),
                        { "--beats", juce::String (c.beats), "--block-size", "256", "--print-blocks" } });

    if (c.stopAt >= 0.0)
        args.addArray ({ "--stop-at", juce::String (c.stopAt), "--stopped-blocks", "60", "--resume" });

    for (const auto& p : c.presses)
    {
        args.addArray ({ "--note-on", eventAtBeat (p.down, 1, 60, 100) });

        if (p.up >= 0.0)
            args.addArray ({ "--note-off", eventAtBeat (p.up, 1, 60) });
    }

    const auto r = runHost (format, args);
    ASSERT_EQ (r.exitCode, 0) << r.output;
    ASSERT_FALSE (r.blocks.empty());

    // Where the stop begins; the presses all lie before it.
    juce::int64 stopSample = r.blocks.back().sample + r.blocks.back().size;

    for (const auto& b : r.blocks)
    {
        if (! b.playing)
        {
            stopSample = b.sample;
            break;
        }
    }

    // The flags are read before a block's MIDI: a key counts from the next block.
    std::vector<Window> windows;

    if (c.mode == 0)
    {
        windows.push_back ({ 0, stopSample });
    }
    else
    {
        for (const int i : c.soundingPresses)
        {
            const auto& p = c.presses[(size_t) i];
            const auto from = firstBlockAfter (r, (juce::int64) (p.down * samplesPerBeat));
            const auto to = (c.playsToTheEnd || p.up < 0.0) ? stopSample
                                                             : firstBlockAfter (r, (juce::int64) (p.up * samplesPerBeat));
            ASSERT_GT (from, 0);
            windows.push_back ({ from, to });
        }
    }

    const auto ons = r.eventsOfKind ("note-on");

    for (const auto& e : ons)
    {
        const bool inside = std::any_of (windows.begin(), windows.end(),
                                         [&] (const Window& w) { return e.sample >= w.from && e.sample < w.to; });
        EXPECT_TRUE (inside) << "note " << e.note << " at sample " << e.sample << " (beat " << e.beat << ")";
    }

    for (const auto& w : windows)
    {
        SCOPED_TRACE ("pattern from sample " + std::to_string (w.from));
        std::vector<HostEvent> played;

        for (const auto& e : ons)
            if (e.sample >= w.from && e.sample < w.to)
                played.push_back (e);

        ASSERT_GE (played.size(), 4u);

        // Each start is at the first chain position (block 1) and its first step.
        if (c.mode != 0)
        {
            for (int j = 0; j < 4; ++j)
            {
                EXPECT_EQ (played[(size_t) j].note, 48 + j) << "step " << j;
                EXPECT_EQ (played[(size_t) j].sample, w.from + j * samplesPerStep) << "step " << j;
            }
        }

        // Once started, every whole beat up to the stop is played.
        if (c.playsToTheEnd)
        {
            const auto firstBeat = (w.from + samplesPerBeat - 1) / samplesPerBeat;

            for (auto beat = firstBeat; (beat + 1) * samplesPerBeat <= w.to; ++beat)
            {
                const auto inBeat = std::count_if (played.begin(), played.end(), [&] (const HostEvent& e)
                                                   { return e.sample / samplesPerBeat == beat; });
                EXPECT_GE (inBeat, 4) << "beat " << beat;
            }
        }
    }

    // Every note ends, and one that sounds when the key goes up ends at once.
    const auto offs = r.eventsOfKind ("note-off");
    ASSERT_GE (offs.size(), ons.size());

    for (const auto& w : windows)
    {
        for (const auto& on : ons)
        {
            if (on.sample < w.from || on.sample >= w.to)
                continue;

            const auto off = std::find_if (offs.begin(), offs.end(), [&] (const HostEvent& e)
                                           { return e.sample > on.sample && e.note == on.note; });
            ASSERT_NE (off, offs.end()) << "note " << on.note << " at sample " << on.sample;
            EXPECT_LE (off->sample, w.to) << "note " << on.note << " at sample " << on.sample;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Modes, TriggerModeTest,
                          ::testing::Combine (::testing::ValuesIn (everyFormat), ::testing::ValuesIn (triggerCases)),
                          [] (const auto& testInfo)
                          {
                              return std::string (formatName (std::get<0> (testInfo.param))) + "_" + std::get<1> (testInfo.param).name;
                          });
