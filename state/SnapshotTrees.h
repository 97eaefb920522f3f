#pragma once

#include "engine/ParamIndex.h"
#include "engine/RelaxedAtomic.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <cstdint>
#include <memory>

/** The two snapshot trees: eight snapshots of the 56 step values of each of
    the three sequence blocks ("seqblock_snapshot_main") and eight snapshots of
    the 16 chain steps ("bc_snapshot_main").

    Threads: write-through and recall follow parameter changes, which host
    automation may make on the audio thread, where no value tree may be
    touched. So every snapshot value also lives in a lock-free mirror of
    single-word atomics: storeStep/storeChainStep write the mirror and mark the
    entry pending, readStep/readChainStep read it. The trees themselves are
    only touched on other threads (the message thread, or a host thread that
    saves or restores the state), under treeLock: synchronise() copies the
    pending entries into the trees in the order they first became pending, so
    a property missing from a loaded tree is appended exactly where a direct
    write would have put it. Every operation that reads or replaces a tree
    synchronises first, so from outside the trees always look as if each
    write-through had gone straight into them. */
class SnapshotTrees
{
public:
    static constexpr int numBlocks = 3;
    static constexpr int numSnapshots = ParamIndex::numSnapshots;
    static constexpr int numLanes = 7;
    static constexpr int numSteps = 8;
    static constexpr int numChainPositions = 16;
    /** One chain step in a chain snapshot: the chain-step value divided by 7. */
    static constexpr double chainStepUnit = 0.14285714285;

    /** Normalised parameter defaults of the seven lanes, as a fresh tree holds them. */
    static double getDefaultLaneValue (int lane) noexcept;
    /** Lane stems in lane order: "pitch_step" ... "aux_step". */
    static const juce::StringArray& getLaneStems();

    SnapshotTrees();

    /** Names the trees and the saved state share: snapshot n's element
        ("snapshot1" ...) and the chain position an attribute names
        ("grid1" ... is 0 ...), or -1. */
    const juce::Identifier& getSnapshotName (int snapshot) const noexcept   { return snapshotIds[snapshot]; }
    int getChainPositionOfName (const juce::Identifier& name) const noexcept;

    //==============================================================================
    // Any thread, lock-free, never allocating.

    /** Write-through of one step value; skipped when the tree has no such
        "SeqBlock"/"snapshot" node. */
    void storeStep (int block, int snapshot, int lane, int step, float normalisedValue) noexcept;
    /** A stored step value; 0 when absent or not a number. */
    float readStep (int block, int snapshot, int lane, int step) const noexcept;

    /** Write-through of one chain step; skipped when the chain tree has no
        child at that position. */
    void storeChainStep (int snapshot, int position, float normalisedValue) noexcept;
    float readChainStep (int snapshot, int position) const noexcept;

    //==============================================================================
    // Never on the audio thread.

    void buildDefaultSeqBlockTree();
    void buildDefaultChainTree();

    /** Replaces a tree by one taken from a state; missing "SeqBlock" and
        "snapshot" nodes are added empty, so later edits are never dropped. */
    void replaceSeqBlockTree (const juce::ValueTree& tree);
    void replaceChainTree (const juce::ValueTree& tree);

    /** The trees, up to date with every write-through so far. */
    juce::ValueTree getSeqBlockTree();
    juce::ValueTree getChainTree();

    std::unique_ptr<juce::XmlElement> createSeqBlockXml();
    std::unique_ptr<juce::XmlElement> createChainXml();

    /** Copies the 56 values of one snapshot to another. Blocks and snapshots
        are 1-based and taken by position; a missing source reads 0, a missing
        target is skipped. */
    void copySeqBlockSnapshot (int fromBlock, int fromSnapshot, int toBlock, int toSnapshot);
    /** Copies "grid1" to "grid16" of one chain snapshot to another (1-based
        positions), values unchanged. */
    void copyChainSnapshot (int fromSnapshot, int toSnapshot);

    /** Brings the pending write-through into the trees. */
    void synchronise();
    /** True while write-through waits for synchronise() (any thread, lock-free). */
    bool hasPendingWrites() const noexcept
    {
        return stepsPending.load (std::memory_order_relaxed) || chainPending.load (std::memory_order_relaxed);
    }

private:
    struct Entry
    {
        RelaxedAtomic<float> value { 0.0f };
        std::atomic<std::uint32_t> pendingOrder { 0 };   // 0: in the tree already
    };

    void markPending (Entry&, std::atomic<bool>& groupPending) noexcept;
    void synchroniseLocked();
    /** Reloads the mirror from a tree. A replaced tree discards pending
        write-through; after a copy, entries written meanwhile are kept. */
    void refreshSeqBlockMirror (bool discardPending);
    void refreshChainMirror (bool discardPending);
    juce::ValueTree findSnapshotNode (int block, int snapshot) const;
    static float readNumber (const juce::var&) noexcept;

    Entry steps[numBlocks][numSnapshots][numLanes][numSteps];
    RelaxedAtomic<bool> stepNodeExists[numBlocks][numSnapshots];
    Entry chain[numSnapshots][numChainPositions];
    RelaxedAtomic<bool> chainNodeExists[numSnapshots];
    std::atomic<std::uint32_t> nextPendingOrder { 1 };
    // Set after an entry of the group is marked: a chain step written
    // through does not make synchronise() look at the 1344 step entries.
    std::atomic<bool> stepsPending { false }, chainPending { false };

    juce::Identifier blockIds[numBlocks], snapshotIds[numSnapshots];
    juce::Identifier stepIds[numLanes][numSteps], gridIds[numChainPositions];

    juce::CriticalSection treeLock;
    juce::ValueTree seqBlockTree, chainTree;

    JUCE_DECLARE_NON_COPYABLE (SnapshotTrees)
};
