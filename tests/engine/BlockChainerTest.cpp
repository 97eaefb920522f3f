/*
 * Tests for BlockChainer, the part that picks which block plays at each chain step. Most tests
 * build a ChainerFixture, tick it one tick at a time and compare the sequence of positions or
 * blocks with a table. The areas covered are: step timing of about 1.0007 beats, each direction
 * mode, re-phasing to the host's beat, snapshot chain tables, and decoding of stored chain
 * entries. At 1000 ticks per beat and 60 BPM, one beat is 1000 ticks, so timings read directly as
 * thousandths of a beat.
 */
#include "engine/BlockChainer.h"
#include "engine/ParamIndex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace
{
    // 1000 ticks per beat keeps the runs short.
    constexpr float tickRate = 1000.0f;
    // With tickRate at 1000 ticks per beat, a chain step of 1.0007 beats takes about 1000.7 ticks.
    constexpr float tempo = 60.0f;

    /** A chainer set up as the processor leaves it: the parameter defaults,
        then the given direction and step-size parameter, then a reset. */
    struct ChainerFixture
    {
        // Chain step k gets block k % 3, giving 0, 1, 2, 0, 1, 2 and so on. A step-size parameter
        // of 2 means four positions, because the step count is the parameter plus 2. The reset
        // comes last, so it sees the chosen direction and length; reverse, for example, starts at
        // the last position.
        explicit ChainerFixture (int direction = 0, float stepSizeParam = 2.0f)
            : chainer (tickRate)
        {
            chainer.setTempo (tempo);

            for (int k = 0; k < ParamIndex::numChainSteps; ++k)
                chainer.parameterChanged (ParamIndex::chainerFirstStep + k, (float) (k % 3));

            chainer.parameterChanged (ParamIndex::chainerStepSize, stepSizeParam);
            chainer.parameterChanged (ParamIndex::chainerSeqDir, (float) direction);
            chainer.reset();
        }

        /** Ticks to the next chain step; returns the number of ticks it took. */
        int nextStep()
        {
            // The loop is capped at ten beats (10000 ticks), so a chainer that never steps fails
            // the test instead of hanging it.
            for (int t = 1; t <= 10 * (int) tickRate; ++t)
                if (chainer.tick())
                    return t;

            ADD_FAILURE() << "no chain step within ten beats";
            return -1;
        }

        /** The position after the reset followed by those of the next steps. */
        std::vector<int> positions (int numSteps)
        {
            // The vector has numSteps + 1 entries: the position right after the reset, then one
            // entry per chain step.
            std::vector<int> result { chainer.getPosition() };

            for (int i = 0; i < numSteps; ++i)
            {
                nextStep();
                result.push_back (chainer.getPosition());
            }

            return result;
        }

        // Works like positions() but records the block at each step, so the fixture's k % 3 chain
        // shows up here.
        std::vector<int> blocks (int numSteps)
        {
            std::vector<int> result { chainer.getCurrentBlock() };

            for (int i = 0; i < numSteps; ++i)
            {
                nextStep();
                result.push_back (chainer.getCurrentBlock());
            }

            return result;
        }

        BlockChainer chainer;
    };
}

//==============================================================================
TEST (BlockChainerTest, DefaultChainPlaysBlocksOneTwoThreeOneEachBeat)
{
    // Four positions hold blocks 0, 1, 2 and 0, so two full cycles plus the starting value give
    // nine entries.
    ChainerFixture f;
    EXPECT_EQ (f.blocks (8), (std::vector<int> { 0, 1, 2, 0, 0, 1, 2, 0, 0 }));
}

TEST (BlockChainerTest, ConstructionChainNamesEveryBlock)
{
    // A freshly constructed chainer fills every snapshot with position p mapped to block p % 8.
    // Position 9 therefore names block 1.
    BlockChainer chainer (48000.0f);

    for (int s = 0; s < BlockChainer::numSnapshots; ++s)
        for (int p = 0; p < BlockChainer::numPositions; ++p)
            ASSERT_EQ (chainer.getChainEntry (s, p), p % 8);
}

TEST (BlockChainerTest, ChainStepLastsAlmostOneAndAThousandthBeats)
{
    // At 120 BPM and 48000 Hz a beat is 24000 samples.
    BlockChainer chainer (48000.0f);
    chainer.setTempo (120.0f);
    chainer.reset();

    int ticks = 0;

    // ticks counts only the ticks that returned false, so the stepping tick is the + 1 below.
    while (! chainer.tick() && ticks < 100000)
        ++ticks;

    // 1.0007 beats at 24000 samples per beat is 24016.8 samples.
    EXPECT_NEAR (ticks + 1, 24017, 3);
    // Right after a chain step the chainer again waits for the host's beat.
    EXPECT_TRUE (chainer.isWaitingForAlignment());
}

TEST (BlockChainerTest, NonPositiveTempoOrRateFallsBackToDefaults)
{
    // The fallbacks are 44100 Hz and 120 BPM, so a beat is 22050 ticks and a chain step about
    // 22065 ticks.
    BlockChainer chainer (0.0f);      // 44100
    chainer.setTempo (-5.0f);         // 120
    chainer.reset();

    // The count starts at 1 so that the tick which returns true is included.
    int ticks = 1;

    while (! chainer.tick())
        ++ticks;

    EXPECT_NEAR (ticks, 1.0007 * 22050.0, 3.0);
}

//==============================================================================
struct DirectionCase
{
    const char* name;
    int direction;
    // For example, 2.0f means four positions and 0.0f means two.
    float stepSizeParam;   // step count minus 2
    std::vector<int> expectedPositions;
};

// PrintTo lets gtest show a case by its name rather than as raw bytes.
void PrintTo (const DirectionCase& c, std::ostream* os) { *os << c.name; }

class BlockChainerDirections : public ::testing::TestWithParam<DirectionCase> {};

TEST_P (BlockChainerDirections, VisitsPositionsInOrder)
{
    const auto& c = GetParam();
    ChainerFixture f (c.direction, c.stepSizeParam);
    // The test asks for one step fewer than the table's length, because positions() also records
    // the starting position.
    EXPECT_EQ (f.positions ((int) c.expectedPositions.size() - 1), c.expectedPositions);
}

// The direction codes are 0 forward, 1 reverse, 2 ping-pong, 3 end-repeat, 4 random and 5 random
// walk; unknown code 9 behaves as forward. Ping-pong turns at each end without repeating it (…2,
// 3, 2…), while end-repeat plays each end twice (…3, 3… and …0, 0…). With two positions the random
// walk has only one neighbour, so it alternates.
INSTANTIATE_TEST_SUITE_P (Directions, BlockChainerDirections, ::testing::Values (
    DirectionCase { "Forward4",        0, 2.0f, { 0, 1, 2, 3, 0, 1, 2, 3, 0 } },
    DirectionCase { "Reverse4",        1, 2.0f, { 3, 2, 1, 0, 3, 2, 1, 0, 3 } },
    DirectionCase { "PingPong4",       2, 2.0f, { 0, 1, 2, 3, 2, 1, 0, 1, 2, 3 } },
    DirectionCase { "EndRepeat4",      3, 2.0f, { 0, 1, 2, 3, 3, 2, 1, 0, 0, 1, 2 } },
    DirectionCase { "PingPong2",       2, 0.0f, { 0, 1, 0, 1, 0, 1 } },
    DirectionCase { "EndRepeat2",      3, 0.0f, { 0, 1, 1, 0, 0, 1, 1, 0 } },
    DirectionCase { "PingPong5",       2, 3.0f, { 0, 1, 2, 3, 4, 3, 2, 1, 0, 1 } },
    DirectionCase { "RandomWalk2",     5, 0.0f, { 0, 1, 0, 1, 0, 1, 0, 1 } },
    DirectionCase { "Forward16",       0, 14.0f, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1 } },
    DirectionCase { "Reverse2",        1, 0.0f, { 1, 0, 1, 0 } },
    DirectionCase { "UnknownIsForward", 9, 1.0f, { 0, 1, 2, 0, 1, 2 } }
), [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (BlockChainerTest, RandomDirectionStaysInsideTheChainAndReachesEveryPosition)
{
    // Over 200 steps the random direction must reach all five positions and land on the same
    // position twice in a row at least once. This shows it picks freely, unlike the random walk.
    ChainerFixture f (4, 3.0f);   // 5 positions
    std::set<int> seen;
    int repeats = 0, last = f.chainer.getPosition();

    for (int i = 0; i < 200; ++i)
    {
        f.nextStep();
        const int p = f.chainer.getPosition();
        ASSERT_GE (p, 0);
        ASSERT_LT (p, 5);
        seen.insert (p);
        repeats += (p == last) ? 1 : 0;
        last = p;
    }

    EXPECT_EQ (seen.size(), 5u);
    EXPECT_GT (repeats, 0) << "random positions may repeat";
}

TEST (BlockChainerTest, RandomWalkMovesOneStepAtATimeOverTheWholeChain)
{
    // The walk starts at 0 and must move exactly one position per step over 300 steps, reaching
    // all six positions.
    ChainerFixture f (5, 4.0f);   // 6 positions
    std::set<int> seen;
    int last = f.chainer.getPosition();
    EXPECT_EQ (last, 0);

    for (int i = 0; i < 300; ++i)
    {
        f.nextStep();
        const int p = f.chainer.getPosition();
        ASSERT_EQ (std::abs (p - last), 1) << "step " << i;
        ASSERT_GE (p, 0);
        ASSERT_LT (p, 6);
        seen.insert (p);
        last = p;
    }

    EXPECT_EQ (seen.size(), 6u);
}

TEST (BlockChainerTest, RandomWalkAfterStepCountChangeInPingPongCoversTheNewLength)
{
    ChainerFixture f (0, 2.0f);
    f.chainer.parameterChanged (ParamIndex::chainerSeqDir, 2.0f);
    f.chainer.parameterChanged (ParamIndex::chainerStepSize, 4.0f);   // 6 positions, ping-pong
    // With six positions, a ping-pong cycle is 2 × 6 − 2 = 10 steps. After switching to the random
    // walk and resetting, the cycle is just the six positions.
    EXPECT_EQ (f.chainer.getCycleLength(), 10);

    f.chainer.parameterChanged (ParamIndex::chainerSeqDir, 5.0f);
    f.chainer.reset();
    EXPECT_EQ (f.chainer.getCycleLength(), 6);

    std::set<int> seen;

    for (int i = 0; i < 400; ++i)
    {
        f.nextStep();
        seen.insert (f.chainer.getPosition());
    }

    EXPECT_EQ (seen, (std::set<int> { 0, 1, 2, 3, 4, 5 }));
}

TEST (BlockChainerTest, RandomWalkReflectsAtBothEnds)
{
    // With length 4 the ends are 0 and 3. Fifty different seeds show that the coin never pushes
    // the walk outside 0–3 and that an end always reflects inward.
    ChainRandomWalk walk;
    walk.setLength (4);

    // Whatever the coin says, the walk stays inside and moves by one.
    for (juce::int64 seed = 0; seed < 50; ++seed)
    {
        juce::Random coin (seed);
        EXPECT_EQ (walk.nextPosition (0, coin), 1);
        EXPECT_EQ (walk.nextPosition (3, coin), 2);
        const int fromMiddle = walk.nextPosition (1, coin);
        EXPECT_TRUE (fromMiddle == 0 || fromMiddle == 2);
    }
}

//==============================================================================
TEST (BlockChainerTest, ChainStepParameterLimitsTheBlockToTheFirstThree)
{
    // The test expects a chain-step value of 5 to become block 2 and 1.9 to become block 1. This
    // keeps the parameters within the first three blocks.
    ChainerFixture f;
    f.chainer.parameterChanged (ParamIndex::chainerFirstStep + 1, 5.0f);
    f.chainer.parameterChanged (ParamIndex::chainerFirstStep + 2, 1.9f);

    EXPECT_EQ (f.chainer.getChainEntry (0, 1), 2);
    EXPECT_EQ (f.chainer.getChainEntry (0, 2), 1);
    EXPECT_EQ (f.blocks (2), (std::vector<int> { 0, 2, 1 }));
}

TEST (BlockChainerTest, FirstChainStepIsHeardAtOnceOtherStepsAtTheirTurn)
{
    ChainerFixture f;
    f.chainer.parameterChanged (ParamIndex::chainerFirstStep, 2.0f);
    // Position 0 is current after the reset, so a change to it shows at once.
    EXPECT_EQ (f.chainer.getCurrentBlock(), 2) << "a change of the first step applies while stopped";

    f.nextStep();   // position 1, block 1
    f.chainer.parameterChanged (ParamIndex::chainerFirstStep + 1, 0.0f);
    // Position 1 was entered before its parameter changed, so it still plays block 1 until it
    // comes round again.
    EXPECT_EQ (f.chainer.getCurrentBlock(), 1) << "other positions apply from the next chain step";
}

TEST (BlockChainerTest, SnapshotChangeAppliesFromTheNextChainStep)
{
    ChainerFixture f;
    // These loadChainEntry calls write snapshot 3 directly: stored 0.0 decodes to block 0, and 7/7
    // decodes to block 7, the eighth.
    f.chainer.loadChainEntry (3, 0, 0.0f);
    f.chainer.loadChainEntry (3, 1, 7.0f / 7.0f);   // block 8

    f.chainer.parameterChanged (ParamIndex::chainerSnapshot, 3.0f);
    EXPECT_EQ (f.chainer.getCurrentSnapshot(), 3);
    // The snapshot switches at once, but the block being played stays as it is until the next
    // chain step.
    EXPECT_EQ (f.chainer.getCurrentBlock(), 0);

    f.nextStep();
    EXPECT_EQ (f.chainer.getCurrentBlock(), 7) << "restored chains may name blocks beyond the third";

    f.chainer.parameterChanged (ParamIndex::chainerFirstStep + 3, 1.0f);
    EXPECT_EQ (f.chainer.getChainEntry (3, 3), 1) << "chain step parameters write into the current snapshot";
    // Snapshot 0 position 3 still holds the fixture's 3 % 3 = 0, so the write went only to
    // snapshot 3.
    EXPECT_EQ (f.chainer.getChainEntry (0, 3), 0);
}

TEST (BlockChainerTest, ResetStartsTheChainAgain)
{
    ChainerFixture f (1, 2.0f);
    f.positions (5);
    // A re-phase before the reset lets the test check that reset clears the phase and reopens the
    // alignment window.
    f.chainer.alignToHostBeat (0.2f);

    f.chainer.reset();
    EXPECT_EQ (f.chainer.getPosition(), 3) << "reverse starts at the last position";
    // Reverse over four positions starts at position 3, which holds block 3 % 3 = 0.
    EXPECT_EQ (f.chainer.getCurrentBlock(), 0);
    EXPECT_FLOAT_EQ (f.chainer.getBeatPhase(), 0.0f);
    EXPECT_TRUE (f.chainer.isWaitingForAlignment());

    ChainerFixture pingPong (2, 2.0f);
    pingPong.positions (4);
    pingPong.chainer.reset();
    // Ping-pong returns to 0 even when reset partway through its way back.
    EXPECT_EQ (pingPong.chainer.getPosition(), 0);
}

//==============================================================================
TEST (BlockChainerAlignmentTest, FractionBelowHalfRephasesOncePerChainStep)
{
    ChainerFixture f;
    ASSERT_TRUE (f.chainer.isWaitingForAlignment());

    // Only the fraction 0.25 of beat 7.25 is taken, and it is taken because it is below one half.
    f.chainer.alignToHostBeat (7.25f);
    EXPECT_FLOAT_EQ (f.chainer.getBeatPhase(), 0.25f);
    EXPECT_FALSE (f.chainer.isWaitingForAlignment());

    f.chainer.alignToHostBeat (7.4f);
    EXPECT_FLOAT_EQ (f.chainer.getBeatPhase(), 0.25f) << "only the first block after a chain step re-phases";

    // The next chain step comes 1.0007 - 0.25 beats later and opens the window again.
    const int ticks = f.nextStep();
    // The next step comes 1.0007 − 0.25 = 0.7507 beats later, which is about 750.7 ticks.
    EXPECT_NEAR (ticks, (1.0007 - 0.25) * tickRate, 2.0);
    EXPECT_TRUE (f.chainer.isWaitingForAlignment());

    f.chainer.alignToHostBeat (8.0f);
    EXPECT_FLOAT_EQ (f.chainer.getBeatPhase(), 0.0f);
    EXPECT_FALSE (f.chainer.isWaitingForAlignment());
}

TEST (BlockChainerAlignmentTest, FractionOfHalfOrMoreIsIgnoredAndKeepsWaiting)
{
    for (float beat : { 3.5f, 3.75f, 3.999f })
    {
        ChainerFixture f;
        // One tick first makes the phase non-zero, so an unwanted re-phase would show as a change.
        f.chainer.tick();
        const float before = f.chainer.getBeatPhase();

        f.chainer.alignToHostBeat (beat);
        EXPECT_FLOAT_EQ (f.chainer.getBeatPhase(), before) << beat;
        EXPECT_TRUE (f.chainer.isWaitingForAlignment()) << beat;
    }
}

TEST (BlockChainerAlignmentTest, HostBeatMidwayIsFollowedAfterTheNextChainStep)
{
    // A chainer running half a beat behind the host: after its next chain
    // step it takes the host's fraction and then steps with the host's beats.
    ChainerFixture f;
    // An alignment at a whole beat uses up the window with phase 0, so the first step takes a full
    // 1.0007 beats.
    f.chainer.alignToHostBeat (0.0f);

    const int first = f.nextStep();                 // 1.0007 beats
    f.chainer.alignToHostBeat (10.3f);              // host is 0.3 into a beat
    const int second = f.nextStep();

    EXPECT_NEAR (first, 1000.7, 2.0);
    // Taking the fraction 0.3 shortens the second step to 0.7007 beats, about 700.7 ticks.
    EXPECT_NEAR (second, (1.0007 - 0.3) * tickRate, 2.0);
}

//==============================================================================
struct ChainEntryCase
{
    float stored;
    int expected;
};

void PrintTo (const ChainEntryCase& c, std::ostream* os) { *os << c.stored << " -> " << c.expected; }

class BlockChainerLoadEntry : public ::testing::TestWithParam<ChainEntryCase> {};

// The table's decoding, via loadChainEntry, and the static decoder must agree on each value.
TEST_P (BlockChainerLoadEntry, DecodesStoredValues)
{
    const auto c = GetParam();
    BlockChainer chainer (48000.0f);
    chainer.loadChainEntry (5, 9, c.stored);
    EXPECT_EQ (chainer.getChainEntry (5, 9), c.expected) << "stored " << c.stored;
    EXPECT_EQ (BlockChainer::decodeChainEntry (c.stored), c.expected);
}

// Exact multiples of 1/7 decode to their numerator. Values outside 0 to 1 decode to 0, and so does
// 0 itself. The cut points sit where these cases put them: 0.1499 still gives 1 and 0.15 gives 2.
INSTANTIATE_TEST_SUITE_P (Decoding, BlockChainerLoadEntry, ::testing::Values (
    ChainEntryCase { -0.5f, 0 }, ChainEntryCase { 0.0f, 0 },
    ChainEntryCase { 0.01f, 1 }, ChainEntryCase { 1.0f / 7.0f, 1 }, ChainEntryCase { 0.1499f, 1 },
    ChainEntryCase { 0.15f, 2 }, ChainEntryCase { 2.0f / 7.0f, 2 },
    ChainEntryCase { 0.29f, 3 }, ChainEntryCase { 3.0f / 7.0f, 3 },
    ChainEntryCase { 0.45f, 4 }, ChainEntryCase { 4.0f / 7.0f, 4 },
    ChainEntryCase { 0.58f, 5 }, ChainEntryCase { 5.0f / 7.0f, 5 },
    ChainEntryCase { 0.72f, 6 }, ChainEntryCase { 6.0f / 7.0f, 6 },
    ChainEntryCase { 0.87f, 7 }, ChainEntryCase { 1.0f, 7 },
    ChainEntryCase { 1.0001f, 0 }, ChainEntryCase { 7.0f, 0 }
));

TEST (BlockChainerTest, LoadChainEntryIgnoresPositionsOutsideTheTable)
{
    BlockChainer chainer (48000.0f);
    // Snapshot 8, snapshot −1 and position 16 each fall outside the table, so none of these calls
    // may change any entry.
    chainer.loadChainEntry (8, 0, 1.0f);
    chainer.loadChainEntry (-1, 0, 1.0f);
    chainer.loadChainEntry (0, 16, 1.0f);

    for (int s = 0; s < BlockChainer::numSnapshots; ++s)
        for (int p = 0; p < BlockChainer::numPositions; ++p)
            ASSERT_EQ (chainer.getChainEntry (s, p), p % 8);
}

TEST (BlockChainerTest, PingPongTablesForEveryStepCount)
{
    // Every step count from 2 to 16 is checked. Ping-pong cycles last 2s − 2 steps and end-repeat
    // cycles 2s. For s = 4, ping-pong index 4 maps to 2, and end-repeat index 4 maps to 3 while
    // index 7 maps to 0.
    for (int s = 2; s <= 16; ++s)
    {
        const int pingPong = 2 * s - 2;
        const int endRepeat = 2 * s;

        for (int i = 0; i < pingPong; ++i)
        {
            const int expected = i < s ? i : pingPong - i;
            ASSERT_EQ (BlockChainer::pingPongPosition (i, pingPong), expected) << "s " << s << " i " << i;
        }

        for (int i = 0; i < endRepeat; ++i)
        {
            const int expected = i < s ? i : endRepeat - 1 - i;
            ASSERT_EQ (BlockChainer::pingPongEndRepeatPosition (i, endRepeat), expected) << "s " << s << " i " << i;
        }
    }
}
