#include "PatternHistory.h"

#include <cstring>
#include <utility>

namespace
{
    /** Values are compared by their bits: a value that is not a number still
        compares equal to itself, and -0 differs from +0 as the state's text does. */
    bool sameBits (float a, float b) noexcept
    {
        std::uint32_t x, y;
        std::memcpy (&x, &a, sizeof x);
        std::memcpy (&y, &b, sizeof y);
        return x == y;
    }
}

//==============================================================================
class PatternHistory::StepAction : public juce::UndoableAction
{
public:
    StepAction (PatternHistory& h, Step s) : history (h), step (std::move (s)) {}

    bool perform() override
    {
        // The first perform records what has happened already.
        if (std::exchange (done, true))
            apply (false);

        return true;
    }

    bool undo() override
    {
        apply (true);
        return true;
    }

    int getSizeInUnits() override   { return step.getSize(); }

private:
    void apply (bool toBefore)
    {
        history.owner.applyPatternStep (step, toBefore);
        history.moveBaseline (step, toBefore);
    }

    PatternHistory& history;
    const Step step;
    bool done = false;
};

//==============================================================================
PatternHistory::PatternHistory (Owner& o, juce::UndoManager& um)
    : owner (o), undoManager (um)
{
}

void PatternHistory::resetBaseline()
{
    owner.capturePattern (baseline);
}

PatternHistory::Step PatternHistory::difference (const Pattern& before, const Pattern& after)
{
    Step step;

    for (int slot = 0; slot < numSlots; ++slot)
        if (! sameBits (before.values[(size_t) slot], after.values[(size_t) slot]))
            step.changes.push_back ({ (std::uint16_t) slot, before.values[(size_t) slot], after.values[(size_t) slot] });

    if (before.seed != after.seed)
    {
        step.seedChanged = true;
        step.seedBefore = before.seed;
        step.seedAfter = after.seed;
    }

    return step;
}

bool PatternHistory::closeStep()
{
    owner.capturePattern (live);
    auto step = difference (baseline, live);

    if (step.isEmpty())
        return false;

    baseline = live;
    undoManager.beginNewTransaction();
    undoManager.perform (new StepAction (*this, std::move (step)));
    undoManager.beginNewTransaction();
    return true;
}

void PatternHistory::moveBaseline (const Step& step, bool undo) noexcept
{
    // Only the step's own values move: a change made meanwhile elsewhere
    // (by the host, on another thread) stays pending for the next step.
    for (const auto& c : step.changes)
        baseline.values[c.slot] = undo ? c.before : c.after;

    if (step.seedChanged)
        baseline.seed = undo ? step.seedBefore : step.seedAfter;
}

bool PatternHistory::undo()
{
    closeStep();
    return undoManager.canUndo() && undoManager.undo();
}

bool PatternHistory::redo()
{
    closeStep();
    return undoManager.canRedo() && undoManager.redo();
}
