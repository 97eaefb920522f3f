/*
 * Tests the sequencer block on its own, ticked once per sample without an engine: the step clock
 * for sizes 1 to 8, tempo and sample rate, restart, directions, swing, aux delays, step evaluation
 * and the per-lane step parameters. SeededBlock reaches the block's random generator, so random
 * positions and probabilities are checked draw by draw against a juce::Random with the same seed.
 * runTicks ticks, then on a reported new step clears the report and reads the position, recording
 * the tick index from the last restart. At 120 BPM and 48 kHz a beat is 24000 ticks, so the
 * default size 4 gives 6000 ticks per step.
 */
#include "engine/ParamIndex.h"
#include "engine/SeqBlockHandler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace
{
    constexpr float testRate = 48000.0f;
    // 48000 samples per second times 0.5 seconds per beat; tests divide it by the block size to
    // get the expected step length.
    constexpr int samplesPerBeat = 24000;   // 120 BPM at 48 kHz

    /** A block whose random generator the test can seed and read. */
    struct SeededBlock : public SeqBlockHandler
    {
        // Fixing 120 BPM here lets every test count in samplesPerBeat ticks without setting a
        // tempo.
        SeededBlock() : SeqBlockHandler (testRate) { setTempo (120.0f); }

        // Seeding fixes the block's sequence; reading the next draw afterwards shows how many
        // draws the block itself consumed.
        void seed (juce::int64 s)   { random.setSeed (s); }
        int nextDraw()              { return random.nextInt(); }
    };

    struct StepEvent
    {
        int tick;
        int position;
    };

    /** Ticks the block like the engine does (clearing each new-step report)
        and returns when each step began and at which position. */
    std::vector<StepEvent> runTicks (SeqBlockHandler& block, int numTicks)
    {
        std::vector<StepEvent> steps;

        for (int t = 0; t < numTicks; ++t)
        {
            block.tick();

            if (block.hasNewStep())
            {
                // The report is cleared as the engine clears it, and t is the tick, counting from
                // 0 after the last restart, at which the step began.
                block.clearNewStep();
                steps.push_back ({ t, block.getPosition() });
            }
        }

        return steps;
    }

    std::vector<int> positionsOf (const std::vector<StepEvent>& steps)
    {
        std::vector<int> result;

        for (const auto& s : steps)
            result.push_back (s.position);

        return result;
    }

    std::vector<int> ticksOf (const std::vector<StepEvent>& steps)
    {
        std::vector<int> result;

        for (const auto& s : steps)
            result.push_back (s.tick);

        return result;
    }
}

//==============================================================================
class SeqBlockStepClock : public ::testing::TestWithParam<int> {};

TEST_P (SeqBlockStepClock, PlaysSizeEvenStepsPerBeatStartingOnTheFirstTick)
{
    const int size = GetParam();
    SeededBlock block;
    block.setSize (size);
    block.restart();

    // Two beats of ticks: the block plays one beat's worth of steps and then
    // stays silent until it is restarted.
    const auto steps = runTicks (block, 2 * samplesPerBeat);

    ASSERT_EQ ((int) steps.size(), size);
    EXPECT_EQ (steps.front().tick, 0) << "the first step begins on the first tick after a restart";

    // Size 3 gives 8000 ticks, size 7 about 3428.57; steps can only begin on whole ticks, hence
    // the 2-tick tolerance below.
    const double stepLength = (double) samplesPerBeat / size;

    for (int i = 0; i < size; ++i)
    {
        EXPECT_EQ (steps[(size_t) i].position, i);
        EXPECT_NEAR (steps[(size_t) i].tick, i * stepLength, 2.0) << "step " << i << " of size " << size;
    }

    EXPECT_FLOAT_EQ (block.getSamplesPerStep(), (float) stepLength);
}

INSTANTIATE_TEST_SUITE_P (Sizes1To8, SeqBlockStepClock, ::testing::Range (1, 9));

TEST (SeqBlockStepClockTest, RestartBeginsTheBeatAgain)
{
    SeededBlock block;
    block.restart();
    // At size 4, 10000 ticks have played positions 0 and 1; the restart must begin at position 0
    // on tick 0 and still fit four steps into the next beat.
    runTicks (block, 10000);          // half a beat in

    block.restart();
    const auto steps = runTicks (block, samplesPerBeat);

    ASSERT_EQ (steps.size(), 4u);
    EXPECT_EQ (steps[0].tick, 0);
    EXPECT_EQ (steps[0].position, 0);
}

// 24000 / 8 = 3000 samples per step, and the untouched step's gate of 0.5 gives 1500; note,
// velocity and aux are the values an untouched position 0 yields.
TEST (SeqBlockStepClockTest, SizeEightAt120BpmHas3000SamplesPerStepAndHalfGateIs1500)
{
    SeededBlock block;
    block.setSize (8);
    EXPECT_FLOAT_EQ (block.getSamplesPerStep(), 3000.0f);

    block.restart();
    runTicks (block, 1);

    int note = -1, gate = -1;
    float velocity = 0.0f, aux = -1.0f;
    ASSERT_TRUE (block.evaluateStep (note, velocity, gate, aux));
    EXPECT_EQ (gate, 1500);
    EXPECT_EQ (note, 48);
    EXPECT_FLOAT_EQ (velocity, 0.8f);
    EXPECT_FLOAT_EQ (aux, 0.0f);
}

TEST (SeqBlockStepClockTest, TempoAndSampleRateSetTheStepLength)
{
    SeededBlock block;
    block.setSize (4);
    // At 60 BPM a beat is 48000 samples, 12000 per step; at 44100 Hz it is 11025, so the fourth
    // step begins near tick 33075.
    block.setTempo (60.0f);
    EXPECT_FLOAT_EQ (block.getSamplesPerStep(), 12000.0f);

    block.setSampleRate (44100.0f);
    EXPECT_FLOAT_EQ (block.getSamplesPerStep(), 11025.0f);

    block.restart();
    const auto steps = runTicks (block, 44100);
    ASSERT_EQ (steps.size(), 4u);
    EXPECT_NEAR (steps[3].tick, 3 * 11025, 2);
}

//==============================================================================
TEST (SeqBlockDirectionTest, ReversePlaysThreeTwoOneZeroInEveryBeat)
{
    SeededBlock block;
    // Direction 1 plays positions backwards, starting again from 3 after each restart.
    block.setDirection (1);

    for (int beat = 0; beat < 3; ++beat)
    {
        block.restart();
        EXPECT_EQ (positionsOf (runTicks (block, samplesPerBeat)), (std::vector<int> { 3, 2, 1, 0 }));
    }
}

TEST (SeqBlockDirectionTest, SizeOneAlwaysPlaysPositionZero)
{
    for (int direction : { 0, 1, 2 })
    {
        SeededBlock block;
        block.setSize (1);
        block.setDirection (direction);

        for (int beat = 0; beat < 5; ++beat)
        {
            block.restart();
            EXPECT_EQ (positionsOf (runTicks (block, samplesPerBeat)), (std::vector<int> { 0 }))
                << "direction " << direction;
        }
    }
}

// 7 matches none of the directions tested here and is expected to play like direction 0.
TEST (SeqBlockDirectionTest, UnknownDirectionPlaysForward)
{
    SeededBlock block;
    block.setDirection (7);
    block.restart();
    EXPECT_EQ (positionsOf (runTicks (block, samplesPerBeat)), (std::vector<int> { 0, 1, 2, 3 }));
}

TEST (SeqBlockDirectionTest, RandomDrawsAFreshPositionAtEveryStepWithRepeats)
{
    SeededBlock block;
    block.setSize (8);
    block.setDirection (2);

    bool sawRepeatWithinABeat = false;
    std::set<int> seen;

    for (int beat = 0; beat < 40; ++beat)
    {
        block.restart();
        // The seed is set after restart, so the block and the reference start from the same state
        // at this beat's first step.
        block.seed (1000 + beat);
        juce::Random reference (1000 + beat);

        const auto positions = positionsOf (runTicks (block, samplesPerBeat));
        ASSERT_EQ (positions.size(), 8u);

        std::set<int> inBeat;

        for (int p : positions)
        {
            // Equality with the reference's next nextInt (8) means exactly one draw per step and
            // no other use of the generator.
            EXPECT_EQ (p, reference.nextInt (8)) << "one draw of the block's generator per step";
            inBeat.insert (p);
            seen.insert (p);
        }

        // A repeat within a beat shows positions are drawn independently rather than shuffled;
        // seeing all 8 positions over 40 beats shows every position is reachable.
        sawRepeatWithinABeat = sawRepeatWithinABeat || inBeat.size() < positions.size();
    }

    EXPECT_TRUE (sawRepeatWithinABeat);
    EXPECT_EQ (seen.size(), 8u);
}

//==============================================================================
struct SwingCase
{
    float swing;
    // Ticks at which the four steps of one beat must begin.
    std::vector<int> expectedTicks;   // size 4, 6000 samples per step
};

// gtest uses this to name each parameter in failure output.
void PrintTo (const SwingCase& c, std::ostream* os) { *os << "swing " << c.swing; }

class SeqBlockSwing : public ::testing::TestWithParam<SwingCase> {};

TEST_P (SeqBlockSwing, MovesOnlyTheEvenNumberedStepsAndReturnsToTheGrid)
{
    const auto& c = GetParam();
    SeededBlock block;
    block.setSwing (c.swing);
    block.restart();

    const auto ticks = ticksOf (runTicks (block, samplesPerBeat));
    ASSERT_EQ (ticks.size(), c.expectedTicks.size());

    for (size_t i = 0; i < ticks.size(); ++i)
        EXPECT_NEAR (ticks[i], c.expectedTicks[i], 2) << "step " << i << " with swing " << c.swing;
}

// Swing 1.0 delays positions 1 and 3 by 0.6 of a 6000-sample step: 6000 + 3600 = 9600 and 18000 +
// 3600 = 21600; swing 0.0 moves them 3600 early, to 2400 and 14400. Positions 0 and 2 stay on the
// grid.
INSTANTIATE_TEST_SUITE_P (Swing, SeqBlockSwing, ::testing::Values (
    SwingCase { 0.5f, { 0, 6000, 12000, 18000 } },   // no swing: the grid
    SwingCase { 1.0f, { 0, 9600, 12000, 21600 } },   // 2nd and 4th steps 0.6 step late
    SwingCase { 0.0f, { 0, 2400, 12000, 14400 } }    // 2nd and 4th steps 0.6 step early
));

TEST (SeqBlockSwingTest, SwingMapEndsAndCentre)
{
    EXPECT_FLOAT_EQ (SeqBlockHandler::mapSwing (0.5f), 0.0f);
    EXPECT_FLOAT_EQ (SeqBlockHandler::mapSwing (1.0f), 1.0f);
    EXPECT_FLOAT_EQ (SeqBlockHandler::mapSwing (0.0f), -1.0f);
    // Just off the centre the map already gives about plus or minus 0.01, far more than a straight
    // line from 0.5 to 1 would.
    EXPECT_NEAR (SeqBlockHandler::mapSwing (0.5001f), 0.01f, 1.0e-3f);
    EXPECT_NEAR (SeqBlockHandler::mapSwing (0.4999f), -0.01f, 1.0e-3f);

    SeededBlock block;
    block.setSwing (1.0f);
    // 0.6 is the step fraction the swing cases above use.
    EXPECT_FLOAT_EQ (block.getSwingDelay(), 0.6f);
    block.setSize (6);   // the delay survives a size change
    EXPECT_FLOAT_EQ (block.getSwingDelay(), 0.6f);
}

//==============================================================================
TEST (SeqBlockAuxDelayTest, EachNoteFollowsHalfAStepPerAuxUnitWithoutDrift)
{
    SeededBlock block;
    block.setAuxDelayMode (true);

    // All 8 steps get aux 1.0, so whichever positions play carry it.
    for (int s = 0; s < 8; ++s)
        block.setStepValue (s, 1.0f, ParamIndex::aux);

    // With aux 1.0 each note begins half a 6000-sample step late, 3000 after its grid point; a
    // second beat after a restart shows the offsets do not build up.
    for (int beat = 0; beat < 2; ++beat)
    {
        block.restart();
        const auto ticks = ticksOf (runTicks (block, samplesPerBeat));
        const std::vector<int> expected { 3000, 9000, 15000, 21000 };
        ASSERT_EQ (ticks.size(), expected.size());

        for (size_t i = 0; i < ticks.size(); ++i)
            EXPECT_NEAR (ticks[i], expected[i], 2) << "step " << i;
    }
}

//==============================================================================
class SeqBlockEvaluate : public ::testing::Test
{
protected:
    SeqBlockEvaluate()
    {
        block.setSize (8);
        block.restart();
        // One tick starts position 0, the step every test here edits and evaluates.
        runTicks (block, 1);   // position 0 sounds now
    }

    bool evaluate()
    {
        // The sentinel 999 makes a written -1 visible; gate's -7 plays the same part for a silent
        // step.
        note = 999;
        return block.evaluateStep (note, velocity, gate, aux);
    }

    void setLane (int lane, float value) { block.setStepValue (0, value, lane); }

    SeededBlock block;
    int note = 999, gate = -7;
    float velocity = -1.0f, aux = -1.0f;
};

TEST_F (SeqBlockEvaluate, OffStepIsSilentAndDrawsNoRandomNumber)
{
    setLane (ParamIndex::onoff, 0.0f);
    setLane (ParamIndex::prob, 0.5f);   // would draw if the step were on
    block.seed (42);

    EXPECT_FALSE (evaluate());
    EXPECT_EQ (note, -1);
    EXPECT_EQ (gate, -7) << "a silent step leaves the gate alone";
    // Matching the first value of a fresh generator seeded 42 proves the evaluation drew nothing.
    EXPECT_EQ (block.nextDraw(), juce::Random (42).nextInt());
}

TEST_F (SeqBlockEvaluate, FullProbabilitySoundsWithoutDrawing)
{
    block.seed (42);
    EXPECT_TRUE (evaluate());
    EXPECT_EQ (block.nextDraw(), juce::Random (42).nextInt());
}

TEST_F (SeqBlockEvaluate, ZeroProbabilityNeverSounds)
{
    setLane (ParamIndex::prob, 0.0f);

    for (int i = 0; i < 2000; ++i)
        ASSERT_FALSE (evaluate());

    EXPECT_EQ (note, -1);
}

TEST_F (SeqBlockEvaluate, PartialProbabilitySoundsWhenAboveOneDraw)
{
    setLane (ParamIndex::prob, 0.3f);
    block.seed (7);
    juce::Random reference (7);
    int sounded = 0;

    for (int i = 0; i < 500; ++i)
    {
        // The step sounds only when its probability exceeds one nextFloat, drawn in the same order
        // as the reference.
        const bool expected = 0.3f > reference.nextFloat();
        ASSERT_EQ (evaluate(), expected) << "evaluation " << i;
        sounded += expected ? 1 : 0;
    }

    // About 150 of 500 are expected at probability 0.3.
    EXPECT_GT (sounded, 100);
    EXPECT_LT (sounded, 200);
}

TEST_F (SeqBlockEvaluate, RawNoteTruncatesPitchAndOctave)
{
    // The expected notes follow baseNote + truncated pitch + 12 × (truncated octParam − 2): 96 +
    // 11 + 24 = 131 and 12 + 0 − 12 = 0.
    struct Case { float pitch; float octParam; int baseNote; int expected; };
    const Case cases[] = {
        { 0.0f,  2.0f, 48, 48 },
        { 4.7f,  2.0f, 48, 52 },   // pitch truncated
        { 11.0f, 4.0f, 96, 131 },  // raw note is not limited here
        { 0.0f,  0.0f, 48, 24 },   // octave -2
        { 3.0f,  3.9f, 48, 63 },   // octave truncated to +1
        { 0.0f,  1.5f, 12, 0 },    // octave -1
    };

    for (const auto& c : cases)
    {
        setLane (ParamIndex::pitch, c.pitch);
        setLane (ParamIndex::oct, c.octParam);
        block.setBaseNote (c.baseNote);

        ASSERT_TRUE (evaluate());
        EXPECT_EQ (note, c.expected) << "pitch " << c.pitch << " oct " << c.octParam << " base " << c.baseNote;
    }
}

TEST_F (SeqBlockEvaluate, GateVelocityAndAuxComeFromTheStep)
{
    setLane (ParamIndex::gate, 0.0f);
    setLane (ParamIndex::velo, 1.0f);
    setLane (ParamIndex::aux, 0.25f);

    ASSERT_TRUE (evaluate());
    EXPECT_EQ (gate, 0) << "a zero gate has no lower limit";
    EXPECT_FLOAT_EQ (velocity, 1.0f);
    EXPECT_FLOAT_EQ (aux, 0.25f);

    setLane (ParamIndex::gate, 0.3333f);   // 0.3333 x 3000 = 999.9, truncated
    ASSERT_TRUE (evaluate());
    EXPECT_EQ (gate, 999);
}

TEST_F (SeqBlockEvaluate, ReadsTheCurrentSnapshot)
{
    // Step values are written into the current snapshot, here 3, leaving position 0 of snapshot 0
    // at its defaults.
    block.setCurrentSnapshot (3);
    setLane (ParamIndex::pitch, 5.0f);
    setLane (ParamIndex::onoff, 0.0f);

    EXPECT_FALSE (evaluate());

    block.setCurrentSnapshot (0);
    ASSERT_TRUE (evaluate());
    EXPECT_EQ (note, 48) << "snapshot 0 keeps its own values";
    // The getters take the snapshot first, then the step.
    EXPECT_EQ (block.getPitch (3, 0), 5.0f);
}

//==============================================================================
TEST (SeqBlockStepParamsTest, SetStepValueConvertsPerLane)
{
    SeqBlock_StepParams params;

    // Any value above zero turns the step on; 0.4 is on, 0 is off.
    params.setStepValue (2, 0.4f, ParamIndex::onoff);
    EXPECT_TRUE (params.getOnOff (0, 2));
    params.setStepValue (2, 0.0f, ParamIndex::onoff);
    EXPECT_FALSE (params.getOnOff (0, 2));

    // The octave lane stores the parameter's 0 to 4 as −2 to +2.
    params.setStepValue (5, 0.0f, ParamIndex::oct);
    EXPECT_EQ (params.getOct (0, 5), -2);
    params.setStepValue (5, 2.0f, ParamIndex::oct);
    EXPECT_EQ (params.getOct (0, 5), 0);
    params.setStepValue (5, 4.0f, ParamIndex::oct);
    EXPECT_EQ (params.getOct (0, 5), 2);

    params.setStepValue (7, 7.5f, ParamIndex::pitch);
    // Only evaluation truncates pitch; the stored value keeps 7.5.
    EXPECT_FLOAT_EQ (params.getPitch (0, 7), 7.5f) << "pitch keeps its fraction";

    // Untouched steps and snapshots keep their defaults.
    EXPECT_TRUE (params.getOnOff (0, 1));
    EXPECT_FLOAT_EQ (params.getVelo (1, 5), 0.8f);
    EXPECT_FLOAT_EQ (params.getGate (7, 7), 0.5f);
    EXPECT_FLOAT_EQ (params.getProb (4, 0), 1.0f);
    EXPECT_FLOAT_EQ (params.getAux (2, 3), 0.0f);
}
