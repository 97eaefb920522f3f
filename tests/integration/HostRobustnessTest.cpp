// What real hosts do, through each built format: bypass through the
// format's own switch, loops and relocations while playing, offline
// rendering with huge blocks, and block sizes that change every block.

#include "HostArgs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace qvtest;

namespace
{
    // 120 BPM at 48 kHz.
    constexpr int samplesPerBeat = 24000;

    juce::StringArray playArgs (double beats, int blockSize, juce::StringArray extra = {})
    {
        juce::StringArray args { "--sample-rate", "48000", "--bpm", "120", "--block-size", juce::String (blockSize),
                                 "--beats", juce::String (beats) };
        args.addArray (extra);
        return args;
    }

    /** Every note-on matched by a note-off on its channel; notes never overlap. */
    struct NoteCheck
    {
        juce::int64 longest = 0;
        int noteOns = 0;
        bool overlapped = false;
        std::map<std::pair<int, int>, juce::int64> sounding;

        explicit NoteCheck (const HostResult& r)
        {
            for (const auto& e : r.events)
            {
                const auto key = std::make_pair (e.channel, e.note);

                if (e.kind == "note-on")
                {
                    overlapped = overlapped || ! sounding.empty();
                    sounding[key] = e.sample;
                    ++noteOns;
                }
                else if (e.kind == "note-off")
                {
                    if (auto it = sounding.find (key); it != sounding.end())
                    {
                        longest = juce::jmax (longest, e.sample - it->second);
                        sounding.erase (it);
                    }
                }
            }
        }
    };

    void expectSameEvents (const HostResult& reference, const HostResult& r, const std::string& what)
    {
        ASSERT_EQ (r.events.size(), reference.events.size()) << what;

        for (size_t i = 0; i < r.events.size(); ++i)
        {
            ASSERT_EQ (r.events[i].sample, reference.events[i].sample) << what << ", event " << i;
            ASSERT_EQ (r.events[i].message, reference.events[i].message) << what << ", event " << i;
        }
    }

    class HostBypassTest : public ::testing::TestWithParam<PluginFormat> {};
}

//==============================================================================
TEST_P (HostBypassTest, FormatBypassEndsTheNoteSendsNothingAndResumesOnTheNextBeat)
{
    const auto format = GetParam();

    // Beat 1's first note sounds from sample 24016 to 27016; the host
    // bypasses from the block at beat 1.1 (sample 26400, block start 26624)
    // and processes again from beat 2.6 on. Incoming notes and controllers
    // arrive before, during and after the bypass.
    const juce::StringArray incoming { "--note-on", "0.5,1,60,100", "--note-on", "1.5,2,61,100", "--cc", "1.7,1,123,0",
                                       "--note-off", "1.8,2,61" };
    const auto plain = runHost (format, playArgs (5, 256, incoming));
    const auto r = runHost (format, playArgs (5, 256, join ({ incoming, { "--set-at", "1.1:bypass=1", "--set-at", "2.6:bypass=0",
                                                                          "--print-blocks" } })));
    ASSERT_EQ (plain.exitCode, 0) << plain.output;
    ASSERT_EQ (r.exitCode, 0) << r.output;

    const juce::int64 bypassedFrom = 26624;             // first block start at or after beat 1.1
    const juce::int64 processingFrom = 62464;           // first block start at or after beat 2.6
    const juce::int64 resumedAt = 72016;                // the chain step just after beat 3, as at every beat

    // Up to the bypass, exactly what the plug-in plays without one.
    size_t before = 0;

    while (before < r.events.size() && r.events[before].sample < bypassedFrom)
        ++before;

    ASSERT_GT (before, 4u);
    ASSERT_GE (plain.events.size(), before);

    for (size_t i = 0; i < before; ++i)
    {
        EXPECT_EQ (r.events[i].sample, plain.events[i].sample) << i;
        EXPECT_EQ (r.events[i].message, plain.events[i].message) << i;
    }

    // The sounding note ends at the first bypassed sample; then nothing
    // until just after the host's next beat after the bypass ends.
    ASSERT_LT (before, r.events.size());
    EXPECT_EQ (r.events[before].sample, bypassedFrom);
    EXPECT_EQ (r.events[before].kind, "note-off");
    EXPECT_EQ (r.events[before].note, 48);
    EXPECT_EQ (r.events[before].channel, 1);

    ASSERT_LT (before + 1, r.events.size());
    const auto& resumed = r.events[before + 1];
    EXPECT_EQ (resumed.sample, resumedAt) << resumed.message;
    EXPECT_EQ (resumed.kind, "note-on");
    EXPECT_EQ (resumed.note, r.events[0].note);
    EXPECT_GT (resumedAt, processingFrom);

    // From there on the chain starts from its first position, as after a
    // transport start: four notes a beat on channel 1.
    const auto ons = r.eventsOfKind ("note-on");
    int after = 0;

    for (const auto& e : ons)
        after += e.sample >= resumedAt ? 1 : 0;

    for (const auto& e : r.events)
        EXPECT_TRUE (e.channel == 1 && (e.kind == "note-on" || e.kind == "note-off")) << "incoming MIDI came through: " << e.message;

    EXPECT_EQ (after, 8);

    const NoteCheck notes (r);
    EXPECT_FALSE (notes.overlapped);
    EXPECT_LE (notes.longest, 3000);
}

INSTANTIATE_TEST_SUITE_P (Formats, HostBypassTest, ::testing::ValuesIn (everyFormat),
                          [] (const auto& testInfo) { return std::string (formatName (testInfo.param)); });

//==============================================================================
namespace
{
    struct RelocationCase
    {
        const char* name;
        juce::StringArray args;
        double settledFromBeat;     // host beats from which every beat starts just after the host's beat
        int blockSize;
    };

    void PrintTo (const RelocationCase& c, std::ostream* os)    { *os << c.name; }

    const RelocationCase relocationCases[] = {
        // Looping whole bars: seamless.
        { "LoopOnTheBeat",    { "--loop", "0,4" },     0.0, 256 },
        // A loop end in mid-beat: the chain follows the host again after the
        // next chain step that comes in the first half of a beat.
        { "LoopEndMidBeat",   { "--loop", "0,3.5" },   2.0, 256 },
        { "LoopStartMidBeat", { "--loop", "1.25,4" },  3.0, 333 },
        { "JumpForward",      { "--jump", "1.3,9.8" }, 12.0, 256 },
        { "JumpBack",         { "--jump", "6,2.6" },   5.0, 256 },
        { "LoopWithLargeBlocks", { "--loop", "0.5,3.5" }, 2.0, 8192 },
    };

    class HostRelocationTest : public ::testing::TestWithParam<std::tuple<PluginFormat, RelocationCase>> {};
}

TEST_P (HostRelocationTest, NoNoteSticksAndBeatsFollowTheHost)
{
    const auto& [format, c] = GetParam();
    const auto r = runHost (format, playArgs (16, c.blockSize, join ({ c.args, { "--stop-at", "16", "--stopped-blocks", "3",
                                                                               "--print-blocks" } })));
    ASSERT_EQ (r.exitCode, 0) << r.output;

    const NoteCheck notes (r);
    EXPECT_GT (notes.noteOns, 40);
    EXPECT_FALSE (notes.overlapped);
    EXPECT_TRUE (notes.sounding.empty()) << "a note still sounds after the stop";
    EXPECT_LE (notes.longest, samplesPerBeat);

    // Where the host played what: stretches of its timeline between
    // relocations, from the block list.
    const auto stretches = playedStretches (r, samplesPerBeat);
    ASSERT_GE (stretches.size(), 2u);

    // Every whole beat the host plays from the settled point on (in the
    // first stretch: from beat 1) begins 16 or 17 samples after the
    // host's beat and plays four steps 6000 samples apart.
    const auto ons = r.eventsOfKind ("note-on");
    int beatsChecked = 0;

    for (size_t k = 0; k < stretches.size(); ++k)
    {
        const auto& st = stretches[k];
        const double settled = k == 0 ? 1.0 : c.settledFromBeat;   // beat 0 starts at once

        for (double beat = std::ceil (juce::jmax (st.fromBeat, settled) - 1.0e-9); beat + 1.0 <= st.toBeat + 1.0e-9; beat += 1.0)
        {
            SCOPED_TRACE ("stretch " + std::to_string (k) + ", host beat " + std::to_string (beat));
            std::vector<HostEvent> inBeat;

            for (const auto& e : ons)
                if (e.sample >= st.fromSample && e.sample < st.toSample && e.beat >= beat && e.beat < beat + 1.0)
                    inBeat.push_back (e);

            ASSERT_EQ (inBeat.size(), 4u);
            const auto delay = (inBeat[0].beat - beat) * samplesPerBeat;
            EXPECT_GE (delay, 15.99);
            EXPECT_LE (delay, 17.01);

            for (size_t i = 1; i < inBeat.size(); ++i)
                EXPECT_EQ (inBeat[i].sample - inBeat[0].sample, (juce::int64) i * 6000);

            ++beatsChecked;
        }
    }

    EXPECT_GE (beatsChecked, 4);
}

INSTANTIATE_TEST_SUITE_P (Relocations, HostRelocationTest,
                          ::testing::Combine (::testing::ValuesIn (everyFormat), ::testing::ValuesIn (relocationCases)),
                          [] (const auto& testInfo)
                          {
                              return std::string (formatName (std::get<0> (testInfo.param))) + "_" + std::get<1> (testInfo.param).name;
                          });

//==============================================================================
namespace
{
    /** Deterministic settings that move notes off the plain grid. */
    const juce::StringArray busySettings {
        "--set-real", "block1_seq_size=7", "--set-real", "block2_seq_size=2", "--set-real", "block3_seq_size=4",
        "--set", "krt_swing=0.8", "--set-real", "blockchainer_seqdir=2", "--set-real", "blockchainer_stepsize=3",
        "--set-real", "block1_gate_step2=1", "--set-real", "block2_gate_step1=0", "--set-real", "block1_pitch_step3=5",
        "--set-real", "block3_pitch_step2=9", "--set-real", "block1_onoff_step4=0"
    };

    struct TimingCase
    {
        const char* name;
        double sampleRate, bpm;
    };

    void PrintTo (const TimingCase& c, std::ostream* os)    { *os << c.name; }

    const TimingCase timingCases[] = {
        { "At48kHz120Bpm", 48000.0, 120.0 },
        { "At44kHz174Bpm", 44100.0, 174.0 },     // 8192 samples are more than half a beat
        { "At96kHz97Bpm", 96000.0, 97.3 },
    };

    juce::StringArray timedArgs (const TimingCase& t, juce::StringArray blocks)
    {
        auto args = join ({ { "--sample-rate", juce::String (t.sampleRate), "--bpm", juce::String (t.bpm), "--beats", "16" },
                            busySettings, blocks });
        return args;
    }

    class HostRenderTest : public ::testing::TestWithParam<std::tuple<PluginFormat, TimingCase>> {};
}

TEST_P (HostRenderTest, OfflineHugeBlocksAndChangingSizesGiveTheRealTimeOutputExactly)
{
    const auto& [format, t] = GetParam();
    const auto reference = runHost (format, timedArgs (t, { "--block-size", "256" }));
    ASSERT_EQ (reference.exitCode, 0) << reference.output;
    ASSERT_GT (reference.events.size(), 60u);

    const std::pair<const char*, juce::StringArray> variants[] = {
        { "offline, 8192-sample blocks",  { "--offline", "--block-size", "8192" } },
        { "offline, 65536-sample blocks", { "--offline", "--block-size", "65536" } },
        { "random sizes up to 8192",      { "--random-block-sizes", "7", "--block-size", "8192" } },
        { "sizes 1, 7, 8192 and 333",     { "--block-sizes", "1,7,8192,333" } },
    };

    for (const auto& [what, blocks] : variants)
    {
        const auto r = runHost (format, timedArgs (t, blocks));
        ASSERT_EQ (r.exitCode, 0) << what << "\n" << r.output;
        expectSameEvents (reference, r, what);
    }
}

INSTANTIATE_TEST_SUITE_P (Renders, HostRenderTest,
                          ::testing::Combine (::testing::ValuesIn (everyFormat), ::testing::ValuesIn (timingCases)),
                          [] (const auto& testInfo)
                          {
                              return std::string (formatName (std::get<0> (testInfo.param))) + "_" + std::get<1> (testInfo.param).name;
                          });

//==============================================================================
TEST (HostRunOptions, AreDocumentedAndCheckedOnTheCommandLine)
{
    const auto help = runHostRaw ({ "--help" });
    ASSERT_EQ (help.exitCode, 0);

    for (const auto* option : { "--set-at", "--set-real-at", "--loop", "--jump", "--offline" })
        EXPECT_TRUE (help.output.contains (juce::String (option) + " ")) << option;

    for (const auto& bad : { juce::StringArray { "--set-at", "1.5", "x.so" },
                             juce::StringArray { "--set-at", "1.5:bypass", "x.so" },
                             juce::StringArray { "--set-at", "x:bypass=1", "x.so" },
                             juce::StringArray { "--loop", "4,2", "x.so" },
                             juce::StringArray { "--jump", "4", "x.so" } })
        EXPECT_EQ (runHostRaw (bad).exitCode, 1) << bad.joinIntoString (" ");

    EXPECT_EQ (runHost (PluginFormat::vst2, { "--beats", "1", "--set-at", "0.5:no_such_parameter=1" }).exitCode, 2);
}
