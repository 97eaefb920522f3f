#pragma once

// Shared pieces of the control panel tests: a processor whose value-tree
// state the panels are built on, host-side parameter access, pointer presses
// delivered to a component, and listeners that record what the editor would
// have been told.

#include "editor/EditorTestSupport.h"

#include <utility>
#include <vector>

namespace cptest
{
class ControlPanelFixture : public ::testing::Test
{
protected:
    juce::AudioProcessorValueTreeState& state()    { return processor->getValueTreeState(); }

    /** A change as the host makes it, in the parameter's own units. */
    void hostSets (const juce::String& id, float plainValue)
    {
        auto* p = state().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
    }

    /** A change as preset loads, state restores and MIDI transposition make
        it: the parameter's plain set-value operation, which tells the
        value-tree state's listeners but not the parameter's own. */
    void internallySets (const juce::String& id, float plainValue)
    {
        auto* p = state().getParameter (id);
        processor->setParamValueAt (processor->getParamIndex (id), p->convertTo0to1 (plainValue));
    }

    float plain (const juce::String& id)   { return state().getRawParameterValue (id)->load(); }

    std::unique_ptr<DararAudioProcessor> processor { std::make_unique<DararAudioProcessor>() };
};

/** A press and release of the left button at a point of the target, given in
    the coordinates of `relativeTo` (the target's own when null). */
inline void press (juce::Component& target, juce::Point<int> at, juce::Component* relativeTo = nullptr)
{
    using namespace juce;

    const auto local = (relativeTo != nullptr ? target.getLocalPoint (relativeTo, at) : at).toFloat();
    const auto now = Time::getCurrentTime();
    auto source = Desktop::getInstance().getMainMouseSource();

    target.mouseDown (MouseEvent (source, local, ModifierKeys (ModifierKeys::leftButtonModifier), 1.0f, 0, 0, 0, 0,
                                  &target, &target, now, local, now, 1, false));
    target.mouseUp (MouseEvent (source, local, ModifierKeys(), 1.0f, 0, 0, 0, 0,
                                &target, &target, now, local, now, 1, false));
}

/** Records every combo-box notification: component ID and selected ID. */
struct ComboLog : juce::ComboBox::Listener
{
    std::vector<std::pair<juce::String, int>> changes;

    void comboBoxChanged (juce::ComboBox* box) override
    {
        changes.emplace_back (box->getComponentID(), box->getSelectedId());
    }
};

/** Records the component IDs of clicked buttons. */
struct ButtonLog : juce::Button::Listener
{
    juce::StringArray clicked;

    void buttonClicked (juce::Button* b) override   { clicked.add (b->getComponentID()); }
};

/** The item texts of a combo box in order. */
inline juce::StringArray itemTexts (const juce::ComboBox& box)
{
    juce::StringArray texts;

    for (int i = 0; i < box.getNumItems(); ++i)
        texts.add (box.getItemText (i));

    return texts;
}

/** Which of a row of buttons are toggled on, as a string of 0s and 1s. */
template <typename ButtonAt>
juce::String litPattern (int count, ButtonAt&& buttonAt)
{
    juce::String s;

    for (int i = 0; i < count; ++i)
        s << (buttonAt (i).getToggleState() ? "1" : "0");

    return s;
}
} // namespace cptest
