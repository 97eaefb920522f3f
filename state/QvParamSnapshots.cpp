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
}

//==============================================================================
void QvParamBase::flushParameterHistory()
{
    // The value-tree state copies parameter values into its tree (and so
    // into the undo history) on its own timer, which slows down to 500 ms
    // when idle; copying the state makes it record every pending change now.
    if (valueTreeState != nullptr)
        valueTreeState->copyState();
}

void QvParamBase::beginUndoTransaction()
{
    flushParameterHistory();
    undoManager.beginNewTransaction();
}

bool QvParamBase::undo()
{
    flushParameterHistory();
    return undoManager.canUndo() && undoManager.undo();
}

bool QvParamBase::redo()
{
    flushParameterHistory();
    return undoManager.canRedo() && undoManager.redo();
}
