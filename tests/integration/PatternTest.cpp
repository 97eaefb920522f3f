// What the plug-in plays, heard through each format: the default pattern,
// parameter effects, block-size independence and a start in mid-beat.

#include "HostArgs.h"

#include <gtest/gtest.h>

using namespace qvtest;

namespace
{
    // 120 BPM at 48 kHz.
    constexpr int samplesPerBeat = 24000;

    // Each chain step lasts 1.0007 beats and is re-aligned to the host's beat
    // in the block after it begins, so every beat after the first starts
    // 0.0007 beat (16.8 samples, plus float rounding) after the host's beat.
    constexpr int minChainDelay = 16, maxChainDelay = 19;


    // Pins 48 kHz, 120 BPM and 256-sample blocks so that one beat is 24000 samples; extra comes
    // last, so its options can override these.
    juce::StringArray playArgs (int beats, juce::StringArray extra = {})
    {
        juce::StringArray args { "--sample-rate", "48000", "--bpm", "120", "--block-size", "256",
                                 "--beats", juce::String (beats) };
        args.addArray (extra);
        return args;
    }

    // Puts each note-on into the beat sample / 24000 and drops any at or after beats: sample 24016
    // goes to beat 1, and with beats 8 sample 192000 is dropped.
    std::vector<std::vector<HostEvent>> noteOnsByBeat (const HostResult& r, int beats)
    {
        std::vector<std::vector<HostEvent>> byBeat ((size_t) beats);

        for (const auto& e : r.eventsOfKind ("note-on"))
            if (e.sample / samplesPerBeat < beats)
                byBeat[(size_t) (e.sample / samplesPerBeat)].push_back (e);

        return byBeat;
    }

    std::vector<int> repeat (int note, int count)     { return std::vector<int> ((size_t) count, note); }

    // One pattern to hear in every format: host options and, per beat, the expected note numbers
    // and step offsets.
    struct PatternCase
    {
        const char* name;
        juce::StringArray settings;
        std::vector<std::vector<int>> notesPerBeat;     // note numbers of each beat, in order
        std::vector<int> stepOffsets;                   // within the beat; empty: an even grid
    };

    void PrintTo (const PatternCase& c, std::ostream* os)    { *os << c.name; }

    // Sets all four pitch steps of one block to the same value, so that block plays a single note.
    juce::StringArray pitchSteps (int block, int pitch)
    {
        juce::StringArray s;

        for (int step = 1; step <= 4; ++step)
            s.addArray ({ "--set-real", "block" + juce::String (block) + "_pitch_step" + juce::String (step) + "=" + juce::String (pitch) });

        return s;
    }

    // Pitches 0 to 3 on block 1's steps make its beats play 48, 49, 50, 51.
    const juce::StringArray rising { "--set-real", "block1_pitch_step1=0", "--set-real", "block1_pitch_step2=1",
                                     "--set-real", "block1_pitch_step3=2", "--set-real", "block1_pitch_step4=3" };
    const auto blocksApart = join ({ pitchSteps (2, 2), pitchSteps (3, 4) });   // blocks 1, 2, 3 play 48, 50, 52

    // The default chain names blocks 1, 2, 3, 1 over four positions, so
    // block 1 plays beats 0, 3, 4 and 7 going forward.

    const std::vector<int> four48 = repeat (48, 4);
    const std::vector<int> up { 48, 49, 50, 51 }, down { 51, 50, 49, 48 };

    // Swing moves the 2nd and 4th 6000-sample steps by 0.6 × 6000 = 3600: to 9600 and 21600 at
    // full swing, to 2400 and 14400 at none. Ping-pong visits chain positions 0, 1, 2, 3, 2, 1, 0,
    // 1, so block 1 plays beats 0, 3 and 6.
    const PatternCase patternCases[] = {
        { "DefaultPattern", {}, std::vector<std::vector<int>> (8, four48), {} },
        { "Block1EightSteps", { "--set", "block1_seq_size=1" },
          { repeat (48, 8), four48, four48, repeat (48, 8), repeat (48, 8), four48, four48, repeat (48, 8) }, {} },
        { "Block1Forward", rising, { up, four48, four48, up, up, four48, four48, up }, {} },
        { "Block1Reverse", join ({ rising, { "--set-real", "block1_seq_dir=1" } }),
          { down, four48, four48, down, down, four48, four48, down }, {} },
        { "ChainForward", blocksApart,
          { four48, repeat (50, 4), repeat (52, 4), four48, four48, repeat (50, 4), repeat (52, 4), four48 }, {} },
        { "ChainPingPong", join ({ blocksApart, { "--set-real", "blockchainer_seqdir=2" } }),
          { four48, repeat (50, 4), repeat (52, 4), four48, repeat (52, 4), repeat (50, 4), four48, repeat (50, 4) }, {} },
        // Full swing delays the 2nd and 4th step by 0.6 step, none brings them 0.6 step early.
        { "SwingLate", { "--set", "krt_swing=1" }, std::vector<std::vector<int>> (8, four48), { 0, 9600, 12000, 21600 } },
        { "SwingEarly", { "--set", "krt_swing=0" }, std::vector<std::vector<int>> (8, four48), { 0, 2400, 12000, 14400 } },
    };

    class PatternTest : public ::testing::TestWithParam<std::tuple<PluginFormat, PatternCase>> {};

    std::string patternName (const ::testing::TestParamInfo<std::tuple<PluginFormat, PatternCase>>& info)
    {
        return std::string (formatName (std::get<0> (info.param))) + "_" + std::get<1> (info.param).name;
    }
}

TEST_P (PatternTest, PlaysTheExpectedNotesOnTheBeatGrid)
{
    const auto& [format, c] = GetParam();
    // Plays exactly as many beats as the case lists.
    const int beats = (int) c.notesPerBeat.size();
    const auto r = runHost (format, playArgs (beats, c.settings));
    ASSERT_EQ (r.exitCode, 0) << r.output;

    const auto byBeat = noteOnsByBeat (r, beats);

    for (int k = 0; k < beats; ++k)
    {
        SCOPED_TRACE ("beat " + std::to_string (k));
        const auto& notes = byBeat[(size_t) k];
        const auto& expected = c.notesPerBeat[(size_t) k];
        // Checked by ASSERT so that notes[0] below exists.
        ASSERT_EQ (notes.size(), expected.size());

        // The beat's start is measured at its first note; only beat 0 starts exactly on the host's
        // beat, later beats lag by the chain delay.
        const auto delay = notes[0].sample - (juce::int64) k * samplesPerBeat;

        if (k == 0)
            EXPECT_EQ (delay, 0);
        else
            EXPECT_TRUE (delay >= minChainDelay && delay <= maxChainDelay) << "beat starts " << delay << " samples late";

        for (size_t j = 0; j < notes.size(); ++j)
        {
            // Offsets count from the first note, so the delay cancels: an even grid of 4 steps
            // gives 0, 6000, 12000, 18000, one of 8 steps every 3000.
            const auto offset = c.stepOffsets.empty() ? (int) j * samplesPerBeat / (int) notes.size() : c.stepOffsets[j];
            EXPECT_EQ (notes[j].note, expected[j]) << "step " << j;
            EXPECT_NEAR ((double) (notes[j].sample - (juce::int64) k * samplesPerBeat - delay), offset, 1.0) << "step " << j;
            EXPECT_EQ (notes[j].channel, 1);
            // Every step plays at velocity 102 on channel 1.
            EXPECT_EQ (notes[j].velocity, 102);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Patterns, PatternTest,
                          ::testing::Combine (::testing::ValuesIn (everyFormat), ::testing::ValuesIn (patternCases)),
                          patternName);

//==============================================================================
TEST (DefaultPatternTest, HalfStepNotesOnChannelOneIdenticalInEveryFormat)
{
    std::map<PluginFormat, HostResult> results;

    for (auto f : everyFormat)
    {
        SCOPED_TRACE (formatName (f));
        const auto r = runHost (f, playArgs (8));
        ASSERT_EQ (r.exitCode, 0) << r.output;

        const auto ons = r.eventsOfKind ("note-on");
        const auto offs = r.eventsOfKind ("note-off");
        // Eight beats of four steps: 32 note-ons and 32 note-offs.
        ASSERT_EQ (ons.size(), 32u);
        ASSERT_EQ (offs.size(), 32u);
        EXPECT_EQ (ons.size() + offs.size(), r.events.size()) << "only notes are sent";
        EXPECT_EQ (ons.front().sample, 0);

        // Notes alternate on and off; each lasts half its 6000-sample step.
        for (size_t i = 0; i < ons.size(); ++i)
        {
            // Alternation means every note ends before the next begins.
            EXPECT_EQ (r.events[2 * i].kind, "note-on");
            EXPECT_EQ (r.events[2 * i + 1].kind, "note-off");
            // Half a 6000-sample step: 3000 samples.
            EXPECT_EQ (offs[i].sample - ons[i].sample, 3000) << "note " << i;
            EXPECT_EQ (offs[i].note, 48);
            EXPECT_EQ (offs[i].channel, 1);
        }

        results[f] = r;
    }

    // VST2's run is the reference; the other formats must match it sample for sample and byte for
    // byte.
    const auto& reference = results[PluginFormat::vst2].events;

    for (auto f : { PluginFormat::vst3, PluginFormat::lv2 })
    {
        const auto& events = results[f].events;
        ASSERT_EQ (events.size(), reference.size()) << formatName (f);

        for (size_t i = 0; i < events.size(); ++i)
        {
            EXPECT_EQ (events[i].sample, reference[i].sample) << formatName (f) << " event " << i;
            EXPECT_EQ (events[i].message, reference[i].message) << formatName (f) << " event " << i;
        }
    }
}

//==============================================================================
namespace
{
    struct BlockSizeCase
    {
        const char* name;
        juce::StringArray args;
    };

    void PrintTo (const BlockSizeCase& c, std::ostream* os)    { *os << c.name; }

    const BlockSizeCase blockSizeCases[] = {
        { "Mixed", { "--block-sizes", "1,7,256,8192" } },
        { "Random", { "--random-block-sizes", "7", "--block-size", "4096" } },
        { "Large", { "--block-size", "8192" } },
        { "Single", { "--block-size", "1" } },
        { "Odd", { "--block-size", "333" } },
    };

    class BlockSizeTest : public ::testing::TestWithParam<BlockSizeCase> {};
}

TEST_P (BlockSizeTest, OutputDoesNotDependOnTheBlockSize)
{
    // Eight-step beats and swing 0.8 put steps off the even grid, where block edges differ most.
    const juce::StringArray pattern { "--set", "block1_seq_size=1", "--set", "krt_swing=0.8" };
    // The reference uses playArgs' 256-sample blocks; the run below differs only in its block
    // options.
    const auto reference = runHost (PluginFormat::vst2, playArgs (8, pattern));
    auto args = playArgs (8, pattern);
    args.addArray (GetParam().args);    // later options win
    const auto r = runHost (PluginFormat::vst2, args);
    ASSERT_EQ (r.exitCode, 0) << r.output;
    ASSERT_EQ (r.events.size(), reference.events.size());

    // The chainer re-phases from the host's position at the sample after
    // each chain step, wherever blocks begin: same messages, same samples.
    for (size_t i = 0; i < r.events.size(); ++i)
    {
        EXPECT_EQ (r.events[i].message, reference.events[i].message) << "event " << i;
        EXPECT_EQ (r.events[i].sample, reference.events[i].sample) << "event " << i;
    }
}

INSTANTIATE_TEST_SUITE_P (BlockSizes, BlockSizeTest, ::testing::ValuesIn (blockSizeCases),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

//==============================================================================
namespace
{
    struct MidBeatCase
    {
        const char* name;
        double startBeat;
        int blockSize;
        int beats;
        // Counted in samples from the run's start, not from beat 0.
        juce::int64 firstNoteOn;    // run sample
    };

    void PrintTo (const MidBeatCase& c, std::ostream* os)    { *os << c.name; }

    // The first chain step comes just after the host's next beat, as every
    // later one does: 16 samples after it at 120 BPM and 48 kHz, whatever
    // the blocks.
    const MidBeatCase midBeatCases[] = {
        { "BlockOnTheBeat", 0.5, 240, 3, 12016 },
        { "BlockAfterTheBeat", 0.5, 256, 3, 12016 },
        { "LateInTheBeat", 1.75, 256, 2, 6016 },
        { "BlocksLongerThanABeat", 0.5, 8192, 3, 12016 },
    };

    class MidBeatStartTest : public ::testing::TestWithParam<std::tuple<PluginFormat, MidBeatCase>> {};
}

TEST_P (MidBeatStartTest, StartsJustAfterTheNextBeat)
{
    const auto& [format, c] = GetParam();
    const auto r = runHost (format, { "--start-beat", juce::String (c.startBeat), "--block-size", juce::String (c.blockSize),
                                      "--beats", juce::String (c.beats), "--print-blocks" });
    ASSERT_EQ (r.exitCode, 0) << r.output;

    const auto ons = r.eventsOfKind ("note-on");
    ASSERT_FALSE (ons.empty());
    // The first event of all must be this note-on: nothing is sent between the start and the next
    // beat.
    EXPECT_EQ (r.events.front().sample, c.firstNoteOn) << "nothing comes before the first note";
    EXPECT_EQ (ons.front().sample, c.firstNoteOn);
    EXPECT_EQ (ons.front().note, 48);
}

INSTANTIATE_TEST_SUITE_P (Starts, MidBeatStartTest,
                          ::testing::Combine (::testing::ValuesIn (everyFormat), ::testing::ValuesIn (midBeatCases)),
                          [] (const auto& testInfo)
                          {
                              return std::string (formatName (std::get<0> (testInfo.param))) + "_" + std::get<1> (testInfo.param).name;
                          });
