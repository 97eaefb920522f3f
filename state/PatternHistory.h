#pragma once

#include "engine/ParamIndex.h"
#include "state/SnapshotTrees.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <cstdint>
#include <vector>

/** The undo history of the whole pattern: the 216 parameter values, every
    snapshot of the three blocks, the eight chain snapshots and the random
    seed.

    An undo step is what changed between two step boundaries (the quiet
    spell after a burst of changes, or an undo or redo). At each boundary the
    live pattern is compared with the one of the last boundary; the values
    that differ, each with its value before and after, become one undoable
    action of the undo manager. Undo puts every "before" value back, redo
    every "after" value: snapshots are written where they were taken from,
    so an undo never moves one snapshot's values into another and always
    ends in a pattern that existed.

    Message thread only. Reading the live pattern reads single-word atomics
    (the parameters and the snapshot mirror), so changes arriving on other
    threads meanwhile simply belong to the next step. */
class PatternHistory
{
public:
    static constexpr int numStepSlots = SnapshotTrees::numBlocks * SnapshotTrees::numSnapshots
                                      * SnapshotTrees::numLanes * SnapshotTrees::numSteps;
    static constexpr int numChainSlots = SnapshotTrees::numSnapshots * SnapshotTrees::numChainPositions;
    static constexpr int firstStepSlot = ParamIndex::numParams;
    static constexpr int firstChainSlot = firstStepSlot + numStepSlots;
    static constexpr int numSlots = firstChainSlot + numChainSlots;

    /** Where a stored block step and a stored chain step live in a pattern. */
    static constexpr int stepSlot (int block, int snapshot, int lane, int step) noexcept
    {
        return firstStepSlot + ((block * SnapshotTrees::numSnapshots + snapshot) * SnapshotTrees::numLanes + lane)
                                   * SnapshotTrees::numSteps + step;
    }

    static constexpr int chainSlot (int snapshot, int position) noexcept
    {
        return firstChainSlot + snapshot * SnapshotTrees::numChainPositions + position;
    }

    /** The other way: the place of a block step slot and of a chain step slot. */
    struct StepPlace  { int block, snapshot, lane, step; };
    struct ChainPlace { int snapshot, position; };

    static constexpr StepPlace stepPlaceOf (int slot) noexcept
    {
        int offset = slot - firstStepSlot;
        const int step = offset % SnapshotTrees::numSteps;   offset /= SnapshotTrees::numSteps;
        const int lane = offset % SnapshotTrees::numLanes;   offset /= SnapshotTrees::numLanes;
        return { offset / SnapshotTrees::numSnapshots, offset % SnapshotTrees::numSnapshots, lane, step };
    }

    static constexpr ChainPlace chainPlaceOf (int slot) noexcept
    {
        const int offset = slot - firstChainSlot;
        return { offset / SnapshotTrees::numChainPositions, offset % SnapshotTrees::numChainPositions };
    }

    /** The whole pattern: parameters (normalised), then the block snapshots,
        then the chain snapshots (as the snapshot mirror holds them). */
    struct Pattern
    {
        std::array<float, numSlots> values {};
        std::uint32_t seed = 0;
    };

    struct Change
    {
        std::uint16_t slot;
        float before, after;
    };

    /** One undo step: the values it changed. */
    struct Step
    {
        std::vector<Change> changes;
        bool seedChanged = false;
        std::uint32_t seedBefore = 0, seedAfter = 0;

        bool isEmpty() const noexcept   { return changes.empty() && ! seedChanged; }
        int getSize() const noexcept    { return (int) changes.size() + (seedChanged ? 1 : 0); }
    };

    /** What has a pattern: reads it and puts a step's values in place. */
    class Owner
    {
    public:
        virtual ~Owner() = default;
        virtual void capturePattern (Pattern&) const = 0;
        /** Puts the step's "before" values (undo) or "after" values (redo) in place. */
        virtual void applyPatternStep (const Step&, bool undo) = 0;
    };

    PatternHistory (Owner&, juce::UndoManager&);

    /** Takes the live pattern as the start of the next step, recording nothing. */
    void resetBaseline();

    /** Ends the current step: what changed since the last boundary becomes
        one undo step (and the redo steps are dropped). False when nothing
        changed. */
    bool closeStep();

    /** Ends the current step, then undoes (redoes) one step. False when
        there was none. */
    bool undo();
    bool redo();

    /** The number of values a step changes is its size in the undo
        manager's units, so its limits bound the memory the history takes. */
    static Step difference (const Pattern& before, const Pattern& after);

private:
    class StepAction;

    /** The baseline after a step's values were put in place. */
    void moveBaseline (const Step&, bool undo) noexcept;

    Owner& owner;
    juce::UndoManager& undoManager;
    Pattern baseline, live;

    JUCE_DECLARE_NON_COPYABLE (PatternHistory)
};

// A slot's place leads back to the slot.
static_assert (PatternHistory::stepPlaceOf (PatternHistory::stepSlot (2, 5, 6, 3)).block == 2
               && PatternHistory::stepPlaceOf (PatternHistory::stepSlot (2, 5, 6, 3)).snapshot == 5
               && PatternHistory::stepPlaceOf (PatternHistory::stepSlot (2, 5, 6, 3)).lane == 6
               && PatternHistory::stepPlaceOf (PatternHistory::stepSlot (2, 5, 6, 3)).step == 3);
static_assert (PatternHistory::chainPlaceOf (PatternHistory::chainSlot (7, 15)).snapshot == 7
               && PatternHistory::chainPlaceOf (PatternHistory::chainSlot (7, 15)).position == 15);
