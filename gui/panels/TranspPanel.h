#pragma once

#include "gui/DaRAR_GuiCommon.h"
#include "gui/panels/ParamFollowingAttachments.h"
#include "gui/panels/ComboBoxItemIdAttachment.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include "gui/panels/KeyboardStatePoll.h"

#include <memory>

/** MIDI-input transposition: the on/off switch, the centre-key menu (a
    per-user setting the editor stores) and a two-octave keyboard that shows
    and sets "krt_transp" through a hidden box bound to it. */
class TranspPanel : public DaRAR_GuiCommon
{
public:
    TranspPanel (juce::AudioProcessorValueTreeState& state,
                 juce::ComboBox::Listener* comboListener,
                 int storedCenterKey);
    ~TranspPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;
    bool refreshTick() override   { handleAsyncUpdate(); keyboardStatePoll (keyboard).timerCallback(); return false; }
    void handleAsyncUpdate() override;
    void handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;

    juce::TextButton& getOnOffButton() noexcept                 { return onOffButton; }
    juce::ComboBox& getCenterKeyBox() noexcept                  { return centerKeyBox; }
    juce::ComboBox& getTranspBox() noexcept                     { return transpBox; }
    juce::MidiKeyboardState& getKeyboardState() noexcept        { return keyboardState; }
    juce::MidiKeyboardComponent& getKeyboard() noexcept         { return keyboard; }

private:
    IgnoresPopupClicks<juce::TextButton> onOffButton;   // a right-click is left to the MIDI learn menu
    juce::Label transpCaption, centerCaption;
    juce::ComboBox centerKeyBox;
    juce::ComboBox transpBox;
    std::unique_ptr<ComboBoxItemIdAttachment> transpAttachment;
    juce::MidiKeyboardState keyboardState;
    juce::MidiKeyboardComponent keyboard;
    ParamFollowingAttachments attachments;
    int lastShownKey = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TranspPanel)
};
