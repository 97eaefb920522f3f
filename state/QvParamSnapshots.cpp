// Snapshot write-through, recall and copy/paste of QvParamBase, and its undo
// and redo. The trees and their lock-free mirror live in SnapshotTrees.

#include "plugin/QvParamBase.h"

#include "engine/ParamIndex.h"

namespace
{
    /** Pitch and octave are stored normalised; the other lanes are 0..1 already. */
    float normaliseStepValue (int lane, float realValue) noexcept
    {
        switch (lane)
        {
            case ParamIndex::pitch: return realValue * 0.0909090909f;
            case ParamIndex::oct:   return realValue * 0.25f;
            default:                return realValue;
        }
    }

    constexpr float chainStepUnit = (float) SnapshotTrees::chainStepUnit;

    int selectedSnapshotFor (float normalisedSelector) noexcept
    {
        return juce::jlimit (0, SnapshotTrees::numSnapshots - 1, (int) (normalisedSelector * 7.99f));
    }

    /** Non-zero while this thread puts an undo step's values in place: the
        snapshots get their own values from the step, so parameter changes
        neither write through nor recall. Other threads (host automation)
        keep both. */
    thread_local int patternStepDepth = 0;
}

//==============================================================================
void QvParamBase::buildDefaultSeqBlockSnapshots()   { snapshotTrees.buildDefaultSeqBlockTree(); }
void QvParamBase::buildDefaultChainSnapshots()      { snapshotTrees.buildDefaultChainTree(); }

int QvParamBase::getSelectedSeqBlockSnapshot (int block) const
{
    return selectedSnapshotFor (getParamValueAt (ParamIndex::blockBase (block) + ParamIndex::seqSnapshot));
}

int QvParamBase::getSelectedChainSnapshot() const
{
    return selectedSnapshotFor (getParamValueAt (ParamIndex::chainerSnapshot));
}

float QvParamBase::getParamRealValueAt (int index) const
{
    if (auto* p = getParameterAt (index))
        return p->convertFrom0to1 (p->getValue());

    return 0.0f;
}

//==============================================================================
void QvParamBase::routeToSnapshots (int index, float x)
{
    if (patternStepDepth > 0)
        return;

    if (isOutdatedEcho (index))
    {
        // A value from the snapshot selected before: the selected snapshot
        // keeps its own, and the parameter (and so the engine and, through the
        // report, the host) goes back to it.
        if (const int block = ParamIndex::blockOf (index); block >= 0)
        {
            const int stepOffset = index - ParamIndex::blockBase (block) - ParamIndex::firstStep;
            recallParamValue (index, snapshotTrees.readStep (block, getSelectedSeqBlockSnapshot (block),
                                                             stepOffset / ParamIndex::numStepsPerBlock,
                                                             stepOffset % ParamIndex::numStepsPerBlock));
        }
        else
        {
            recallParamValue (index, snapshotTrees.readChainStep (getSelectedChainSnapshot(),
                                                                  index - ParamIndex::chainerFirstStep));
        }

        return;
    }

    if (const int block = ParamIndex::blockOf (index); block >= 0)
    {
        const int offset = index - ParamIndex::blockBase (block);

        if (offset == ParamIndex::seqSnapshot)
        {
            recallSeqBlockSnapshot (block);
        }
        else if (offset >= ParamIndex::firstStep)
        {
            const int stepOffset = offset - ParamIndex::firstStep;
            storeStepToSnapshot (block, stepOffset / ParamIndex::numStepsPerBlock,
                                 stepOffset % ParamIndex::numStepsPerBlock, x);
        }
    }
    else if (index == ParamIndex::chainerSnapshot)
    {
        recallChainSnapshot();
    }
    else if (index >= ParamIndex::chainerFirstStep && index < ParamIndex::chainerFirstStep + ParamIndex::numChainSteps)
    {
        storeChainStepToSnapshot (index - ParamIndex::chainerFirstStep, x);
    }
}

void QvParamBase::storeStepToSnapshot (int block, int lane, int step, float realValue)
{
    if (! isSnapshotSyncReady() || ! juce::isPositiveAndBelow (block, SnapshotTrees::numBlocks))
        return;

    snapshotTrees.storeStep (block, getSelectedSeqBlockSnapshot (block), lane, step,
                             normaliseStepValue (lane, realValue));
}

void QvParamBase::recallParamValue (int index, float normalisedValue)
{
    const auto before = getParamValueAt (index);
    setParamValueAt (index, normalisedValue);

    // A change has reached the engine through the dispatch already; an
    // unchanged parameter raised nothing, yet the engine may have switched
    // to a snapshot that does not hold this value.
    if (getParamValueAt (index) == before)
        sendStepValueToEngine (index, getParamRealValueAt (index));
}

void QvParamBase::recallSeqBlockSnapshot (int block)
{
    if (! isSnapshotSyncReady() || ! juce::isPositiveAndBelow (block, SnapshotTrees::numBlocks))
        return;

    const int n = getSelectedSeqBlockSnapshot (block);
    recallCount[(size_t) block].fetch_add (1, std::memory_order_relaxed);

    for (int s = 0; s < SnapshotTrees::numSteps; ++s)
    {
        for (int lane = 0; lane < SnapshotTrees::numLanes; ++lane)
        {
            const int index = ParamIndex::stepParam (block, lane, s);
            recallParamValue (index, snapshotTrees.readStep (block, n, lane, s));
        }
    }
}

void QvParamBase::storeChainStepToSnapshot (int position, float realValue)
{
    // Unlike the block steps, chain steps are written through also while a
    // state is being restored and while the parameters are created.
    snapshotTrees.storeChainStep (getSelectedChainSnapshot(), position, realValue * chainStepUnit);
}

void QvParamBase::recallChainSnapshot()
{
    if (! isSnapshotSyncReady())
        return;

    const int n = getSelectedChainSnapshot();
    recallCount[SnapshotTrees::numBlocks].fetch_add (1, std::memory_order_relaxed);

    for (int k = 0; k < SnapshotTrees::numChainPositions; ++k)
    {
        const int index = ParamIndex::chainerFirstStep + k;
        recallParamValue (index, snapshotTrees.readChainStep (n, k));
    }
}

void QvParamBase::sendAllStepValuesToEngine()
{
    for (int block = 0; block < SnapshotTrees::numBlocks; ++block)
        for (int lane = 0; lane < SnapshotTrees::numLanes; ++lane)
            for (int s = 0; s < SnapshotTrees::numSteps; ++s)
                sendStepValueToEngine (ParamIndex::stepParam (block, lane, s),
                                       getParamRealValueAt (ParamIndex::stepParam (block, lane, s)));

    for (int k = 0; k < ParamIndex::numChainSteps; ++k)
        sendStepValueToEngine (ParamIndex::chainerFirstStep + k,
                               getParamRealValueAt (ParamIndex::chainerFirstStep + k));
}

//==============================================================================
void QvParamBase::pasteSeqBlockSnapshots()
{
    constexpr int all = SnapshotTrees::numSnapshots + 1;

    const auto isBlock = [] (int b) { return b >= 1 && b <= SnapshotTrees::numBlocks; };
    const auto isSnapshot = [] (int n) { return n >= 1 && n <= all; };

    // Anything outside the editor's choices counts as nothing chosen.
    if (! isBlock (copyFromBlock) || ! isBlock (pasteToBlock) || ! isSnapshot (copyFromSnap) || ! isSnapshot (pasteToSnap))
        return;

    const bool oneToOne = copyFromSnap != all && pasteToSnap != all;

    if (copyFromSnap == all)
    {
        for (int n = 1; n <= SnapshotTrees::numSnapshots; ++n)
            snapshotTrees.copySeqBlockSnapshot (copyFromBlock, n, pasteToBlock, n);
    }
    else if (pasteToSnap == all)
    {
        for (int n = 1; n <= SnapshotTrees::numSnapshots; ++n)
            snapshotTrees.copySeqBlockSnapshot (copyFromBlock, copyFromSnap, pasteToBlock, n);
    }
    else
    {
        snapshotTrees.copySeqBlockSnapshot (copyFromBlock, copyFromSnap, pasteToBlock, pasteToSnap);
    }

    recallSeqBlockSnapshot (pasteToBlock - 1);

    if (oneToOne)
        copyFromBlock = copyFromSnap = pasteToBlock = pasteToSnap = 0;

    undoableChangeMade();
}

void QvParamBase::pasteChainSnapshots()
{
    constexpr int all = SnapshotTrees::numSnapshots + 1;

    if (chainCopyFrom < 1 || chainCopyFrom > SnapshotTrees::numSnapshots || chainPasteTo < 1 || chainPasteTo > all)
        return;

    if (chainPasteTo == all)
    {
        for (int n = 1; n <= SnapshotTrees::numSnapshots; ++n)
            if (n != chainCopyFrom)
                snapshotTrees.copyChainSnapshot (chainCopyFrom, n);
    }
    else
    {
        snapshotTrees.copyChainSnapshot (chainCopyFrom, chainPasteTo);
    }

    recallChainSnapshot();
    chainCopyFrom = chainPasteTo = 0;
    undoableChangeMade();
}

//==============================================================================
void QvParamBase::beginUndoTransaction()    { history.closeStep(); }
bool QvParamBase::undo()                    { return history.undo(); }
bool QvParamBase::redo()                    { return history.redo(); }

void QvParamBase::capturePattern (PatternHistory::Pattern& pattern) const
{
    for (int i = 0; i < ParamIndex::numParams; ++i)
        pattern.values[(size_t) i] = getParamValueAt (i);

    for (int b = 0; b < SnapshotTrees::numBlocks; ++b)
        for (int n = 0; n < SnapshotTrees::numSnapshots; ++n)
            for (int lane = 0; lane < SnapshotTrees::numLanes; ++lane)
                for (int s = 0; s < SnapshotTrees::numSteps; ++s)
                    pattern.values[(size_t) PatternHistory::stepSlot (b, n, lane, s)] = snapshotTrees.readStep (b, n, lane, s);

    for (int n = 0; n < SnapshotTrees::numSnapshots; ++n)
        for (int k = 0; k < SnapshotTrees::numChainPositions; ++k)
            pattern.values[(size_t) PatternHistory::chainSlot (n, k)] = snapshotTrees.readChainStep (n, k);

    pattern.seed = getPatternSeed();
}

void QvParamBase::applyPatternStep (const PatternHistory::Step& step, bool undo)
{
    ++patternStepDepth;

    // The snapshots first, each value where it was taken from.
    for (const auto& c : step.changes)
    {
        const auto value = undo ? c.before : c.after;

        if (c.slot >= PatternHistory::firstChainSlot)
        {
            const auto at = PatternHistory::chainPlaceOf (c.slot);
            snapshotTrees.storeChainStep (at.snapshot, at.position, value);
        }
        else if (c.slot >= PatternHistory::firstStepSlot)
        {
            const auto at = PatternHistory::stepPlaceOf (c.slot);
            snapshotTrees.storeStep (at.block, at.snapshot, at.lane, at.step, value);
        }
    }

    // Then the parameters: the selectors, so that the engine switches
    // snapshots before it takes the step values, then the rest in table order.
    for (const bool selectors : { true, false })
        for (const auto& c : step.changes)
            if (c.slot < ParamIndex::numParams && ParamIndex::isSnapshotSelector (c.slot) == selectors)
                setParamValueAt (c.slot, undo ? c.before : c.after);

    // Like a recall, for a host's late echo of a value reported before.
    for (auto& count : recallCount)
        count.fetch_add (1, std::memory_order_relaxed);

    // A step parameter that kept its value raised no change, but the engine
    // may have switched to another snapshot meanwhile.
    sendAllStepValuesToEngine();

    if (step.seedChanged)
        setPatternSeed (undo ? step.seedBefore : step.seedAfter);

    --patternStepDepth;
}
