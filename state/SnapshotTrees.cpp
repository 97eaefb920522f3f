/*
 * Implements the snapshot store as two layers: fixed arrays of atomic entries that any thread may
 * write or read, and the two value trees kept behind treeLock. A store writes the entry's value,
 * then marks it with a number from nextPendingOrder and raises its group's flag; synchroniseLocked
 * takes the marked entries of the raised groups, sorts them by that number and sets the matching
 * tree properties. Building, replacing or copying a tree goes the other way: the refresh functions
 * reload the entries and the node-exists flags from the tree. Identifier arrays filled once in the
 * constructor name every property and child, so stores and reads never build strings.
 */
#include "SnapshotTrees.h"

#include "StateXml.h"

#include <algorithm>
#include <vector>

namespace
{
    // Type names given only by the default builders; a replaced tree keeps whatever type it
    // arrives with.
    const juce::Identifier seqBlockTreeType ("seqblock_snapshot_main");
    const juce::Identifier chainTreeType ("bc_snapshot_main");

    // Visits every step entry, block outermost and step innermost, which fixes the order writes
    // are collected in before the sort.
    template <typename Fn>
    void forEachStepEntry (Fn&& fn)
    {
        for (int b = 0; b < SnapshotTrees::numBlocks; ++b)
            for (int n = 0; n < SnapshotTrees::numSnapshots; ++n)
                for (int lane = 0; lane < SnapshotTrees::numLanes; ++lane)
                    for (int s = 0; s < SnapshotTrees::numSteps; ++s)
                        fn (b, n, lane, s);
    }

    // Shared bounds check, so an index out of range from automation is ignored instead of indexing
    // past the arrays.
    bool isStepEntry (int block, int snapshot, int lane, int step) noexcept
    {
        return juce::isPositiveAndBelow (block, SnapshotTrees::numBlocks)
            && juce::isPositiveAndBelow (snapshot, SnapshotTrees::numSnapshots)
            && juce::isPositiveAndBelow (lane, SnapshotTrees::numLanes)
            && juce::isPositiveAndBelow (step, SnapshotTrees::numSteps);
    }

    bool isChainEntry (int snapshot, int position) noexcept
    {
        return juce::isPositiveAndBelow (snapshot, SnapshotTrees::numSnapshots)
            && juce::isPositiveAndBelow (position, SnapshotTrees::numChainPositions);
    }
}

//==============================================================================
double SnapshotTrees::getDefaultLaneValue (int lane) noexcept
{
    // Lane numbers follow the order of getLaneStems; any other lane, negative ones included, falls
    // to 0.
    switch (lane)
    {
        case 1:  return 1.0;                  // onoff
        case 2:  return 0.5;                  // oct 2 of 0..4
        case 3:  return (double) 0.8f;        // velo, the float default widened
        case 4:  return 0.5;                  // gate
        case 5:  return 1.0;                  // prob
        default: return 0.0;                  // pitch, aux
    }
}

const juce::StringArray& SnapshotTrees::getLaneStems()
{
    static const juce::StringArray stems { "pitch_step", "onoff_step", "oct_step", "velo_step",
                                           "gate_step", "prob_step", "aux_step" };
    return stems;
}

SnapshotTrees::SnapshotTrees()
{
    // Names are 1-based while array indices are 0-based; e.g. stepIds[3][0] is "velo_step1".
    for (int b = 0; b < numBlocks; ++b)
        blockIds[b] = "SeqBlock" + juce::String (b + 1);

    for (int n = 0; n < numSnapshots; ++n)
        snapshotIds[n] = "snapshot" + juce::String (n + 1);

    for (int lane = 0; lane < numLanes; ++lane)
        for (int s = 0; s < numSteps; ++s)
            stepIds[lane][s] = getLaneStems()[lane] + juce::String (s + 1);

    for (int k = 0; k < numChainPositions; ++k)
        gridIds[k] = "grid" + juce::String (k + 1);
}

// Linear search over the 16 names; "grid0", "grid17" or any other identifier gives -1.
int SnapshotTrees::getChainPositionOfName (const juce::Identifier& name) const noexcept
{
    for (int k = 0; k < numChainPositions; ++k)
        if (gridIds[k] == name)
            return k;

    return -1;
}

//==============================================================================
void SnapshotTrees::markPending (Entry& entry, std::atomic<bool>& groupPending) noexcept
{
    // The order of the first write since the last synchronisation decides
    // where a property that the tree does not have yet is appended.
    //
    // The test is a read-modify-write with release semantics even when the
    // entry is pending already: synchronise() takes the mark with an
    // exchange, so either it reads this write's mark (and then sees the value
    // stored before it) or it came first and this write marks anew. A plain
    // load would let synchronise() clear the mark and still read the older
    // value on weakly ordered processors, losing the write-through.
    std::uint32_t expected = 0;

    if (entry.pendingOrder.fetch_or (0, std::memory_order_acq_rel) == 0)
    {
        // One counter serves both groups, so step and chain entries sort into a single sequence
        // when synchronised.
        auto order = nextPendingOrder.fetch_add (1);

        if (order == 0)   // wrapped around; 0 means "not pending"
            order = nextPendingOrder.fetch_add (1);

        // Assigns the order only if no other thread marked the entry since the test; a racer that
        // loses leaves its number unused.
        entry.pendingOrder.compare_exchange_strong (expected, order);
    }

    // Raised after the entry is marked; synchronise() only walks a group whose flag it finds set.
    groupPending.store (true);
}

void SnapshotTrees::storeStep (int block, int snapshot, int lane, int step, float value) noexcept
{
    // A missing snapshot node skips the write entirely, so the mirror keeps the tree's value and
    // no order number is used.
    if (! isStepEntry (block, snapshot, lane, step) || ! stepNodeExists[block][snapshot].get())
        return;

    auto& entry = steps[block][snapshot][lane][step];
    // The value is stored before the mark, so a synchronisation that takes the mark reads this
    // value.
    entry.value = value;
    markPending (entry, stepsPending);
}

float SnapshotTrees::readStep (int block, int snapshot, int lane, int step) const noexcept
{
    // Out-of-range indices read 0, as a property missing from the tree does.
    return isStepEntry (block, snapshot, lane, step) ? steps[block][snapshot][lane][step].value.get() : 0.0f;
}

void SnapshotTrees::storeChainStep (int snapshot, int position, float value) noexcept
{
    if (! isChainEntry (snapshot, position) || ! chainNodeExists[snapshot].get())
        return;

    auto& entry = chain[snapshot][position];
    entry.value = value;
    markPending (entry, chainPending);
}

float SnapshotTrees::readChainStep (int snapshot, int position) const noexcept
{
    return isChainEntry (snapshot, position) ? chain[snapshot][position].value.get() : 0.0f;
}

//==============================================================================
float SnapshotTrees::readNumber (const juce::var& value) noexcept
{
    // Properties from a loaded state are text; anything that is not a
    // number reads as 0.
    return (float) (double) value;
}

// Finds nodes by name, so a loaded tree with blocks or snapshots in another order still maps to
// the right entries; a missing block gives an invalid tree whose child lookup is invalid too.
juce::ValueTree SnapshotTrees::findSnapshotNode (int block, int snapshot) const
{
    return seqBlockTree.getChildWithName (blockIds[block]).getChildWithName (snapshotIds[snapshot]);
}

void SnapshotTrees::synchronise()
{
    if (! stepsPending.load() && ! chainPending.load())
        return;   // the usual case for the message thread's 10 ms timer

    // The lock is taken only when a flag is set, so an idle timer tick never waits on a thread
    // saving the state.
    const juce::ScopedLock sl (treeLock);
    synchroniseLocked();
}

void SnapshotTrees::synchroniseLocked()
{
    // Both flags are cleared before the entries are scanned; an entry marked during the scan
    // raises its flag again, so a later synchronisation picks it up if this one misses it.
    const bool takeSteps = stepsPending.exchange (false);
    const bool takeChainSteps = chainPending.exchange (false);

    if (! takeSteps && ! takeChainSteps)
        return;

    struct PendingWrite
    {
        std::uint32_t order;
        int block, snapshot, lane, step;   // block -1: chain entry at [snapshot][step]
        float value;
    };

    std::vector<PendingWrite> writes;

    auto take = [&] (Entry& entry, int b, int n, int lane, int s)
    {
        // Taking the mark before reading the value means a store landing after the exchange marks
        // the entry anew instead of being lost.
        if (const auto order = entry.pendingOrder.exchange (0); order != 0)
            writes.push_back ({ order, b, n, lane, s, entry.value.get() });
    };

    if (takeSteps)
        forEachStepEntry ([&] (int b, int n, int lane, int s) { take (steps[b][n][lane][s], b, n, lane, s); });

    if (takeChainSteps)
        for (int n = 0; n < numSnapshots; ++n)
            for (int k = 0; k < numChainPositions; ++k)
                take (chain[n][k], -1, n, 0, k);

    // Applies writes in first-mark order; e.g. entries marked 7 then 3 are set 3 first, so a
    // property new to the tree from order 3 is appended before the one from order 7.
    std::sort (writes.begin(), writes.end(),
               [] (const PendingWrite& a, const PendingWrite& b) { return a.order < b.order; });

    for (const auto& w : writes)
    {
        if (w.block >= 0)
        {
            if (auto node = findSnapshotNode (w.block, w.snapshot); node.isValid())
                node.setProperty (stepIds[w.lane][w.step], (double) w.value, nullptr);
        }
        else if (auto node = chainTree.getChild (w.snapshot); node.isValid())
        {
            node.setProperty (gridIds[w.step], (double) w.value, nullptr);
        }
    }
}

void SnapshotTrees::refreshSeqBlockMirror (bool discardPending)
{
    for (int b = 0; b < numBlocks; ++b)
    {
        for (int n = 0; n < numSnapshots; ++n)
        {
            const auto node = findSnapshotNode (b, n);
            // Recorded per snapshot so storeStep can refuse writes to a node the tree lacks; an
            // invalid node reads every property as 0.
            stepNodeExists[b][n] = node.isValid();

            for (int lane = 0; lane < numLanes; ++lane)
            {
                for (int s = 0; s < numSteps; ++s)
                {
                    auto& entry = steps[b][n][lane][s];

                    if (discardPending)
                        entry.pendingOrder = 0;
                    else if (entry.pendingOrder.load() != 0)
                        continue;   // written since the last synchronisation: newer than the tree

                    entry.value = readNumber (node.getProperty (stepIds[lane][s]));
                }
            }
        }
    }
}

void SnapshotTrees::refreshChainMirror (bool discardPending)
{
    for (int n = 0; n < numSnapshots; ++n)
    {
        const auto node = chainTree.getChild (n);
        chainNodeExists[n] = node.isValid();

        for (int k = 0; k < numChainPositions; ++k)
        {
            auto& entry = chain[n][k];

            if (discardPending)
                entry.pendingOrder = 0;
            else if (entry.pendingOrder.load() != 0)
                continue;

            entry.value = readNumber (node.getProperty (gridIds[k]));
        }
    }
}

//==============================================================================
void SnapshotTrees::buildDefaultSeqBlockTree()
{
    // Properties are set step by step, lanes inside, so a fresh node lists pitch_step1 to
    // aux_step1, then pitch_step2 and so on.
    juce::ValueTree tree (seqBlockTreeType);

    for (int b = 0; b < numBlocks; ++b)
    {
        juce::ValueTree blockNode (blockIds[b]);

        for (int n = 0; n < numSnapshots; ++n)
        {
            juce::ValueTree snapshotNode (snapshotIds[n]);

            for (int s = 0; s < numSteps; ++s)
                for (int lane = 0; lane < numLanes; ++lane)
                    snapshotNode.setProperty (stepIds[lane][s], getDefaultLaneValue (lane), nullptr);

            blockNode.appendChild (snapshotNode, nullptr);
        }

        tree.appendChild (blockNode, nullptr);
    }

    // The tree is built without the lock and only swapped in under it; discarding marks drops
    // write-through aimed at the old tree.
    const juce::ScopedLock sl (treeLock);
    seqBlockTree = tree;
    refreshSeqBlockMirror (true);
}

void SnapshotTrees::buildDefaultChainTree()
{
    juce::ValueTree tree (chainTreeType);

    for (int n = 0; n < numSnapshots; ++n)
    {
        juce::ValueTree snapshotNode (snapshotIds[n]);

        for (int k = 0; k < numChainPositions; ++k)
            snapshotNode.setProperty (gridIds[k], (double) (k % 8) * chainStepUnit, nullptr);

        tree.appendChild (snapshotNode, nullptr);
    }

    const juce::ScopedLock sl (treeLock);
    chainTree = tree;
    refreshChainMirror (true);
}

void SnapshotTrees::replaceSeqBlockTree (const juce::ValueTree& newTree)
{
    if (! newTree.isValid())
        return;

    // ValueTree copies share their data, so nodes added below also appear in the caller's tree.
    auto tree = newTree;

    for (int b = 0; b < numBlocks; ++b)
    {
        // Missing blocks are appended after the loaded ones; existing nodes keep their properties.
        auto blockNode = tree.getChildWithName (blockIds[b]);

        if (! blockNode.isValid())
        {
            blockNode = juce::ValueTree (blockIds[b]);
            tree.appendChild (blockNode, nullptr);
        }

        for (int n = 0; n < numSnapshots; ++n)
            if (! blockNode.getChildWithName (snapshotIds[n]).isValid())
                blockNode.appendChild (juce::ValueTree (snapshotIds[n]), nullptr);
    }

    const juce::ScopedLock sl (treeLock);
    seqBlockTree = tree;
    refreshSeqBlockMirror (true);
}

void SnapshotTrees::replaceChainTree (const juce::ValueTree& newTree)
{
    if (! newTree.isValid())
        return;

    auto tree = newTree;

    // Only the count is padded, with names taken by position; e.g. a tree with 5 children gets
    // snapshot6 to snapshot8, while children beyond numSnapshots stay in the tree unmirrored.
    for (int n = tree.getNumChildren(); n < numSnapshots; ++n)
        tree.appendChild (juce::ValueTree (snapshotIds[n]), nullptr);

    const juce::ScopedLock sl (treeLock);
    chainTree = tree;
    refreshChainMirror (true);
}

juce::ValueTree SnapshotTrees::getSeqBlockTree()
{
    const juce::ScopedLock sl (treeLock);
    synchroniseLocked();
    return seqBlockTree;
}

juce::ValueTree SnapshotTrees::getChainTree()
{
    const juce::ScopedLock sl (treeLock);
    synchroniseLocked();
    return chainTree;
}

std::unique_ptr<juce::XmlElement> SnapshotTrees::createSeqBlockXml()
{
    // The XML is made while the lock is held, so no synchronisation changes the tree halfway
    // through the conversion.
    const juce::ScopedLock sl (treeLock);
    synchroniseLocked();
    return StateXml::createXml (seqBlockTree);
}

std::unique_ptr<juce::XmlElement> SnapshotTrees::createChainXml()
{
    const juce::ScopedLock sl (treeLock);
    synchroniseLocked();
    return StateXml::createXml (chainTree);
}

//==============================================================================
void SnapshotTrees::copySeqBlockSnapshot (int fromBlock, int fromSnapshot, int toBlock, int toSnapshot)
{
    const juce::ScopedLock sl (treeLock);
    synchroniseLocked();

    // 1-based arguments become 0-based child indices; e.g. block 2, snapshot 1 is child 1's child
    // 0.
    const auto source = seqBlockTree.getChild (fromBlock - 1).getChild (fromSnapshot - 1);
    auto target = seqBlockTree.getChild (toBlock - 1).getChild (toSnapshot - 1);

    if (target.isValid())
    {
        for (int s = 0; s < numSteps; ++s)
        {
            for (int lane = 0; lane < numLanes; ++lane)
            {
                const auto& id = stepIds[lane][s];
                // Going through readNumber turns text properties from a loaded state into doubles
                // in the target.
                target.setProperty (id, (double) readNumber (source.getProperty (id)), nullptr);
            }
        }
    }

    // Refresh without discarding: entries marked after the synchronisation above keep their newer
    // value instead of the copied one.
    refreshSeqBlockMirror (false);
}

void SnapshotTrees::copyChainSnapshot (int fromSnapshot, int toSnapshot)
{
    const juce::ScopedLock sl (treeLock);
    synchroniseLocked();

    const auto source = chainTree.getChild (fromSnapshot - 1);
    auto target = chainTree.getChild (toSnapshot - 1);

    // Copying a snapshot onto itself is skipped; grid properties absent from the source are
    // removed from the target, so it ends as an exact copy.
    if (target.isValid() && target != source)
    {
        for (const auto& id : gridIds)
        {
            if (source.hasProperty (id))
                target.setProperty (id, source.getProperty (id), nullptr);
            else
                target.removeProperty (id, nullptr);
        }
    }

    refreshChainMirror (false);
}
