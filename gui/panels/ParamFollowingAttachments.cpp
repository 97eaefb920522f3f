/*
 * Binds controls to parameters through the library's attachments and also listens on the
 * value-tree state, so each matching binding re-sends its value when a parameter changes. The
 * entries vector is reserved once. Its size is published through an atomic, so parameterChanged
 * can read it from any thread. Changes on the message thread refresh at once; other threads set a
 * flag that handleAsyncUpdate drains.
 */
#include "gui/panels/ParamFollowingAttachments.h"
#include "gui/MidiLearnMouseCatcher.h"

using namespace juce;

ParamFollowingAttachments::ParamFollowingAttachments (AudioProcessorValueTreeState& s, int capacity)
    : state (s)
{
    entries.reserve ((size_t) capacity);
}

ParamFollowingAttachments::~ParamFollowingAttachments()
{
    clear();
}

template <typename AttachmentType, typename Control>
void ParamFollowingAttachments::add (const String& parameterId, Control& control)
{
    auto* parameter = state.getParameter (parameterId);
    jassert (parameter != nullptr);

    // A full list refuses the binding rather than growing, so the vector is never reallocated
    // under a reader on another thread.
    if (parameter == nullptr || entries.size() == entries.capacity())
    {
        jassertfalse;
        return;
    }

    auto attachment = std::make_shared<AttachmentType> (*parameter, control, state.undoManager);
    MidiLearnMouseCatcher::markControl (control, parameterId);
    auto entry = std::make_unique<Entry>();
    entry->parameterId = parameterId;
    // The raw pointer stays valid as long as the entry, which owns the attachment through its
    // shared pointer.
    entry->refresh = [a = attachment.get()] { a->sendInitialUpdate(); };
    entry->attachment = std::move (attachment);
    entries.push_back (std::move (entry));
    // Stored with release after push_back, so a reader that acquires the count sees the whole
    // entry.
    numEntries.store (entries.size(), std::memory_order_release);

    // Listening starts once the entry is complete, so a callback never sees half of it.
    state.addParameterListener (parameterId, this);
}

void ParamFollowingAttachments::attach (const String& id, Slider& slider)      { add<SliderParameterAttachment> (id, slider); }
void ParamFollowingAttachments::attach (const String& id, Button& button)      { add<ButtonParameterAttachment> (id, button); }
void ParamFollowingAttachments::attach (const String& id, ComboBox& box)       { add<ComboBoxParameterAttachment> (id, box); }

void ParamFollowingAttachments::clear()
{
    for (const auto& entry : entries)
        state.removeParameterListener (entry->parameterId, this);

    // Listeners are removed and pending work is cancelled before the count drops to zero and the
    // entries are freed.
    cancelPendingUpdate();
    numEntries.store (0, std::memory_order_release);
    entries.clear();
}

void ParamFollowingAttachments::parameterChanged (const String& parameterId, float)
{
    const auto n = numEntries.load (std::memory_order_acquire);

    for (size_t i = 0; i < n; ++i)
    {
        auto& entry = entries[i];

        if (entry->parameterId != parameterId)
            continue;

        if (MessageManager::existsAndIsCurrentThread())
        {
            entry->refresh();
        }
        else
        {
            entry->pending = true;
            triggerAsyncUpdate();
        }
    }
}

void ParamFollowingAttachments::handleAsyncUpdate()
{
    // exchange clears each flag as it reads it, so many changes before one update still give a
    // single refresh.
    for (const auto& entry : entries)
        if (entry->pending.exchange (false))
            entry->refresh();
}
