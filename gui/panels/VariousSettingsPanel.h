#pragma once

#include "gui/DaRAR_GuiCommon.h"
#include "gui/panels/ParamFollowingAttachments.h"
#include "gui/panels/ComboBoxItemIdAttachment.h"
#include "gui/panels/RandomSeedRow.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** The "Setting" tab: base MIDI note (a per-user setting the editor stores),
    MIDI output channel and the channel lock, and below them the instance's
    random seed. */
class VariousSettingsPanel : public DaRAR_GuiCommon
{
public:
    VariousSettingsPanel (juce::AudioProcessorValueTreeState& state,
                          juce::ComboBox::Listener* comboListener,
                          int storedBaseNote);
    ~VariousSettingsPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::ComboBox& getBaseNoteBox() noexcept      { return baseNoteBox; }
    juce::ComboBox& getOutChannelBox() noexcept    { return outChannelBox; }
    juce::TextButton& getLockButton() noexcept     { return lockButton; }
    RandomSeedRow& getRandomSeedRow() noexcept     { return randomSeedRow; }

private:
    juce::Label baseNoteCaption, outChannelCaption;
    juce::ComboBox baseNoteBox;
    juce::ComboBox outChannelBox;
    std::unique_ptr<ComboBoxItemIdAttachment> outChannelAttachment;
    IgnoresPopupClicks<juce::TextButton> lockButton;   // a right-click is left to the MIDI learn menu
    RandomSeedRow randomSeedRow;
    ParamFollowingAttachments attachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VariousSettingsPanel)
};
