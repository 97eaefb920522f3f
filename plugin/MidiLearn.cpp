/*
 * Maps controller slots, each a MIDI channel and controller pair, to parameter indices in a table
 * of atomics; each entry holds the index plus one, so 0 means unbound. handleEvent binds a slot
 * when a learn request is pending, applies bound controllers to parameters, and obeys remote SysEx
 * commands, leaving flags for later work. runMessageThreadWork then turns changes made there into
 * undo steps, re-notifies the moved parameters and opens and closes their change gestures.
 * committed holds the table as the undo history last recorded it.
 */
#include "MidiLearn.h"

#include "ParamValueSteps.h"
#include "QvParamBase.h"

namespace
{
    /** Parameters that take any value of their range; all others are whole
        numbers the engine truncates (choices, steps, switches). */
    bool isContinuous (int index) noexcept
    {
        // blockOf is negative for parameters outside any block; only the global swing and
        // random-range parameters count as continuous there.
        if (const int block = ParamIndex::blockOf (index); block >= 0)
        {
            // A negative offset means a block parameter placed before the step lanes, and those
            // are whole numbers.
            const int offset = index - ParamIndex::blockBase (block) - ParamIndex::firstStep;

            if (offset < 0)
                return false;

            // Lanes are consecutive runs of numStepsPerBlock parameters, so integer division picks
            // the lane.
            const int lane = offset / ParamIndex::numStepsPerBlock;
            return lane == ParamIndex::velo || lane == ParamIndex::gate || lane == ParamIndex::prob || lane == ParamIndex::aux;
        }

        return index == ParamIndex::swing || (index >= ParamIndex::rndRangePitch && index <= ParamIndex::rndRangeAux);
    }
}

/** A change of the bindings in the undo history. */
struct MidiLearn::Change : public juce::UndoableAction
{
    Change (MidiLearn& o, const Table& from, const Table& to) : owner (o), before (from), after (to) {}

    // perform also runs when the step is first added, and writing the table again at that point
    // changes nothing.
    bool perform() override        { owner.writeTable (after); return true; }
    bool undo() override           { owner.writeTable (before); return true; }
    int getSizeInUnits() override  { return 1; }

    MidiLearn& owner;
    Table before, after;
};

MidiLearn::MidiLearn (QvParamBase& p) : params (p) {}

juce::String MidiLearn::describeSlot (int slot)
{
    // The channel is the slot divided by numControllers, plus one; the controller is the
    // remainder.
    return "CC " + juce::String (slot % numControllers) + ", channel " + juce::String (slot / numControllers + 1);
}

int MidiLearn::getParameterOf (int slot) const noexcept
{
    // An out-of-range slot and an unbound slot, stored as 0, both give -1.
    return juce::isPositiveAndBelow (slot, numSlots) ? table[(size_t) slot].load (std::memory_order_relaxed) - 1 : -1;
}

int MidiLearn::getSlotOf (int parameterIndex) const noexcept
{
    // bind leaves at most one slot per parameter, so the first match is the only one.
    for (int slot = 0; slot < numSlots; ++slot)
        if (table[(size_t) slot].load (std::memory_order_relaxed) == parameterIndex + 1)
            return slot;

    return -1;
}

void MidiLearn::requestLearn (int parameterIndex) noexcept
{
    // Any out-of-range index cancels learning. The generation is bumped either way, while active
    // is only ever set here, never cleared.
    const int target = juce::isPositiveAndBelow (parameterIndex, ParamIndex::numParams) ? parameterIndex : -1;
    learnTarget.store (target, std::memory_order_relaxed);

    if (target >= 0)
        active.store (true, std::memory_order_relaxed);

    generation.fetch_add (1, std::memory_order_relaxed);
}

//==============================================================================
void MidiLearn::handleRemote (const juce::uint8* data, int numBytes) noexcept
{
    int value = 0;

    switch (RemoteSysEx::commandOf (data, numBytes))
    {
        // Learning changes no binding, so unlike the two commands below, it does not flag an undo
        // step.
        case RemoteSysEx::learn:
            RemoteSysEx::parse (data, numBytes, RemoteSysEx::learn, value);
            requestLearn (value);
            break;

        case RemoteSysEx::forget:
            RemoteSysEx::parse (data, numBytes, RemoteSysEx::forget, value);
            unbind (value);
            changedHere();
            break;

        case RemoteSysEx::clearAll:
            unbindAll();
            changedHere();
            break;

        default:
            break;
    }
}

void MidiLearn::handleEvent (const juce::uint8* data, int numBytes) noexcept
{
    if (numBytes <= 0)
        return;

    // A leading 0xf0 byte marks SysEx, which carries the remote commands.
    if (data[0] == 0xf0)
    {
        handleRemote (data, numBytes);
        return;
    }

    // Only complete control change messages on controllers below firstModeController are handled.
    if ((data[0] & 0xf0) != 0xb0 || numBytes < 3 || data[1] >= firstModeController)
        return;

    const int slot = slotOf (data[0] & 0x0f, data[1]);

    if (learnTarget.load (std::memory_order_relaxed) >= 0)
    {
        // The exchange claims the target, so only one event can bind it; the plain load before it
        // keeps the common case to a single read.
        if (const int target = learnTarget.exchange (-1, std::memory_order_relaxed); target >= 0)
        {
            bind (slot, target);
            changedHere();
            return;
        }
    }

    if (const int index = getParameterOf (slot); index >= 0)
        applyController (index, data[2]);
}

void MidiLearn::applyController (int index, int value) noexcept
{
    auto* p = params.getParameterAt (index);

    if (p == nullptr)
        return;

    // Example: controller value 64 gives about 0.504.
    float normalised = (float) value / 127.0f;

    if (! isContinuous (index))
    {
        // Whole-valued parameters map 0 to 127 onto 0 to top and round the result. With top 15,
        // value 64 gives round(7.56) = 8, which is then turned into the normalised value for 8.
        const auto top = p->getNormalisableRange().end;
        normalised = ParamValueSteps::normalisedForWholeValue (*p, juce::roundToInt ((float) value * top / 127.0f));
    }

    // As host automation does: the listeners (and so the engine) follow at once.
    if (p->getValue() != normalised)
        p->setValue (normalised);

    // The notifications and gestures are left for runMessageThreadWork.
    moved.mark (index);
    messageWork.store (true, std::memory_order_release);
}

void MidiLearn::bind (int slot, int parameterIndex) noexcept
{
    // Unbinding first keeps each parameter on at most one slot; writing the slot replaces any
    // parameter bound there before.
    unbind (parameterIndex);
    table[(size_t) slot].store ((std::int16_t) (parameterIndex + 1), std::memory_order_relaxed);
    tableChanged();
}

void MidiLearn::unbind (int parameterIndex) noexcept
{
    for (auto& entry : table)
        if (entry.load (std::memory_order_relaxed) == parameterIndex + 1)
            entry.store (0, std::memory_order_relaxed);

    tableChanged();
}

void MidiLearn::unbindAll() noexcept
{
    for (auto& entry : table)
        entry.store (0, std::memory_order_relaxed);

    learnTarget.store (-1, std::memory_order_relaxed);
    tableChanged();
}

void MidiLearn::tableChanged() noexcept
{
    // active stays true while a learn is pending or any slot is bound.
    bool any = learnTarget.load (std::memory_order_relaxed) >= 0;

    for (const auto& entry : table)
        any = any || entry.load (std::memory_order_relaxed) != 0;

    active.store (any, std::memory_order_relaxed);
    // Bumped on every call, even when nothing changed.
    generation.fetch_add (1, std::memory_order_relaxed);
}

MidiLearn::Table MidiLearn::readTable() const noexcept
{
    Table t {};

    for (size_t i = 0; i < t.size(); ++i)
        t[i] = table[i].load (std::memory_order_relaxed);

    return t;
}

void MidiLearn::storeTable (const Table& t) noexcept
{
    // Leaves committed and the flags alone; callers decide how the change is recorded.
    for (size_t i = 0; i < t.size(); ++i)
        table[i].store (t[i], std::memory_order_relaxed);
}

void MidiLearn::writeTable (const Table& t) noexcept
{
    storeTable (t);
    // Undo and redo set committed too, so the history and the table stay matched.
    committed = t;
    tableChanged();
}

void MidiLearn::changedHere() noexcept
{
    // Release pairs with the acquire exchange in commitAudioThreadChanges, so the table stores are
    // visible there.
    changedOnAudioThread.store (true, std::memory_order_release);
    messageWork.store (true, std::memory_order_release);
}

//==============================================================================
void MidiLearn::addUndoStep (const Table& before, const Table& after)
{
    // Each binding change becomes its own undo transaction, and perform applies it.
    params.beginUndoTransaction();
    params.getUndoManager().perform (new Change (*this, before, after));
    params.getUndoManager().beginNewTransaction();
}

void MidiLearn::changeWithUndo (const Table& after)
{
    // An unchanged table adds no undo step.
    if (after != committed)
        addUndoStep (committed, after);
}

void MidiLearn::forget (int parameterIndex)
{
    // Pending changes are folded into committed first, so the undo step starts from the table as
    // it stands.
    commitAudioThreadChanges();
    auto after = readTable();

    for (auto& entry : after)
        if (entry == parameterIndex + 1)
            entry = 0;

    // A pending learn for the forgotten parameter is cancelled too.
    if (learnTarget.load (std::memory_order_relaxed) == parameterIndex)
        requestLearn (-1);

    changeWithUndo (after);
}

void MidiLearn::clearAll()
{
    commitAudioThreadChanges();
    requestLearn (-1);
    changeWithUndo (Table {});
}

bool MidiLearn::commitAudioThreadChanges()
{
    // A table from loadStateText becomes committed without an undo step.
    if (adoptTable.exchange (false, std::memory_order_acquire))
        committed = readTable();

    if (! changedOnAudioThread.exchange (false, std::memory_order_acquire))
        return false;

    const auto after = readTable();
    const auto before = committed;
    // committed is updated before the step, so the step's perform rewrites the same table.
    committed = after;

    // Already in force; the undo history records it as done.
    if (after != before)
        addUndoStep (before, after);

    return true;
}

bool MidiLearn::runMessageThreadWork()
{
    // Cleared before the work is read: what comes meanwhile sets it again.
    messageWork.exchange (false, std::memory_order_acquire);
    // busy is true if audio-side changes were committed or any parameter moved.
    bool busy = commitAudioThreadChanges();

    const auto now = juce::Time::getMillisecondCounterHiRes();

    moved.takeEach ([&] (int index)
    {
        auto* p = params.getParameterAt (index);

        if (p == nullptr)
            return;

        busy = true;

        // A gesture opens on the first move and stays open until the parameter has been still for
        // gestureEndMs.
        if (! gestureOpen[(size_t) index])
        {
            gestureOpen[(size_t) index] = true;
            ++openGestures;
            p->beginChangeGesture();
        }

        // The value-tree state's own listener ignores an unchanged value,
        // so this reaches the host and the editor's attachments only.
        p->sendValueChangedMessageToListeners (p->getValue());
        lastMoveMs[(size_t) index] = now;
    });

    // The scan stops at once when no gesture is open.
    for (int index = 0; openGestures > 0 && index < ParamIndex::numParams; ++index)
    {
        if (gestureOpen[(size_t) index] && now - lastMoveMs[(size_t) index] >= gestureEndMs)
        {
            gestureOpen[(size_t) index] = false;
            --openGestures;

            if (auto* p = params.getParameterAt (index))
                p->endChangeGesture();
        }
    }

    // Stays true while gestures are open, so the caller keeps running this until each one has
    // ended.
    return busy || openGestures > 0;
}

//==============================================================================
juce::String MidiLearn::toStateText() const
{
    juce::StringArray entries;

    for (int slot = 0; slot < numSlots; ++slot)
        if (const int index = getParameterOf (slot); index >= 0 && index < params.getIdList().size())
            entries.add (juce::String (slot / numControllers + 1) + ":" + juce::String (slot % numControllers)
                         + ":" + params.getIdList()[index]);

    return entries.joinIntoString (" ");
}

void MidiLearn::loadStateText (const juce::String& text)
{
    Table t {};

    for (const auto& entry : juce::StringArray::fromTokens (text, " ", {}))
    {
        const auto fields = juce::StringArray::fromTokens (entry, ":", {});

        // Malformed entries are skipped; the length limits keep the numbers small before they are
        // converted.
        if (fields.size() != 3 || ! fields[0].containsOnly ("0123456789") || ! fields[1].containsOnly ("0123456789")
             || fields[0].length() > 2 || fields[1].length() > 3)
            continue;

        const int channel = fields[0].getIntValue(), controller = fields[1].getIntValue();
        const int index = params.getParamIndex (fields[2]);

        // Entries with a bad channel, a controller at or above firstModeController, or an unknown
        // parameter id are dropped.
        if (channel < 1 || channel > numChannels || controller < 0 || controller >= firstModeController || index < 0)
            continue;

        // One controller per parameter: the last entry for it wins.
        for (auto& e : t)
            if (e == index + 1)
                e = 0;

        t[(size_t) slotOf (channel - 1, controller)] = (std::int16_t) (index + 1);
    }

    // The table takes effect at once; adoptTable makes the message thread take it as committed
    // rather than record it as an undo step.
    storeTable (t);
    tableChanged();
    adoptTable.store (true, std::memory_order_release);
    messageWork.store (true, std::memory_order_release);
}
