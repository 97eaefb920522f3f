/*
 * Tests how TransportTracker turns what a host reports each block into a complete transport block:
 * playing state, beat position, tempo and a relocation flag. A report may be absent, or may lack
 * the beat position, the sample time or the tempo. Report builds a juce PositionInfo with only the
 * chosen fields set. Each case feeds a fresh tracker its reports in order, because the tracker
 * carries the last position and tempo from block to block. The last test plays a ProcessorHarness
 * under each reporting style and expects the same MIDI log as the default style.
 */
#include "ProcessorHarness.h"

#include "plugin/TransportTracker.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace
{
    using PositionInfo = juce::AudioPlayHead::PositionInfo;

    constexpr double rate = 48000.0;
    // So 24000 samples make one beat and, for example, sample time 96000 is beat 4.0.
    constexpr int blockSize = 480;   // 0.02 beats at 120 BPM

    /** One block as a host reports it: nothing at all, or a position with
        some fields filled in. */
    struct Report
    {
        // False stands for a host that returned no position at all, so toInfo yields an empty
        // Optional.
        bool present = true;
        bool playing = true;
        // Tempo is reported by default; beat position and sample time are left out unless a helper
        // sets them.
        std::optional<double> bpm = 120.0;
        std::optional<double> ppq;
        std::optional<juce::int64> time;
        std::optional<juce::int64> bar;
        std::optional<int> numerator, denominator;

        juce::Optional<PositionInfo> toInfo() const
        {
            if (! present)
                return {};

            PositionInfo info;
            info.setIsPlaying (playing);
            if (bpm)  info.setBpm (*bpm);
            if (ppq)  info.setPpqPosition (*ppq);
            if (time) info.setTimeInSamples (*time);
            if (bar)  info.setBarCount (*bar);
            // The denominator is dereferenced whenever a numerator is set, so the two must be set
            // together, as withBar does.
            if (numerator) info.setTimeSignature (juce::AudioPlayHead::TimeSignature { *numerator, *denominator });
            return info;
        }
    };

    Report nothing()                                 { Report r; r.present = false; return r; }
    Report ppqOnly (double beat)                     { Report r; r.ppq = beat; return r; }
    Report full (double beat, juce::int64 time)      { Report r; r.ppq = beat; r.time = time; return r; }
    // The tempo defaults to 120 BPM, so a sample time alone gives a position of time / 24000
    // beats.
    Report timeOnly (juce::int64 time, double bpm = 120.0) { Report r; r.time = time; r.bpm = bpm; return r; }

    // The beat is compared only when hasBeat is true, and the tempo defaults to 120.
    struct Expected
    {
        bool playing;
        bool hasBeat;
        double beat;
        double bpm = 120.0;
    };

    struct HostCase
    {
        const char* name;
        std::vector<Report> reports;
        std::vector<Expected> expected;
    };

    // The position fields are kept, so a stopped report still carries a beat.
    Report stopped (Report r) { r.playing = false; return r; }
    Report withBar (Report r, juce::int64 bar, int num, int den) { r.bar = bar; r.numerator = num; r.denominator = den; return r; }

    void PrintTo (const HostCase& c, std::ostream* os) { *os << c.name; }
}

class TransportTrackerHosts : public ::testing::TestWithParam<HostCase> {};

// The expected values depend on earlier blocks, because a block with no news is extrapolated from
// the previous one.
TEST_P (TransportTrackerHosts, FillsInWhatTheHostLeftOut)
{
    const auto& c = GetParam();
    // Stops the case before the loop could index past the end of expected.
    ASSERT_EQ (c.reports.size(), c.expected.size());

    TransportTracker tracker;
    tracker.setSampleRate (rate);

    for (size_t i = 0; i < c.reports.size(); ++i)
    {
        const auto block = tracker.update (c.reports[i].toInfo(), blockSize);
        const auto& e = c.expected[i];

        EXPECT_EQ (block.isPlaying, e.playing) << "block " << i;
        EXPECT_EQ (block.hasBeatPosition, e.hasBeat) << "block " << i;

        if (e.hasBeat)
        {
            EXPECT_NEAR (block.beatPosition, e.beat, 1.0e-9) << "block " << i;
        }

        EXPECT_DOUBLE_EQ (block.bpm, e.bpm) << "block " << i;
    }
}

// In PositionOnlyOnChange, each empty report advances the last position by 0.02 beats, and a
// stopped report then holds 2.06. In BarCountPlacesTheBeat, the expected values follow from the
// bar's start beat plus the derived position within one bar. 132000 samples is 5.5 beats, which is
// 1.5 into a 4/4 bar, so bar 2 (starting at beat 8) gives 9.5. 9 beats gives 8 + 1 = 9.0. In 6/8 a
// bar is 3 beats, so 4 beats in bar 1 (starting at 3) gives 4.0.
INSTANTIATE_TEST_SUITE_P (Hosts, TransportTrackerHosts, ::testing::Values (
    HostCase { "PositionEveryBlock",
               { full (4.0, 96000), full (4.02, 96480), full (4.04, 96960) },
               { { true, true, 4.0 }, { true, true, 4.02 }, { true, true, 4.04 } } },

    HostCase { "BeatPositionWithoutTime",
               { ppqOnly (1.5), ppqOnly (1.52) },
               { { true, true, 1.5 }, { true, true, 1.52 } } },

    HostCase { "PositionOnlyOnChange",
               { full (2.0, 48000), nothing(), nothing(), nothing(), stopped (full (2.06, 49440)), nothing() },
               { { true, true, 2.0 }, { true, true, 2.02 }, { true, true, 2.04 }, { true, true, 2.06 },
                 { false, true, 2.06 }, { false, true, 2.06 } } },

    HostCase { "SampleTimeAndTempoOnly",
               { timeOnly (0), timeOnly (480), timeOnly (960), timeOnly (1440) },
               { { true, true, 0.0 }, { true, true, 0.02 }, { true, true, 0.04 }, { true, true, 0.06 } } },

    // The tempo halves at sample 960: the position carries on from 0.04 at
    // the new tempo instead of jumping back to 960 samples at 60 BPM (0.02).
    HostCase { "TempoChangeMidwayDoesNotJump",
               { timeOnly (0), timeOnly (480), timeOnly (960, 60.0), timeOnly (1440, 60.0) },
               { { true, true, 0.0 }, { true, true, 0.02 }, { true, true, 0.04, 60.0 }, { true, true, 0.05, 60.0 } } },

    // A loop sends the time back: the position is derived anew.
    HostCase { "LoopJumpBack",
               { timeOnly (96000), timeOnly (96480), timeOnly (0), timeOnly (480) },
               { { true, true, 4.0 }, { true, true, 4.02 }, { true, true, 0.0 }, { true, true, 0.02 } } },

    // Bar count and time signature place a derived position in its bar.
    HostCase { "BarCountPlacesTheBeat",
               { withBar (timeOnly (5 * 24000 + 12000), 2, 4, 4), withBar (timeOnly (9 * 24000), 2, 4, 4),
                 withBar (timeOnly (4 * 24000), 1, 6, 8) },
               { { true, true, 9.5 }, { true, true, 9.0 }, { true, true, 4.0 } } },

    HostCase { "TimeWithoutTempoGivesNoBeat",
               { [] { Report r = timeOnly (4800); r.bpm.reset(); return r; }() },
               { { true, false, 0.0 } } },

    HostCase { "MissingTempoKeepsTheLastOne",
               { full (1.0, 0), [] { Report r = full (1.03, 480); r.bpm.reset(); return r; }() },
               { { true, true, 1.0, 120.0 }, { true, true, 1.03, 120.0 } } },

    HostCase { "NothingEverReported",
               { nothing(), nothing() },
               { { false, false, 0.0 }, { false, false, 0.0 } } }
), [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// After a block with no play head, a later empty report must count as stopped, not as a
// continuation of the earlier playback.
TEST (TransportTrackerTest, NoPlayHeadCountsAsStoppedAndForgetsThePosition)
{
    TransportTracker tracker;
    tracker.setSampleRate (rate);
    tracker.update (full (3.0, 72000).toInfo(), blockSize);

    const auto block = tracker.updateWithoutPlayHead (blockSize);
    EXPECT_FALSE (block.isPlaying);
    EXPECT_FALSE (block.hasBeatPosition);

    const auto later = tracker.update (nothing().toInfo(), blockSize);
    EXPECT_FALSE (later.isPlaying) << "no news after the play head came back is no playback";
}

// 2000 blocks of 441 samples at 137 BPM, each about 0.02283 beats. Every position must match time
// * 137 / (60 * 44100) within 1e-9 and keep rising, so no error may build up over many blocks.
TEST (TransportTrackerTest, DerivedPositionStaysConsistentOverManyBlocks)
{
    TransportTracker tracker;
    tracker.setSampleRate (44100.0);
    juce::int64 time = 0;
    double previous = -1.0;

    for (int i = 0; i < 2000; ++i, time += 441)
    {
        const auto block = tracker.update (timeOnly (time, 137.0).toInfo(), 441);
        ASSERT_TRUE (block.hasBeatPosition);
        EXPECT_NEAR (block.beatPosition, (double) time * 137.0 / (60.0 * 44100.0), 1.0e-9);
        EXPECT_GT (block.beatPosition, previous);
        previous = block.beatPosition;
    }
}

// A block counts as relocated when its reported position differs from the previous position plus
// the block's beats.
TEST (TransportTrackerTest, RelocationIsAPositionAwayFromWhereTheSamplesPutIt)
{
    // Blocks of 480 samples: 0.02 beats each at 120 BPM.
    struct Step
    {
        Report report;
        bool relocated;
    };

    // A jump to 1.32 where 1.02 was due is 0.3 off and counts. Offsets of 1e-10 or 1e-7 do not. A
    // stop followed by playing elsewhere is a start, not a relocation. Sample time 48000 after
    // 24000 is a whole beat past the 1.02 that was due.
    const std::vector<std::pair<const char*, std::vector<Step>>> cases {
        { "playing on",              { { full (1.0, 24000), false }, { full (1.02, 24480), false }, { full (1.04, 24960), false } } },
        { "a loop back",             { { full (3.48, 83520), false }, { full (0.0, 0), true }, { full (0.02, 480), false } } },
        { "a jump forward by 0.3",   { { full (1.0, 24000), false }, { full (1.32, 31680), true } } },
        { "a rounding wobble",       { { ppqOnly (1.0), false }, { ppqOnly (1.0200000001), false }, { ppqOnly (1.0399999), false } } },
        { "a start is no jump",      { { [] { auto r = full (7.0, 0); r.playing = false; return r; }(), false },
                                       { full (2.3, 55200), false } } },
        { "a sample time jump",      { { timeOnly (24000), false }, { timeOnly (48000), true }, { timeOnly (48480), false } } },
        { "no news carries on",      { { full (1.0, 24000), false }, { nothing(), false }, { full (1.04, 24960), false } } },
    };

    for (const auto& [name, steps] : cases)
    {
        // A fresh tracker for each case, so no position carries from one case into the next.
        TransportTracker tracker;
        tracker.setSampleRate (rate);

        for (size_t i = 0; i < steps.size(); ++i)
            EXPECT_EQ (tracker.update (steps[i].report.toInfo(), blockSize).relocated, steps[i].relocated) << name << ", block " << i;
    }
}

//==============================================================================
struct ReportingCase
{
    const char* name;
    HostReporting reporting;
};

void PrintTo (const ReportingCase& c, std::ostream* os) { *os << c.name; }

class ProcessorHostReporting : public ::testing::TestWithParam<ReportingCase> {};

// Both harnesses play the same span; only the way the host reports the position differs between
// them.
TEST_P (ProcessorHostReporting, DefaultPatternKeepsItsTiming)
{
    ProcessorHarness reference;
    reference.playUntil (4 * 24000);

    ProcessorHarness h;
    h.reporting = GetParam().reporting;
    h.playUntil (4 * 24000);

    // Equal lengths are asserted first so the loop below never indexes past the end of the
    // reference log.
    ASSERT_EQ (h.log.size(), reference.log.size());

    for (size_t i = 0; i < h.log.size(); ++i)
    {
        // Each event must land on the same sample with the same message, not just appear in the
        // same order.
        EXPECT_EQ (h.log[i].sample, reference.log[i].sample) << i;
        EXPECT_EQ (h.log[i].message.getDescription(), reference.log[i].message.getDescription()) << i;
    }
}

// The four flags of each HostReporting are passed as they stand; the names give the reporting
// style each set stands for.
INSTANTIATE_TEST_SUITE_P (Hosts, ProcessorHostReporting, ::testing::Values (
    ReportingCase { "SampleTimeAndTempoOnly",        { true, false, true, false } },
    ReportingCase { "PositionOnlyOnChange",          { true, true, true, true } },
    ReportingCase { "TimeAndTempoOnlyOnChange",      { true, false, true, true } }
), [] (const auto& testInfo) { return std::string (testInfo.param.name); });
