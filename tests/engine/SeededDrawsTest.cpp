#include "EngineFixture.h"

#include "engine/SeededDraws.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using P = ParamIndex::Lane;

namespace
{
    /** What a playback played: every event as sample, bytes. */
    using Played = std::vector<std::pair<juce::int64, std::vector<juce::uint8>>>;

    Played played (const MidiEventLog& log)
    {
        Played result;

        for (const auto& e : log.all())
        {
            const auto* data = e.message.getRawData();
            result.push_back ({ e.sample, std::vector<juce::uint8> (data, data + e.message.getRawDataSize()) });
        }

        return result;
    }

    /** An engine with every random draw site busy: random directions in all
        three blocks, probability 0.5 on every step, 8 steps per block and a
        random-walk chain of 8 positions over all three blocks. */
    class SeededEngine : public EngineFixture
    {
    protected:
        SeededEngine()
        {
            for (int b = 0; b < ParamIndex::numBlocksWithParams; ++b)
            {
                set (ParamIndex::blockBase (b) + ParamIndex::seqDir, 2.0f);
                set (ParamIndex::blockBase (b) + ParamIndex::seqSize, 8.0f);
                setLaneForAllSteps (b, P::prob, 0.5f);

                for (int s = 0; s < 8; ++s)
                    setStep (b, P::pitch, s, (float) (s + 4 * b));
            }

            set (ParamIndex::chainerStepSize, 6.0f);   // 8 positions
            set (ParamIndex::chainerSeqDir, 5.0f);     // random walk

            for (int k = 0; k < 8; ++k)
                set (ParamIndex::chainerFirstStep + k, (float) (k % 3));
        }

        /** A playback from a stop of `beats` beats, in blocks of the given
            sizes (repeated), through the span engine; returns what it played. */
        Played play (std::uint32_t seed, int beats, std::vector<int> blockSizes)
        {
            engine.setRandomSeed (seed);
            MidiEventLog playLog;
            juce::MidiBuffer buffer;
            juce::int64 at = 0;
            const juce::int64 total = (juce::int64) beats * samplesPerBeat;

            buffer.clear();
            engine.process (buffer, 0, 1, false, false);   // the stop before the playback
            engine.resetPlayback();

            for (size_t i = 0; at < total; ++i)
            {
                const int n = (int) juce::jmin ((juce::int64) blockSizes[i % blockSizes.size()], total - at);
                buffer.clear();
                engine.process (buffer, 0, n, true, true);
                playLog.append (buffer, at);
                at += n;
            }

            return played (playLog);
        }

        /** The block that plays each beat, and the chain position. */
        std::vector<int> chainOf (std::uint32_t seed, int beats)
        {
            engine.setRandomSeed (seed);
            engine.resetPlayback();
            std::vector<int> positions;

            for (int beat = 0; beat < beats; ++beat)
            {
                juce::MidiBuffer buffer;
                engine.process (buffer, 0, samplesPerBeat, true, true);
                positions.push_back (engine.getChainPosition());
            }

            return positions;
        }
    };
}

TEST_F (SeededEngine, SameSeedPlaysTheSameForAnyBlockLayoutAndAfterAStop)
{
    const auto first = play (1234, 32, { 512 });
    ASSERT_GT (first.size(), 100u);

    EXPECT_EQ (play (1234, 32, { 1 + 4096, 64, 1000, 3 }), first) << "another block layout";
    EXPECT_EQ (play (1234, 32, { 24000 * 32 }), first) << "the whole run in one block";
    EXPECT_EQ (play (1234, 32, { 512 }), first) << "a second playback after a stop";
}

TEST_F (SeededEngine, OtherSeedsAndNoSeedPlayOtherwise)
{
    const auto seeded = play (1234, 32, { 512 });

    EXPECT_NE (play (1235, 32, { 512 }), seeded);
    EXPECT_NE (play (0, 32, { 512 }), seeded);
    EXPECT_NE (play (0, 32, { 512 }), play (0, 32, { 512 })) << "without a seed, every playback draws anew";
}

TEST_F (SeededEngine, SeedSetWhileStoppedAppliesAtTheNextStart)
{
    const auto expected = play (77, 8, { 512 });

    play (5, 3, { 512 });

    MidiEventLog playLog;
    juce::MidiBuffer buffer;
    engine.process (buffer, 0, 1, false, false);
    engine.resetPlayback();      // the stop's reset happens under seed 5
    engine.setRandomSeed (77);   // the seed changes while stopped

    for (juce::int64 at = 0; at < 8 * samplesPerBeat; at += 512)
    {
        buffer.clear();
        engine.process (buffer, 0, 512, true, true);
        playLog.append (buffer, at);
    }

    EXPECT_EQ (played (playLog), expected);
}

TEST_F (SeededEngine, AStepsProbabilityDoesNotMoveTheRandomChainOrOtherSteps)
{
    const auto chain = chainOf (99, 40);
    EXPECT_GT (std::set<int> (chain.begin(), chain.end()).size(), 3u) << "the walk moves";

    // A step that starts to draw (and one that stops) leaves the chain's draws alone.
    setStep (0, P::prob, 3, 1.0f);
    setStep (1, P::prob, 5, 0.3f);
    EXPECT_EQ (chainOf (99, 40), chain);

    // And the other steps of the block still sound or not as before: only
    // the changed step's notes may differ.
    set (ParamIndex::blockBase (0) + ParamIndex::seqDir, 0.0f);   // forward: steps by position
    set (ParamIndex::chainerSeqDir, 0.0f);
    set (ParamIndex::chainerStepSize, 0.0f);                      // 2 positions
    set (ParamIndex::chainerFirstStep + 0, 0.0f);
    set (ParamIndex::chainerFirstStep + 1, 0.0f);                 // block 1 only

    const auto before = play (99, 16, { 512 });
    setStep (0, P::prob, 6, 0.9f);
    const auto after = play (99, 16, { 512 });

    auto notesOtherThan = [] (const Played& p, int pitch)
    {
        std::vector<std::pair<juce::int64, int>> r;

        for (const auto& [sample, bytes] : p)
            if ((bytes[0] & 0xf0) == 0x90 && bytes[2] > 0 && bytes[1] != pitch)
                r.push_back ({ sample, bytes[1] });

        return r;
    };

    EXPECT_EQ (notesOtherThan (after, 48 + 6), notesOtherThan (before, 48 + 6));
}

TEST (SeededDrawsValues, DrawsSpreadEvenlyAndDependOnEveryInput)
{
    std::vector<int> counts (8, 0);

    for (std::uint64_t i = 0; i < 80000; ++i)
        ++counts[(size_t) SeededDraws::below (SeededDraws::bits (42, SeededDraws::chainRandom, i), 8)];

    for (const int c : counts)
        EXPECT_NEAR (c, 10000, 400);

    double sum = 0.0;

    for (std::uint64_t i = 0; i < 10000; ++i)
    {
        const float u = SeededDraws::unit (SeededDraws::bits (7, SeededDraws::blockSite (1) + 2, i));
        ASSERT_GE (u, 0.0f);
        ASSERT_LT (u, 1.0f);
        sum += u;
    }

    EXPECT_NEAR (sum / 10000.0, 0.5, 0.02);

    const auto b = SeededDraws::bits (1, 1, 0);
    EXPECT_NE (b, SeededDraws::bits (2, 1, 0));
    EXPECT_NE (b, SeededDraws::bits (1, 2, 0));
    EXPECT_NE (b, SeededDraws::bits (1, 1, 1));
}
