/*
 * Models the plug-in's editing state for tests: one library float parameter per index built from
 * ParamLayoutTable, a live Pattern of normalised values with block and chain snapshot arrays, and
 * a baseline for the undo history. Every edit goes through set. set updates the parameter and
 * mirrors it into live.params. When the converted real value changes, set writes into the selected
 * snapshot, or recalls a snapshot when a selector changed. closeStep turns the difference between
 * baseline and live into a history step. undo and redo close the pending step first, then put back
 * a whole pattern through setExactly, which skips change detection and write-through.
 */
#include "PatternOracle.h"

#include "plugin/ParamLayoutTable.h"

#include <cstring>

namespace
{
    // Each block spans 59 indices starting at block * 59: offset 1 holds the used-steps count,
    // offset 2 the snapshot selector, and offsets 3..58 hold 7 lanes x 8 steps (56 values).
    constexpr int blockStride = 59;
    // storedForm scales a heard pitch value by pitchUnit and an octave value by octUnit, and chain
    // steps are stored as heard * chainUnit; for example an octave value of 2 is stored as 0.5.
    constexpr float pitchUnit = 0.0909090909f, octUnit = 0.25f, chainUnit = 0.14285714285f;
    // changeSeed turns any seed outside 1..largestSeed, zero and negatives included, into 0.
    constexpr std::int64_t largestSeed = 2147483647;

    // Lanes of the pattern: pitch 0, onoff 1, oct 2, velo 3, gate 4, prob 5, aux 6.
    constexpr int pitchLane = 0, onoffLane = 1, octLane = 2;
    // The random/reset operations' lane numbers, as pattern lanes, and their range parameters.
    constexpr int laneOfOperation[] { 0, 2, 3, 4, 5, 6, 1 };
    // Indexed by operation lane number; the entry is the parameter whose normalised value narrows
    // the random spread, and -1 (oct and onoff) leaves the spread at the full 1.0.
    constexpr int rangeOfOperation[] { 184, -1, 185, 186, 187, 188, -1 };

    // Only the pitch and octave lanes are scaled; every other lane stores the heard value
    // unchanged.
    float storedForm (int lane, float real)
    {
        if (lane == pitchLane)  return real * pitchUnit;
        if (lane == octLane)    return real * octUnit;
        return real;
    }

    // The library keeps a parameter's plain set and get to its base class.
    juce::AudioProcessorParameter& base (juce::AudioParameterFloat& p)              { return p; }
    const juce::AudioProcessorParameter& base (const juce::AudioParameterFloat& p)  { return p; }

    // Compares bit patterns, so 0.0 and -0.0 count as different and a NaN matches itself; this
    // agrees with the memcmp in operator==, so closeStep's counts and putPattern's skips see the
    // same differences.
    bool sameBits (float a, float b)
    {
        return std::memcmp (&a, &b, sizeof a) == 0;
    }

    // Splits a parameter index into block, lane and step, and returns -1 for indices past the
    // three blocks or at offsets 0..2 of a block (lane and step are then left as they were).
    // Example: 70 % 59 = 11, offset 8, so lane 1, step 0, block 1, which matches stepParam (1, 1,
    // 0).
    int blockOfStep (int index, int& lane, int& step)
    {
        if (index < 0 || index >= 3 * blockStride)
            return -1;

        const int offset = index % blockStride - 3;

        if (offset < 0)
            return -1;

        lane = offset / 8;
        step = offset % 8;
        return index / blockStride;
    }
}

// Writes each lane's default into every step of every snapshot of every block; params and chain
// are not touched.
void PatternOracle::fillDefaultSteps (Pattern& pattern)
{
    const float laneDefaults[numLanes] { 0.0f, 1.0f, 0.5f, 0.8f, 0.5f, 1.0f, 0.0f };

    for (auto& block : pattern.steps)
        for (auto& snapshot : block)
            for (int lane = 0; lane < numLanes; ++lane)
                for (auto& step : snapshot[lane])
                    step = laneDefaults[lane];
}

// Bytewise comparison of the float arrays, so a NaN equals itself and 0.0 differs from -0.0; the
// seed is compared by value.
bool PatternOracle::Pattern::operator== (const Pattern& o) const
{
    return std::memcmp (params.data(), o.params.data(), sizeof (float) * params.size()) == 0
        && std::memcmp (steps, o.steps, sizeof steps) == 0
        && std::memcmp (chain, o.chain, sizeof chain) == 0
        && seed == o.seed;
}

//==============================================================================
PatternOracle::PatternOracle (juce::int64 randomSeed)
    : random (randomSeed)
{
    const ParamLayoutTable table;

    for (int i = 0; i < numParams; ++i)
    {
        const auto r = table.getRange (i);
        parameters.push_back (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { table.getIdentifier (i), 1 }, table.getIdentifier (i),
            juce::NormalisableRange<float> (r.start, r.end, r.interval), table.getDefault (i)));

        auto& p = *parameters.back();
        // Passing the default through setValue once leaves it in the same snapped form that later
        // calls to set produce, so live.params starts in that form.
        base (p).setValue (base (p).getValue());
        live.params[(size_t) i] = base (p).getValue();
        // lastReported starts at the real default, so a later set that converts back to the same
        // real value reports no change.
        lastReported[(size_t) i] = p.convertFrom0to1 (base (p).getValue());
    }

    fillDefaultSteps (live);

    // The chain tree holds 0..7, 0..7; the chain-step defaults are then
    // written through into chain snapshot 1.
    for (int n = 0; n < numSnapshots; ++n)
        for (int k = 0; k < numChainSteps; ++k)
            live.chain[n][k] = (float) ((double) (k % 8) * 0.14285714285);

    // Index 0 is the chain snapshot called snapshot 1; only it receives the chain-step parameters'
    // real defaults.
    for (int k = 0; k < numChainSteps; ++k)
        live.chain[0][k] = realOf (firstChainParam + k) * chainUnit;

    // baseline equals live, so a closeStep right after construction records nothing.
    baseline = live;
}

float PatternOracle::realOf (int index) const
{
    const auto& p = *parameters[(size_t) index];
    return p.convertFrom0to1 (base (p).getValue());
}

int PatternOracle::selectedSnapshot (int block) const
{
    // Truncates normalised * 7.99 and clamps to 0..7; for example 0.5 gives 3.995, so 3, and 1.0
    // gives 7.99, so 7.
    return juce::jlimit (0, 7, (int) (live.params[(size_t) selectorParam (block)] * 7.99f));
}

int PatternOracle::selectedChainSnapshot() const
{
    return juce::jlimit (0, 7, (int) (live.params[(size_t) chainSelectorParam] * 7.99f));
}

int PatternOracle::usedSteps (int block) const
{
    // Reads the block's offset-1 parameter as normalised * 8 + 1, clamped to 1..8; for example 0.5
    // gives 5, 0 gives 1, and 1.0 gives 9, clamped to 8.
    return juce::jlimit (1, 8, (int) (live.params[(size_t) (block * blockStride + 1)] * 8.0f + 1.0f));
}

//==============================================================================
bool PatternOracle::set (int index, float normalised, bool sync)
{
    auto& p = *parameters[(size_t) index];
    const auto before = p.get();
    base (p).setValue (normalised);
    // live.params mirrors what getValue reports even when no change is reported below.
    live.params[(size_t) index] = base (p).getValue();

    // Listeners hear of a change of the real value, as the real value the
    // normalised one converts back to.
    const auto heard = p.convertFrom0to1 (base (p).getValue());

    // A change counts only if the parameter's real value moved and also differs from what
    // listeners last heard; otherwise nothing is written through and false is returned.
    if (p.get() == before || heard == lastReported[(size_t) index])
        return false;

    lastReported[(size_t) index] = heard;

    int lane = 0, step = 0;

    if (const int block = blockOfStep (index, lane, step); block >= 0)
    {
        // With sync off, as during restore, a step change updates only the parameter and leaves
        // the snapshot arrays alone.
        if (sync)
            live.steps[block][selectedSnapshot (block)][lane][step] = storedForm (lane, heard);
    }
    else if (index < 3 * blockStride && index % blockStride == 2)
    {
        recallBlock (index / blockStride, sync);
    }
    else if (index == chainSelectorParam)
    {
        recallChain (sync);
    }
    else if (index >= firstChainParam && index < firstChainParam + numChainSteps)
    {
        // Chain steps are written through even while a state is restored.
        live.chain[selectedChainSnapshot()][index - firstChainParam] = heard * chainUnit;
    }

    return true;
}

// Each stored step value is passed to set as a normalised value, and set writes the converted
// value back into the now-selected snapshot; with sync off nothing is recalled.
void PatternOracle::recallBlock (int block, bool sync)
{
    if (! sync)
        return;

    const int n = selectedSnapshot (block);

    for (int s = 0; s < numSteps; ++s)
        for (int lane = 0; lane < numLanes; ++lane)
            set (stepParam (block, lane, s), live.steps[block][n][lane][s], sync);
}

// Loads the selected chain snapshot into the 16 chain-step parameters through set.
void PatternOracle::recallChain (bool sync)
{
    if (! sync)
        return;

    const int n = selectedChainSnapshot();

    for (int k = 0; k < numChainSteps; ++k)
        set (firstChainParam + k, live.chain[n][k], sync);
}

void PatternOracle::setParameter (int index, float normalised)
{
    set (index, normalised, true);
}

//==============================================================================
void PatternOracle::pasteBlockSnapshots()
{
    // Selections are 1-based: blocks 1..3 and snapshots 1..9, where 9 stands for all eight
    // snapshots; 0 means nothing chosen, so the paste does nothing.
    auto isBlock = [] (int b) { return b >= 1 && b <= 3; };
    auto isSnapshot = [] (int n) { return n >= 1 && n <= 9; };

    if (! isBlock (copyFromBlock) || ! isBlock (pasteToBlock) || ! isSnapshot (copyFromSnap) || ! isSnapshot (pasteToSnap))
        return;

    auto copy = [this] (int fromBlock, int fromSnap, int toBlock, int toSnap)
    {
        for (int lane = 0; lane < numLanes; ++lane)
            for (int s = 0; s < numSteps; ++s)
                live.steps[toBlock - 1][toSnap - 1][lane][s] = live.steps[fromBlock - 1][fromSnap - 1][lane][s];
    };

    const bool oneToOne = copyFromSnap != 9 && pasteToSnap != 9;

    // A source of 9 copies each snapshot n to snapshot n; a target of 9 copies one source snapshot
    // into all eight; otherwise exactly one snapshot is copied.
    if (copyFromSnap == 9)
        for (int n = 1; n <= 8; ++n)
            copy (copyFromBlock, n, pasteToBlock, n);
    else if (pasteToSnap == 9)
        for (int n = 1; n <= 8; ++n)
            copy (copyFromBlock, copyFromSnap, pasteToBlock, n);
    else
        copy (copyFromBlock, copyFromSnap, pasteToBlock, pasteToSnap);

    // The target block's step parameters are reloaded from its selected snapshot, which may just
    // have been overwritten.
    recallBlock (pasteToBlock - 1, true);

    // Selections are cleared only after a one-to-one paste; any paste that used 9 keeps them.
    if (oneToOne)
        copyFromBlock = copyFromSnap = pasteToBlock = pasteToSnap = 0;
}

void PatternOracle::pasteChainSnapshots()
{
    // The source must be 1..8 and the target 1..9, where 9 copies the source into every other
    // chain snapshot; the recall and the clearing of both selections follow every valid paste.
    if (chainCopyFrom < 1 || chainCopyFrom > 8 || chainPasteTo < 1 || chainPasteTo > 9)
        return;

    for (int n = 1; n <= 8; ++n)
        if (chainPasteTo == 9 ? n != chainCopyFrom : n == chainPasteTo)
            for (int k = 0; k < numChainSteps; ++k)
                live.chain[n - 1][k] = live.chain[chainCopyFrom - 1][k];

    recallChain (true);
    chainCopyFrom = chainPasteTo = 0;
}

void PatternOracle::randomOrResetLane (int blockNumber, int laneNumber, int mode)
{
    if (blockNumber < 1 || blockNumber > 3 || laneNumber < 0 || laneNumber > 6)
        return;

    // laneOfOperation maps operation numbers to pattern lanes; for example operation 1 (oct) is
    // pattern lane 2 and operation 6 (onoff) is lane 1.
    const int block = blockNumber - 1, lane = laneOfOperation[laneNumber];
    float spread = 1.0f;

    if (const int rangeIndex = rangeOfOperation[laneNumber]; rangeIndex >= 0)
    {
        const auto range = live.params[(size_t) rangeIndex];
        // A range of exactly 1 keeps the full spread; any other range is squared, so 0.5 gives
        // 0.25.
        spread = range == 1.0f ? 1.0f : range * range;
    }

    // Only the first usedSteps steps are touched. Randomising consumes one draw per step;
    // resetting consumes none.
    for (int s = 0; s < usedSteps (block); ++s)
    {
        const int index = stepParam (block, lane, s);

        if (mode == 1)
        {
            set (index, base (*parameters[(size_t) index]).getDefaultValue(), true);
            continue;
        }

        const auto u = random.nextFloat();

        // A narrowed spread moves the current value by up to plus or minus spread, clamped to
        // 0..1. At full spread onoff becomes 0 or 1 depending on whether the draw is above 0.5,
        // and every other lane takes the draw itself.
        if (spread != 1.0f)
            set (index, juce::jlimit (0.0f, 1.0f, live.params[(size_t) index] + (2.0f * u - 1.0f) * spread), true);
        else if (lane == onoffLane)
            set (index, u > 0.5f ? 1.0f : 0.0f, true);
        else
            set (index, u, true);
    }
}

void PatternOracle::randomOrResetLaneAllBlocks (int laneNumber, int mode)
{
    if (live.params[177] > 0.0f)
        return;   // only while the first block window is shown

    // Blocks are processed in order 1, 2, 3 from one shared random sequence, so the draws differ
    // between blocks.
    for (int b = 1; b <= 3; ++b)
        randomOrResetLane (b, laneNumber, mode);
}

void PatternOracle::randomOrResetChain (int mode)
{
    for (int k = 0; k < numChainSteps; ++k)
    {
        const int index = firstChainParam + k;
        // Any mode other than 1 randomises; the draws lie in [0.01, 1.01).
        set (index, mode == 1 ? base (*parameters[(size_t) index]).getDefaultValue() : random.nextFloat() + 0.01f, true);
    }
}

void PatternOracle::rotate (int blockNumber, int direction)
{
    if (blockNumber < 1 || blockNumber > 3)
        return;

    const int block = blockNumber - 1, used = usedSteps (block);

    for (int lane = 0; lane < numLanes; ++lane)
    {
        auto at = [&] (int s) { return stepParam (block, lane, s); };
        auto value = [&] (int s) { return live.params[(size_t) at (s)]; };

        if (direction == 1)
        {
            const auto last = value (used - 1);

            // Descending j reads step j - 1 before it is overwritten. With 4 used steps, [a b c d]
            // becomes [d a b c]; steps past the used count stay put.
            for (int j = used - 1; j >= 1; --j)
                set (at (j), value (j - 1), true);

            set (at (0), last, true);
        }
        else
        {
            const auto first = value (0);

            // Ascending j reads step j + 1 before it is overwritten, so [a b c d] becomes [b c d
            // a].
            for (int j = 0; j <= used - 2; ++j)
                set (at (j), value (j + 1), true);

            set (at (used - 1), first, true);
        }
    }
}

void PatternOracle::initialiseAll()
{
    // Steps and chain are reset before the parameters so that selector recalls and step
    // write-through below land on default values.
    fillDefaultSteps (live);

    for (int n = 0; n < numSnapshots; ++n)
        for (int k = 0; k < numChainSteps; ++k)
            live.chain[n][k] = (float) ((double) (k % 8) * 0.14285714285);

    // Block 1's direction and snapshot and the MIDI output settings keep their values.
    for (int i = 3; i <= 211; ++i)
        set (i, base (*parameters[(size_t) i]).getDefaultValue(), true);

    // Index 1, block 1's used-steps count, lies outside the loop's range and is reset here.
    for (const int i : { 1, 60, 119 })
        set (i, base (*parameters[(size_t) i]).getDefaultValue(), true);
}

//==============================================================================
PatternOracle::Saved PatternOracle::save() const
{
    return { live, presetName };
}

void PatternOracle::restore (const Saved& saved, bool withSeed)
{
    presetName = saved.presetName;

    // While the real value of 214 is above zero, 212 keeps its current value; 214 itself is never
    // restored.
    const bool channelLocked = realOf (214) > 0.0f;

    // The three block selectors and the chain selector are set first, and with sync off no
    // snapshot is recalled.
    for (const int i : { 2, 61, 120, 195 })
        set (i, saved.pattern.params[(size_t) i], false);

    for (int i = 0; i < numParams; ++i)
    {
        if (i == 2 || i == 61 || i == 120 || i == 195 || i == 214 || (i == 212 && channelLocked))
            continue;

        set (i, saved.pattern.params[(size_t) i], false);
    }

    // The snapshot arrays are replaced wholesale, overriding any chain write-through made during
    // the sets above. restore itself never closes a step.
    std::memcpy (live.steps, saved.pattern.steps, sizeof live.steps);
    std::memcpy (live.chain, saved.pattern.chain, sizeof live.chain);

    if (withSeed)
        live.seed = saved.pattern.seed;
}

void PatternOracle::changeSeed (juce::int64 seed)
{
    const auto effective = (std::uint32_t) (seed > 0 && seed <= largestSeed ? seed : 0);
    // Closes pending edits first so that a changed seed becomes a step of its own, counting one
    // unit; an unchanged seed adds nothing.
    closeStep();

    if (effective != live.seed)
    {
        live.seed = effective;
        closeStep();
    }
}

//==============================================================================
void PatternOracle::closeStep()
{
    if (live == baseline)
        return;

    // Units count one for a changed seed plus one for each float whose bits differ, across params,
    // steps and chain.
    int units = (live.seed != baseline.seed) ? 1 : 0;

    auto countDiffs = [&units] (const float* x, const float* y, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            if (! sameBits (x[i], y[i]))
                ++units;
    };

    countDiffs (baseline.params.data(), live.params.data(), live.params.size());
    countDiffs (&baseline.steps[0][0][0][0], &live.steps[0][0][0][0], sizeof live.steps / sizeof (float));
    countDiffs (&baseline.chain[0][0], &live.chain[0][0], sizeof live.chain / sizeof (float));

    // A new step drops the steps that could be redone; the oldest go when
    // the history holds more than 30000 changed values and over 30 steps.
    history.resize ((size_t) nextIndex);
    history.push_back ({ baseline, live, units });
    ++nextIndex;

    auto total = [this]
    {
        int sum = 0;
        for (const auto& h : history)
            sum += h.units;
        return sum;
    };

    while (nextIndex > 0 && total() > 30000 && history.size() > 30)
    {
        history.erase (history.begin());
        // nextIndex falls with each dropped step so it keeps pointing just past the newest step.
        --nextIndex;
    }

    // baseline becomes live, so the next step records only later edits.
    baseline = live;
}

// Stores the given normalised value itself rather than getValue's form, runs no change check or
// write-through, and syncs lastReported so a later set with the same real value is ignored.
void PatternOracle::setExactly (int index, float normalised)
{
    auto& p = *parameters[(size_t) index];
    base (p).setValue (normalised);
    live.params[(size_t) index] = normalised;
    lastReported[(size_t) index] = p.convertFrom0to1 (base (p).getValue());
}

// Touches only params whose bits differ, copies steps, chain and seed, and resets baseline so that
// putting the pattern back does not itself become a step.
void PatternOracle::putPattern (const Pattern& pattern)
{
    for (int i = 0; i < numParams; ++i)
        if (! sameBits (live.params[(size_t) i], pattern.params[(size_t) i]))
            setExactly (i, pattern.params[(size_t) i]);

    std::memcpy (live.steps, pattern.steps, sizeof live.steps);
    std::memcpy (live.chain, pattern.chain, sizeof live.chain);
    live.seed = pattern.seed;
    baseline = live;
}

void PatternOracle::undo()
{
    // Closing first makes pending edits a step, which this undo then reverts.
    closeStep();

    if (nextIndex > 0)
        putPattern (history[(size_t) --nextIndex].before);
}

void PatternOracle::redo()
{
    closeStep();

    // Restores the after pattern of the step at nextIndex, then moves nextIndex past it.
    if (nextIndex < (int) history.size())
        putPattern (history[(size_t) nextIndex++].after);
}
