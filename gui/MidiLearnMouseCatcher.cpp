/*
 * Adds MIDI learn to the editor. It listens to the mouse over the content and all of its nested
 * children. A popup-menu click finds the deepest visible control that carries a parameter ID and
 * shows that parameter's learn menu through the editor's callback. A 250 ms timer compares the
 * MidiLearn generation and learn target with the ones last shown. When either has changed, it
 * rewrites the tooltips of the marked controls.
 */
#include "MidiLearnMouseCatcher.h"

#include "plugin/DararAudioProcessor.h"

using namespace juce;

namespace
{
    const Identifier paramIdProperty ("qvParamId");
    const Identifier plainTooltipProperty ("qvPlainTooltip");

    /** The deepest visible component at a point that names a parameter,
        whether or not it takes clicks itself (the step bars leave them to
        their lane). */
    Component* deepestControlAt (Component& c, Point<int> p)
    {
        // Children are walked from the last to the first, so the topmost wins. The point is moved
        // into each child's coordinates before the recursion.
        for (int i = c.getNumChildComponents(); --i >= 0;)
        {
            auto* child = c.getChildComponent (i);

            if (child->isVisible() && child->getBounds().contains (p))
                if (auto* found = deepestControlAt (*child, p - child->getPosition()))
                    return found;
        }

        // This is reached only when no child matched, so a marked parent answers for unmarked
        // children.
        return c.getProperties().contains (paramIdProperty) ? &c : nullptr;
    }

    template <typename Visit>
    void forEachControl (Component& c, Visit&& visit)
    {
        // Visits every marked component, visible or not, parent before children.
        if (c.getProperties().contains (paramIdProperty))
            visit (c);

        for (auto* child : c.getChildren())
            forEachControl (*child, visit);
    }
}

MidiLearnMouseCatcher::MidiLearnMouseCatcher (DararAudioProcessor& p, Component& c,
                                              std::function<void (const PopupMenu&, Component*, std::function<void (int)>)> show)
    : processor (p), content (c), showMenu (std::move (show))
{
    // The true flag adds nested children too; the destructor removes the listener again.
    content.addMouseListener (this, true);
    refreshTooltips();
    // Polls so that tooltips follow binding changes not made through perform().
    startTimer (250);
}

MidiLearnMouseCatcher::~MidiLearnMouseCatcher()
{
    stopTimer();
    content.removeMouseListener (this);
}

void MidiLearnMouseCatcher::markControl (Component& control, const String& parameterId)
{
    control.getProperties().set (paramIdProperty, parameterId);
}

Component* MidiLearnMouseCatcher::findControlAt (Point<int> p) const
{
    // deepestControlAt returns a marked component whatever the point. This bounds check stops a
    // point outside the content from matching the content itself.
    return content.getLocalBounds().contains (p) ? deepestControlAt (content, p) : nullptr;
}

int MidiLearnMouseCatcher::parameterOf (const Component* control) const
{
    return control != nullptr ? processor.getParamIndex (control->getProperties()[paramIdProperty].toString()) : -1;
}

int MidiLearnMouseCatcher::findParameterAt (Point<int> p) const
{
    return parameterOf (findControlAt (p));
}

PopupMenu MidiLearnMouseCatcher::buildMenu (int index) const
{
    const auto& learn = processor.getMidiLearn();
    const int slot = learn.getSlotOf (index);
    PopupMenu menu;
    // For example, a parameter's display name, followed by its slot description in parentheses
    // when it is bound.
    menu.addSectionHeader (processor.getParamTable().getDisplayName (index)
                           + (slot >= 0 ? " (" + MidiLearn::describeSlot (slot) + ")" : String()));
    // Ticked while this parameter is the pending learn target.
    menu.addItem (itemLearn, "MIDI Learn", true, learn.getLearnTarget() == index);
    // Enabled only when there is something to forget: a binding, or a pending learn for this
    // parameter.
    menu.addItem (itemForget, "Forget MIDI", slot >= 0 || learn.getLearnTarget() == index);
    return menu;
}

void MidiLearnMouseCatcher::perform (int item, int index)
{
    auto& learn = processor.getMidiLearn();

    if (item == itemLearn)
        learn.requestLearn (index);
    else if (item == itemForget)
        learn.forget (index);

    // Refreshes at once rather than waiting up to 250 ms for the timer.
    refreshTooltips();
}

void MidiLearnMouseCatcher::mouseDown (const MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
        return;

    // Events from nested children arrive in their own coordinates, so the position is converted to
    // the content's.
    auto* control = findControlAt (e.getEventRelativeTo (&content).getPosition());
    const int index = parameterOf (control);

    if (index < 0)
        return;

    // The menu may answer after this listener is gone (the editor closed).
    showMenu (buildMenu (index), control, [this, index, alive = std::weak_ptr<bool> (aliveToken)] (int item)
    {
        // aliveToken is owned by this object, so the weak pointer expires with it. Item 0 (no
        // choice) matches no branch in perform but still refreshes the tooltips.
        if (! alive.expired())
            perform (item, index);
    });
}

void MidiLearnMouseCatcher::timerCallback()
{
    const auto& learn = processor.getMidiLearn();

    if (learn.getGeneration() != shownGeneration || learn.getLearnTarget() != shownLearnTarget)
        refreshTooltips();
}

void MidiLearnMouseCatcher::refreshTooltips()
{
    const auto& learn = processor.getMidiLearn();
    // Recorded before the rewrite, so the timer compares against exactly what was shown.
    shownGeneration = learn.getGeneration();
    shownLearnTarget = learn.getLearnTarget();

    forEachControl (content, [&] (Component& c)
    {
        auto* client = dynamic_cast<SettableTooltipClient*> (&c);

        if (client == nullptr)
            return;

        auto& props = c.getProperties();

        // The control's first tooltip is kept once. Later refreshes then build from it instead of
        // appending a note to an older note.
        if (! props.contains (plainTooltipProperty))
            props.set (plainTooltipProperty, client->getTooltip());

        const auto plain = props[plainTooltipProperty].toString();
        const int index = parameterOf (&c);
        const int slot = index >= 0 ? learn.getSlotOf (index) : -1;
        String note;

        // A pending learn takes precedence over an existing binding in the note.
        if (index >= 0 && learn.getLearnTarget() == index)
            note = "MIDI: waiting for a controller";
        else if (slot >= 0)
            note = "MIDI: " + MidiLearn::describeSlot (slot);

        // For example, the plain text "Gate" with a binding becomes "Gate - MIDI: " plus the slot
        // description. An empty plain text shows the note alone.
        const auto text = note.isEmpty() ? plain : plain.isEmpty() ? note : plain + " - " + note;

        // Sets the tooltip only when the text differs.
        if (client->getTooltip() != text)
            client->setTooltip (text);
    });
}
