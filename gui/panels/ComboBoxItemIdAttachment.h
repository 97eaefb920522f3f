#pragma once

#include <juce_audio_processors/juce_audio_processors.h>


/** Binds a combo box to a parameter whose plain value is the selected item ID
    minus one: item k stores k - 1, and a value v selects item v + 1.

    JUCE's own ComboBoxAttachment spreads the parameter's range over the box's
    items instead, which puts the wrong item up whenever the number of items
    differs from the number of values (the root has 13 values for 12 names,
    the aux sub-target menus have far fewer items than values). A value
    without an item of its own leaves the box blank.

    The box also follows changes made with the parameter's plain set-value
    operation (state restore, MIDI-driven transposition), which reach the
    value-tree state's listeners but not the parameter's own.
*/
class ComboBoxItemIdAttachment : private juce::ComboBox::Listener,
                                 private juce::AudioProcessorValueTreeState::Listener,
                                 private juce::AsyncUpdater
{
public:
    ComboBoxItemIdAttachment (juce::AudioProcessorValueTreeState& state,
                              const juce::String& parameterId,
                              juce::ComboBox& box);
    ~ComboBoxItemIdAttachment() override;

private:
    void setValue (float plainValue);
    void comboBoxChanged (juce::ComboBox*) override;
    void parameterChanged (const juce::String&, float) override;
    void handleAsyncUpdate() override;

    juce::AudioProcessorValueTreeState& state;
    const juce::String parameterId;
    juce::ComboBox& comboBox;
    juce::ParameterAttachment attachment;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboBoxItemIdAttachment)
};
