// Wherever the host starts, loops or jumps, every step lands on its step
// grid, through each built format: a start within a beat plays its first
// note just after the host's next beat, on the same sample for any block
// layout; every pass of a loop plays all of its steps, whatever its length;
// a jump back or forward plays on from the step the host's position falls
// in, none twice, none lost, and no note is left sounding.

#include "GridSteps.h"
#include "HostArgs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace qvtest;

namespace
{
    // 120 BPM at 48 kHz; the default pattern plays four steps a beat.
    constexpr double samplesPerBeat = 24000.0;
    constexpr double toleranceSamples = 2.0;

    juce::StringArray transportArgs (double beats, const juce::StringArray& layout, juce::StringArray extra)
    {
        juce::StringArray args { "--sample-rate", "48000", "--bpm", "120", "--beats", juce::String (beats),
                                 "--print-blocks" };
        args.addArray (layout);
        args.addArray (extra);
        return args;
    }

    struct Layout
    {
        const char* name;
        juce::StringArray args;
    };

    const Layout layouts[] = {
        { "Blocks64",     { "--block-size", "64" } },
        { "Blocks256",    { "--block-size", "256" } },
        { "Blocks1000",   { "--block-size", "1000" } },
        { "Blocks1024",   { "--block-size", "1024" } },
        { "Blocks4096",   { "--block-size", "4096" } },
        { "RandomBlocks", { "--block-size", "3000", "--random-block-sizes", "7" } },
    };

    /** The note-ons of each stretch are exactly its grid steps, each within
        a couple of samples; at most one note sounds at a time and none is
        left sounding at the end. Returns the note-ons counted per stretch. */
    std::vector<size_t> expectEveryStepOnTheGrid (const HostResult& r, double runStartBeat, double silentUntil = 0.0)
    {
        const auto stretches = playedStretches (r, samplesPerBeat);
        const auto ons = r.eventsOfKind ("note-on");
        std::vector<size_t> counts;

        for (size_t k = 0; k < stretches.size(); ++k)
        {
            const auto& st = stretches[k];
            SCOPED_TRACE ("stretch " + std::to_string (k) + " of the host's beats " + std::to_string (st.fromBeat)
                          + " to " + std::to_string (st.toBeat));
            std::vector<double> played;

            for (const auto& e : ons)
                if (e.sample >= st.fromSample && e.sample < st.toSample)
                    played.push_back (e.beat);

            const auto expected = gridSteps (k == 0 ? juce::jmax (st.fromBeat, silentUntil) : st.fromBeat, st.toBeat,
                                             k == 0 ? runStartBeat : -1.0);
            EXPECT_EQ (played.size(), expected.size());

            for (size_t i = 0; i < juce::jmin (played.size(), expected.size()); ++i)
                EXPECT_NEAR (played[i] * samplesPerBeat, expected[i] * samplesPerBeat, toleranceSamples) << "step " << i;

            counts.push_back (played.size());
        }

        // One note at a time, each ended on its channel.
        std::map<std::pair<int, int>, juce::int64> sounding;

        for (const auto& e : r.events)
        {
            const auto key = std::make_pair (e.channel, e.note);

            if (e.kind == "note-on")
            {
                EXPECT_TRUE (sounding.empty()) << "a note started while another sounds, at sample " << e.sample;
                sounding[key] = e.sample;
            }
            else if (e.kind == "note-off")
            {
                sounding.erase (key);
            }
        }

        EXPECT_TRUE (sounding.empty()) << "a note still sounds after the stop";
        return counts;
    }

    //==============================================================================
    class HostMidBeatStartTest : public ::testing::TestWithParam<PluginFormat> {};
}

TEST_P (HostMidBeatStartTest, FirstNoteJustAfterTheNextBeatForEveryLayout)
{
    const auto format = GetParam();

    for (const double start : { 2.05, 2.3, 2.7, 5.96 })
    {
        const double nextBeat = std::ceil (start);
        // The first sample at which the host is past the next beat plus the chain offset.
        const auto expected = (juce::int64) std::floor ((nextBeat + chainOffset - start) * samplesPerBeat) + 1;
        juce::int64 first = -1;

        for (const auto& layout : layouts)
        {
            SCOPED_TRACE ("start at beat " + std::to_string (start) + ", " + layout.name);
            const auto r = runHost (format, transportArgs (3.0, layout.args, { "--start-beat", juce::String (start),
                                                                               "--stop-at", "3", "--stopped-blocks", "3" }));
            ASSERT_EQ (r.exitCode, 0) << r.output;

            const auto ons = r.eventsOfKind ("note-on");
            ASSERT_FALSE (ons.empty());
            EXPECT_NEAR ((double) ons[0].sample, (double) expected, 1.0);

            if (first < 0)
                first = ons[0].sample;

            EXPECT_EQ (ons[0].sample, first) << "not the same sample as with " << layouts[0].name;

            // Silent until then, and on the grid from there on.
            expectEveryStepOnTheGrid (r, -1.0, nextBeat);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostMidBeatStartTest, ::testing::ValuesIn (everyFormat),
                          [] (const auto& info) { return std::string (formatName (info.param)); });

//==============================================================================
namespace
{
    struct LoopCase
    {
        const char* name;
        double end;             // the loop runs from beat 0 to here
        size_t stepsPerPass;
        int blockSize;
    };

    void PrintTo (const LoopCase& c, std::ostream* os)    { *os << c.name; }

    const LoopCase loopCases[] = {
        { "ThreeAndAHalfBeats",     3.5,  14, 256 },
        { "TwoAndAQuarterBeats",    2.25,  9, 100 },
        { "FourBeats",              4.0,  16, 512 },
        { "SevenBeats",             7.0,  28, 4096 },
        { "ThreeAndAHalfLargeBlocks", 3.5, 14, 8192 },
    };

    class HostLoopTest : public ::testing::TestWithParam<std::tuple<PluginFormat, LoopCase>> {};
}

TEST_P (HostLoopTest, EveryPassPlaysAllItsSteps)
{
    const auto& [format, c] = GetParam();
    const double beats = c.end * 4.0;
    const auto r = runHost (format, transportArgs (beats, { "--block-size", juce::String (c.blockSize) },
                                                   { "--loop", "0," + juce::String (c.end),
                                                     "--stop-at", juce::String (beats), "--stopped-blocks", "3" }));
    ASSERT_EQ (r.exitCode, 0) << r.output;

    const auto counts = expectEveryStepOnTheGrid (r, 0.0);
    ASSERT_EQ (counts.size(), 4u);

    for (const auto n : counts)
        EXPECT_EQ (n, c.stepsPerPass);
}

INSTANTIATE_TEST_SUITE_P (Loops, HostLoopTest,
                          ::testing::Combine (::testing::ValuesIn (everyFormat), ::testing::ValuesIn (loopCases)),
                          [] (const auto& info)
                          {
                              return std::string (formatName (std::get<0> (info.param))) + "_" + std::get<1> (info.param).name;
                          });

//==============================================================================
namespace
{
    struct JumpCase
    {
        const char* name;
        juce::StringArray jumps;
        juce::StringArray layout;
    };

    void PrintTo (const JumpCase& c, std::ostream* os)    { *os << c.name; }

    const JumpCase jumpCases[] = {
        { "BackByFractions",     { "--jump", "2.6,0.3", "--jump", "3.1,1.85", "--jump", "4.4,4.15" }, { "--block-size", "256" } },
        { "ForwardByFractions",  { "--jump", "1.3,9.8", "--jump", "11.2,13.62" },                      { "--block-size", "333" } },
        { "IntoTheChainOffset",  { "--jump", "2.5,5.0002", "--jump", "6.9,1.0" },                      { "--block-size", "128" } },
        { "RandomBlocks",        { "--jump", "3.7,1.1", "--jump", "4.9,7.45" },
                                 { "--block-size", "2000", "--random-block-sizes", "3" } },
    };

    class HostJumpGridTest : public ::testing::TestWithParam<std::tuple<PluginFormat, JumpCase>> {};
}

TEST_P (HostJumpGridTest, PlaysOnFromTheStepTheHostIsIn)
{
    const auto& [format, c] = GetParam();
    const auto r = runHost (format, transportArgs (9.0, c.layout, join ({ c.jumps, { "--stop-at", "9", "--stopped-blocks", "3" } })));
    ASSERT_EQ (r.exitCode, 0) << r.output;

    const auto counts = expectEveryStepOnTheGrid (r, 0.0);
    EXPECT_EQ (counts.size(), (size_t) c.jumps.size() / 2 + 1);
}

INSTANTIATE_TEST_SUITE_P (Jumps, HostJumpGridTest,
                          ::testing::Combine (::testing::ValuesIn (everyFormat), ::testing::ValuesIn (jumpCases)),
                          [] (const auto& info)
                          {
                              return std::string (formatName (std::get<0> (info.param))) + "_" + std::get<1> (info.param).name;
                          });
