// The block panel's lane operations on the processor: rotating the used steps
// of all seven lanes, and randomising or resetting one lane within the block's
// size, with the random ranges of the settings column.

#include "engine/ParamIndex.h"
#include "plugin/DararAudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
// Steps per block, for every block.
constexpr int numSteps = ParamIndex::numStepsPerBlock;

// Lane numbers of the random/reset operations.
enum OpLane { opPitch = 0, opOct, opVelo, opGate, opProb, opAux, opOnOff };

class BlockLaneOps : public ::testing::Test
{
protected:
    // Reads a step's value through its flat parameter index, in 0..1.
    float value (int block, int lane, int step)   { return processor->getParamValueAt (ParamIndex::stepParam (block, lane, step)); }
    void set (int block, int lane, int step, float v)   { processor->setParamValueAt (ParamIndex::stepParam (block, lane, step), v); }

    // Size 1 to 8 is stored as (size - 1) / 7, e.g. size 4 is 3/7.
    void setSize (int block, int size)
    {
        processor->setParamValueAt (ParamIndex::blockBase (block) + ParamIndex::seqSize, (float) (size - 1) / 7.0f);
    }

    /** A different value in every step of every lane of every block. */
    static float marker (int block, int lane, int step)
    {
        // With up to 8 steps and seven lanes, each (block, lane, step) gets its own value, e.g.
        // block 1, lane 2, step 3 gives (56 + 16 + 3 + 1) / 200 = 0.38.
        return (float) (block * 56 + lane * 8 + step + 1) / 200.0f;
    }

    void fillWithMarkers()
    {
        for (int b = 0; b < ParamIndex::numBlocksWithParams; ++b)
            for (int lane = 0; lane < ParamIndex::numLanes; ++lane)
                for (int s = 0; s < numSteps; ++s)
                    set (b, lane, s, marker (b, lane, s));
    }

    // Includes the unused steps past the block's size.
    std::vector<float> lane (int block, int parameterLane)
    {
        std::vector<float> v;
        for (int s = 0; s < numSteps; ++s)
            v.push_back (value (block, parameterLane, s));
        return v;
    }

    std::unique_ptr<DararAudioProcessor> processor { std::make_unique<DararAudioProcessor>() };
};
} // namespace

TEST_F (BlockLaneOps, RotationMovesTheUsedStepsOfAllSevenLanesAndNothingElse)
{
    // `fromStep[s]` is the step whose marker should end up at step s. Direction 1 moves the steps
    // right and wraps the last to the front; direction 0 moves them left. Size 1 leaves everything
    // in place.
    const struct { int block, size, direction; std::vector<int> fromStep; } cases[] = {
        { 0, 4, 1, { 3, 0, 1, 2 } },
        { 0, 4, 0, { 1, 2, 3, 0 } },
        { 1, 8, 1, { 7, 0, 1, 2, 3, 4, 5, 6 } },
        { 2, 8, 0, { 1, 2, 3, 4, 5, 6, 7, 0 } },
        { 1, 2, 1, { 1, 0 } },
        { 2, 1, 1, { 0 } },
        { 2, 1, 0, { 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("block " + juce::String (c.block + 1) + ", size " + juce::String (c.size)
                      + ", direction " + juce::String (c.direction));
        fillWithMarkers();
        setSize (c.block, c.size);

        // Block numbers passed to the processor's lane operations count from 1.
        processor->shiftSeqBlockSteps (c.block + 1, c.direction);

        for (int b = 0; b < ParamIndex::numBlocksWithParams; ++b)
            for (int l = 0; l < ParamIndex::numLanes; ++l)
                for (int s = 0; s < numSteps; ++s)
                {
                    // Only the used steps of the target block change, in every lane. Other blocks
                    // and steps past the size must keep their markers.
                    const bool moved = b == c.block && s < c.size;
                    const int from = moved ? c.fromStep[(size_t) s] : s;
                    EXPECT_FLOAT_EQ (value (b, l, s), marker (b, l, from)) << "block " << b << " lane " << l << " step " << s;
                }

        setSize (c.block, 4);
    }
}

TEST_F (BlockLaneOps, RandomOnTheOnOffColumnGivesOnlyOnOrOff)
{
    // Size 6: steps 0 to 5 are randomised, and steps 6 and up must stay at 0.5.
    setSize (0, 6);
    std::vector<float> seen;

    // 40 rounds of six steps give 240 draws, so both on and off are expected to turn up.
    for (int round = 0; round < 40; ++round)
    {
        for (int s = 0; s < numSteps; ++s)
            set (0, ParamIndex::onoff, s, 0.5f);

        // Block 1, the on/off lane. The last argument is 0 here and in the other random tests, and
        // 1 in the reset test.
        processor->rndRstSeqBlockLane (1, opOnOff, 0);

        for (int s = 0; s < numSteps; ++s)
        {
            const auto v = value (0, ParamIndex::onoff, s);

            if (s < 6)
            {
                EXPECT_TRUE (v == 0.0f || v == 1.0f) << v;
                seen.push_back (v);
            }
            else
            {
                EXPECT_EQ (v, 0.5f);
            }
        }
    }

    EXPECT_NE (std::count (seen.begin(), seen.end(), 0.0f), 0);
    EXPECT_NE (std::count (seen.begin(), seen.end(), 1.0f), 0);
}

TEST_F (BlockLaneOps, RandomRangesSetTheSpreadAroundTheCurrentValue)
{
    // In these cases the allowed distance from 0.5 is the square of the range, e.g. a range of 0.2
    // allows 0.04. A range of 0 must leave the value unchanged.
    const struct { int opLane, parameterLane, rangeIndex; float range; float maxDistance; } cases[] = {
        { opVelo, ParamIndex::velo, ParamIndex::rndRangeVelo, 0.0f, 0.0f },   // no spread: unchanged
        { opGate, ParamIndex::gate, ParamIndex::rndRangeGate, 0.0f, 0.0f },
        { opProb, ParamIndex::prob, ParamIndex::rndRangeProb, 0.5f, 0.25f },
        { opAux, ParamIndex::aux, ParamIndex::rndRangeAux, 0.2f, 0.04f },
        { opPitch, ParamIndex::pitch, ParamIndex::rndRangePitch, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("lane " + juce::String (c.opLane) + ", range " + juce::String (c.range));
        processor->setParamValueAt (c.rangeIndex, c.range);

        for (int round = 0; round < 20; ++round)
        {
            for (int s = 0; s < numSteps; ++s)
                set (0, c.parameterLane, s, 0.5f);

            processor->rndRstSeqBlockLane (1, c.opLane, 0);

            for (int s = 0; s < 4; ++s)
                EXPECT_LE (std::abs (value (0, c.parameterLane, s) - 0.5f), c.maxDistance + 1.0e-6f) << s;
        }

        // Sets the range back to 1.0, so later cases start from a full range.
        processor->setParamValueAt (c.rangeIndex, 1.0f);
    }
}

TEST_F (BlockLaneOps, FullRangeAndTheOctaveColumnDrawIndependentUniformValues)
{
    // The octave column spreads over its whole range whatever the ranges say.
    for (int index : { ParamIndex::rndRangePitch, ParamIndex::rndRangeVelo, ParamIndex::rndRangeGate,
                       ParamIndex::rndRangeProb, ParamIndex::rndRangeAux })
        processor->setParamValueAt (index, 0.0f);

    // Only velocity gets the full range; the octave lane is expected to spread fully even though
    // its ranges are zero.
    processor->setParamValueAt (ParamIndex::rndRangeVelo, 1.0f);
    setSize (0, 8);

    for (const auto& [opLane, parameterLane] : { std::pair { opVelo, (int) ParamIndex::velo },
                                                 std::pair { opOct, (int) ParamIndex::oct } })
    {
        SCOPED_TRACE (opLane);
        // Starting at the opposite ends makes the first round set both extremes.
        float lowest = 1.0f, highest = 0.0f;

        for (int round = 0; round < 60; ++round)
        {
            for (int s = 0; s < numSteps; ++s)
                set (0, parameterLane, s, 0.5f);

            processor->rndRstSeqBlockLane (1, opLane, 0);
            auto values = lane (0, parameterLane);

            // Independent draws: the eight steps do not share one value.
            std::sort (values.begin(), values.end());
            // After sorting, equal front and back values would mean all eight steps got the same
            // draw.
            EXPECT_NE (values.front(), values.back());
            lowest = std::min (lowest, values.front());
            highest = std::max (highest, values.back());
        }

        // Over 60 rounds, both ends of 0..1 must be reached within 0.1.
        EXPECT_LT (lowest, 0.1f);
        EXPECT_GT (highest, 0.9f);
    }
}

TEST_F (BlockLaneOps, ResetRestoresTheDefaultsOfTheUsedStepsOnly)
{
    // Each lane's default value, in 0..1.
    const struct { int opLane, parameterLane; float defaultValue; } cases[] = {
        { opPitch, ParamIndex::pitch, 0.0f }, { opOnOff, ParamIndex::onoff, 1.0f }, { opOct, ParamIndex::oct, 0.5f },
        { opVelo, ParamIndex::velo, 0.8f }, { opGate, ParamIndex::gate, 0.5f }, { opProb, ParamIndex::prob, 1.0f },
        { opAux, ParamIndex::aux, 0.0f },
    };

    // Block 3 (index 2) uses three steps, so only steps 0 to 2 may be reset.
    setSize (2, 3);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.opLane);
        fillWithMarkers();
        // Block 3 counted from 1, with the last argument 1 selecting reset.
        processor->rndRstSeqBlockLane (3, c.opLane, 1);

        for (int s = 0; s < numSteps; ++s)
            EXPECT_FLOAT_EQ (value (2, c.parameterLane, s), s < 3 ? c.defaultValue : marker (2, c.parameterLane, s)) << s;

        // Another lane of the block and the same lane of another block keep their values.
        const int otherLane = c.parameterLane == ParamIndex::pitch ? ParamIndex::aux : ParamIndex::pitch;
        EXPECT_FLOAT_EQ (value (2, otherLane, 0), marker (2, otherLane, 0));
        EXPECT_FLOAT_EQ (value (1, c.parameterLane, 0), marker (1, c.parameterLane, 0));
    }
}
