// The host stops (and restarts) its transport: the sounding note ends at
// once, and 50 blocks into the stop every note of channel 1 is switched off.

#include "QvHostRunner.h"

#include <gtest/gtest.h>

using namespace qvtest;

namespace
{
    constexpr int sweepBlock = 50;      // counting the first stopped block as 1

    // One stop scenario: where the transport stops, how many stopped blocks follow, whether it
    // resumes, the total beats played, and whether a sweep is expected.
    struct StopCase
    {
        const char* name;
        int blockSize;
        double stopAt;          // beats of playing before the stop
        bool noteHeldAtStop;
        int stoppedBlocks;
        bool resume;
        double beats;
        bool sweep;             // the sweep block is long enough for 128 note-offs
    };

    // Lets gtest print a case by its name in failure messages.
    void PrintTo (const StopCase& c, std::ostream* os)    { *os << c.name; }

    const StopCase stopCases[] = {
        // Beat 1's first note sounds from beat 1.00075 to 1.12575.
        { "DuringANote", 256, 1.1, true, 120, false, 2.0, true },
        { "BetweenNotes", 256, 1.2, false, 120, false, 2.0, true },
        { "SweepBlockJustLongEnough", 128, 1.1, true, 60, false, 2.0, true },
        { "SweepBlockTooShort", 100, 1.1, true, 60, false, 2.0, false },
        { "ThenPlayOn", 256, 1.1, true, 60, true, 4.0, true },
    };

    class TransportStopTest : public ::testing::TestWithParam<std::tuple<PluginFormat, StopCase>> {};
}

TEST_P (TransportStopTest, EndsTheNoteAtOnceAndSweepsOncePerStop)
{
    const auto& [format, c] = GetParam();
    juce::StringArray args { "--block-size", juce::String (c.blockSize), "--beats", juce::String (c.beats),
                             "--stop-at", juce::String (c.stopAt), "--stopped-blocks", juce::String (c.stoppedBlocks),
                             "--print-blocks" };

    if (c.resume)
        args.add ("--resume");

    const auto r = runHost (format, args);
    ASSERT_EQ (r.exitCode, 0) << r.output;

    int firstStopped = -1, lastStopped = -1;

    // Finds the first and last stopped blocks from the host's per-block report.
    for (const auto& b : r.blocks)
    {
        if (! b.playing)
        {
            if (firstStopped < 0)
                firstStopped = b.index;

            lastStopped = b.index;
        }
    }

    ASSERT_GE (firstStopped, 0);
    ASSERT_EQ (lastStopped - firstStopped + 1, c.stoppedBlocks);
    // The sweep block is the fiftieth stopped block; if the first stopped block is 400, the sweep
    // comes in block 449.
    const auto sweepAt = firstStopped + sweepBlock - 1;

    std::vector<HostEvent> atStop, sweep, otherWhileStopped;

    for (const auto& e : r.events)
    {
        // The order of these checks matters. An offset-0 note-off in the first stopped block
        // counts as the stop's note-off, anything in the sweep block counts as sweep, and any
        // other event while stopped is a failure.
        if (e.block == firstStopped && e.offset == 0 && e.kind == "note-off")
            atStop.push_back (e);
        else if (e.block == sweepAt)
            sweep.push_back (e);
        else if (e.block >= firstStopped && e.block <= lastStopped)
            otherWhileStopped.push_back (e);
    }

    if (c.noteHeldAtStop)
    {
        ASSERT_EQ (atStop.size(), 1u);
        EXPECT_EQ (atStop[0].note, 48);
        EXPECT_EQ (atStop[0].channel, 1);
    }
    else
    {
        EXPECT_TRUE (atStop.empty());
    }

    if (c.sweep)
    {
        ASSERT_EQ (sweep.size(), 128u);

        // The sweep switches off every note 0 to 127 on channel 1, note n at offset n within the
        // block.
        for (int n = 0; n < 128; ++n)
        {
            const auto& e = sweep[(size_t) n];
            EXPECT_EQ (e.kind, "note-off");
            EXPECT_EQ (e.channel, 1);
            EXPECT_EQ (e.note, n);
            EXPECT_EQ (e.offset, n);
        }
    }
    else
    {
        EXPECT_TRUE (sweep.empty());
    }

    for (const auto& e : otherWhileStopped)
        ADD_FAILURE() << "unexpected while stopped: block " << e.block << " " << e.message;

    // No second sweep, stopped or playing on.
    int noteOffsOfNoteZero = 0;

    // Only a sweep sends a note-off for note 0, so counting them counts sweeps across the whole
    // run, resumed part included.
    for (const auto& e : r.events)
        noteOffsOfNoteZero += (e.kind == "note-off" && e.note == 0) ? 1 : 0;

    EXPECT_EQ (noteOffsOfNoteZero, c.sweep ? 1 : 0);

    if (c.resume)
    {
        // Playing on from beat 1.1, the sequencer waits for beat 2 again.
        const auto& lastStoppedBlock = r.blocks[(size_t) lastStopped];
        int resumedNotes = 0;

        // After resuming, each note-on must come after the last stopped block and at beat 2 or
        // later. Eight are expected from the beats that remain.
        for (const auto& e : r.eventsOfKind ("note-on"))
        {
            if (e.block > lastStopped)
            {
                ++resumedNotes;
                EXPECT_GE (e.beat, 2.0);
                EXPECT_GT (e.sample, lastStoppedBlock.sample);
            }
        }

        EXPECT_EQ (resumedNotes, 8);
    }
}

// Every format runs every stop case, and each test is named after its format and case.
INSTANTIATE_TEST_SUITE_P (Stops, TransportStopTest,
                          ::testing::Combine (::testing::Values (PluginFormat::vst2, PluginFormat::vst3, PluginFormat::lv2),
                                              ::testing::ValuesIn (stopCases)),
                          [] (const auto& testInfo)
                          {
                              return std::string (formatName (std::get<0> (testInfo.param))) + "_" + std::get<1> (testInfo.param).name;
                          });
