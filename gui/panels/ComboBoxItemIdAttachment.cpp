/*
 * Keeps a combo box and a parameter in step through three paths. A parameter callback selects item
 * v + 1. A user change writes back the selected ID minus one as one complete gesture. A value-tree
 * listener re-reads the value, directly on the message thread and otherwise through an
 * asynchronous update.
 */
#include "ComboBoxItemIdAttachment.h"
#include "gui/MidiLearnMouseCatcher.h"

using namespace juce;

ComboBoxItemIdAttachment::ComboBoxItemIdAttachment (AudioProcessorValueTreeState& s,
                                                    const String& id,
                                                    ComboBox& box)
    : state (s),
      parameterId (id),
      comboBox (box),
      attachment (*s.getParameter (id),
                  [this] (float v) { setValue (v); },
                  s.undoManager)
{
    comboBox.addListener (this);
    MidiLearnMouseCatcher::markControl (comboBox, parameterId);
    attachment.sendInitialUpdate();
    state.addParameterListener (parameterId, this);
}

ComboBoxItemIdAttachment::~ComboBoxItemIdAttachment()
{
    // The listener is removed before the pending update is cancelled, so no new update can be
    // triggered after the cancel.
    state.removeParameterListener (parameterId, this);
    cancelPendingUpdate();
    comboBox.removeListener (this);
}

void ComboBoxItemIdAttachment::setValue (float plainValue)
{
    // While the flag is set, comboBoxChanged ignores the selection, so a value pushed from the
    // parameter is not written back as a new gesture.
    const ScopedValueSetter<bool> svs (ignoreCallbacks, true);
    // For example, plain value 3.0 selects item ID 4.
    comboBox.setSelectedId (roundToInt (plainValue) + 1, sendNotificationSync);
}

void ComboBoxItemIdAttachment::comboBoxChanged (ComboBox*)
{
    if (ignoreCallbacks)
        return;

    const int id = comboBox.getSelectedId();

    // 0: the box shows no item (a value without one), which must not be
    // written back as a change.
    if (id > 0)
        attachment.setValueAsCompleteGesture ((float) (id - 1));
}

void ComboBoxItemIdAttachment::parameterChanged (const String&, float)
{
    // Parameter changes can arrive on any thread; the box is updated synchronously only on the
    // message thread.
    if (MessageManager::existsAndIsCurrentThread())
        handleAsyncUpdate();
    else
        triggerAsyncUpdate();
}

void ComboBoxItemIdAttachment::handleAsyncUpdate()
{
    // Re-reads the parameter; selecting the item already shown sends nothing.
    attachment.sendInitialUpdate();
}
