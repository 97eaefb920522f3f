#pragma once

#include "gui/DaRAR_GuiCommon.h"
#include "gui/panels/ParamFollowingAttachments.h"
#include "gui/panels/ComboBoxItemIdAttachment.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

/** The aux target kind row "---", "SEQ", "MIDI", "CC" under a transparent
    slider bound to "krt_auxassign_target". */
class TargetParamButton2 : public DaRAR_GuiCommon
{
public:
    TargetParamButton2 (juce::AudioProcessorValueTreeState& state,
                        juce::Slider::Listener* kindListener);
    ~TargetParamButton2() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;
    bool refreshTick() override   { timerCallback(); return false; }

    juce::Slider& getKindSlider() noexcept              { return kindSlider; }
    juce::TextButton& getKindButton (int i) noexcept    { return kindButtons[(size_t) i]; }

    static constexpr int numKinds = 4;

private:
    std::array<juce::TextButton, numKinds> kindButtons;
    SnapSlider_TargetButton2 kindSlider;
    ParamFollowingAttachments attachments;
    int lastShownKind = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TargetParamButton2)
};

/** Chooses the aux lane's target: the kind row and, over each other, the
    sequencer, MIDI and controller menus, of which only the kind's is shown. */
class AuxAssignPanel : public DaRAR_GuiCommon
{
public:
    explicit AuxAssignPanel (juce::AudioProcessorValueTreeState& state);
    ~AuxAssignPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void sliderValueChanged (juce::Slider*) override;
    void handleAsyncUpdate() override;

    enum Menu { seqMenu = 0, midiMenu, ccMenu, numMenus };

    TargetParamButton2& getKindButtons() noexcept    { return kindButtons; }
    juce::ComboBox& getMenu (int i) noexcept         { return menus[(size_t) i]; }

private:
    // Declared before the kind row: binding the row's slider already reports
    // the stored kind to this panel while the row is being built.
    int lastShownKind = -1;
    juce::Label caption;
    TargetParamButton2 kindButtons;
    std::array<juce::ComboBox, numMenus> menus;
    std::array<std::unique_ptr<ComboBoxItemIdAttachment>, numMenus> menuAttachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AuxAssignPanel)
};
