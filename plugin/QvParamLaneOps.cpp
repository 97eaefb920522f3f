// The lane operations of the editor's random, reset and shift buttons.
#include "QvParamBase.h"

#include "engine/ParamIndex.h"

namespace
{
/** Parameter lane of each operation lane number (pitch, oct, velo, gate, prob, aux, onoff). */
constexpr int parameterLaneOf[] { ParamIndex::pitch, ParamIndex::oct, ParamIndex::velo, ParamIndex::gate,
                                  ParamIndex::prob, ParamIndex::aux, ParamIndex::onoff };

/** Random range parameter of each operation lane number, or -1 for a lane that always spans its range. */
constexpr int randomRangeOf[] { ParamIndex::rndRangePitch, -1, ParamIndex::rndRangeVelo, ParamIndex::rndRangeGate,
                                ParamIndex::rndRangeProb, ParamIndex::rndRangeAux, -1 };
} // namespace

// Maps the block's normalised size parameter to a step count by x * 8 + 1, truncated and clamped
// to 1..numStepsPerBlock: x = 0 gives 1 and x = 0.5 gives 5. Values that exceed numStepsPerBlock,
// such as 9 at x = 1, are clamped.
int QvParamBase::getUsedStepCount (int block) const
{
    const auto x = getParamValueAt (ParamIndex::blockBase (block) + ParamIndex::seqSize);
    return juce::jlimit (1, ParamIndex::numStepsPerBlock, (int) (x * 8.0f + 1.0f));
}

void QvParamBase::shiftSeqBlockSteps (int blockNumber, int direction)
{
    // blockNumber is 1-based, as the editor's buttons count blocks. Out-of-range numbers, or a
    // missing state, leave every parameter untouched.
    if (valueTreeState == nullptr || blockNumber < 1 || blockNumber > ParamIndex::numBlocksWithParams)
        return;

    const int block = blockNumber - 1;
    // Only the used steps rotate; steps beyond s keep their values.
    const int s = getUsedStepCount (block);

    // Every lane index is rotated, with stepParam taking the index directly rather than through
    // parameterLaneOf.
    for (int lane = 0; lane < ParamIndex::numLanes; ++lane)
    {
        auto at = [&] (int step) { return ParamIndex::stepParam (block, lane, step); };

        if (direction == StepShift::later)
        {
            // The last value is saved before the loop overwrites it. Example with s = 3 and values
            // a b c: later gives c a b, and the other direction gives b c a.
            const auto last = getParamValueAt (at (s - 1));

            for (int j = s - 1; j >= 1; --j)
                setParamValueAt (at (j), getParamValueAt (at (j - 1)));

            setParamValueAt (at (0), last);
        }
        else
        {
            const auto first = getParamValueAt (at (0));

            for (int j = 0; j <= s - 2; ++j)
                setParamValueAt (at (j), getParamValueAt (at (j + 1)));

            setParamValueAt (at (s - 1), first);
        }
    }
}

void QvParamBase::rndRstSeqBlockLane (int blockNumber, int laneNumber, int mode)
{
    if (valueTreeState == nullptr || blockNumber < 1 || blockNumber > ParamIndex::numBlocksWithParams
        || laneNumber < 0 || laneNumber >= ParamIndex::numLanes)
        return;

    const int block = blockNumber - 1;
    // laneNumber is the operation's lane number, which the table maps to the parameter lane.
    const int lane = parameterLaneOf[laneNumber];

    float spread = 1.0f;

    // A lane with -1 in randomRangeOf keeps spread 1, a full-range random value.
    if (const int rangeIndex = randomRangeOf[laneNumber]; rangeIndex >= 0)
    {
        const auto range = getParamValueAt (rangeIndex);
        // A range below 1 is squared, which narrows small settings. Range 0.5 gives spread 0.25,
        // so each step moves by at most ±0.25 from its current value, clamped to 0..1. Range 0
        // leaves every step as it is.
        spread = range == 1.0f ? 1.0f : range * range;
    }

    const int s = getUsedStepCount (block);

    for (int step = 0; step < s; ++step)
    {
        const int index = ParamIndex::stepParam (block, lane, step);

        if (mode == LaneOp::reset)
        {
            setParamValueAt (index, getParamDefaultAt (index));
            continue;
        }

        const auto u = random.nextFloat();
        float value;

        // Only a full-range draw takes the on/off lane to a hard 0 or 1.
        if (spread != 1.0f)
            value = juce::jlimit (0.0f, 1.0f, getParamValueAt (index) + (2.0f * u - 1.0f) * spread);
        else if (lane == ParamIndex::onoff)
            value = u > 0.5f ? 1.0f : 0.0f;
        else
            value = u;

        setParamValueAt (index, value);
    }
}

void QvParamBase::rndRstLaneAllBlocks (int laneNumber, int mode)
{
    // Does nothing while the blockWindow parameter is above 0.
    if (valueTreeState == nullptr || getParamValueAt (ParamIndex::blockWindow) > 0.0f)
        return;

    for (int blockNumber = 1; blockNumber <= ParamIndex::numBlocksWithParams; ++blockNumber)
        rndRstSeqBlockLane (blockNumber, laneNumber, mode);
}

void QvParamBase::rndRstBlockChainer (int mode)
{
    if (valueTreeState == nullptr)
        return;

    for (int k = 0; k < ParamIndex::numChainSteps; ++k)
    {
        const int index = ParamIndex::chainerFirstStep + k;
        // Reset restores each chain step's default value. Otherwise the step gets nextFloat plus
        // 0.01, which is never below 0.01.
        setParamValueAt (index, mode == LaneOp::reset ? getParamDefaultAt (index) : random.nextFloat() + 0.01f);
    }
}
