/*
 * Declares the global octave row, which is five toggle buttons lit from a slider bound to the
 * octave parameter, and the panel that pairs it with captions and a swing number box.
 */
#pragma once

#include "gui/DaRAR_GuiCommon.h"
#include "gui/panels/ParamFollowingAttachments.h"
#include "gui/panels/NumbBox.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

/** Five global octave buttons "-2" .. "+2" under a transparent slider bound
    to "krt_goct". */
class GlobalOctButton : public DaRAR_GuiCommon
{
public:
    explicit GlobalOctButton (juce::AudioProcessorValueTreeState& state);
    ~GlobalOctButton() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void sliderValueChanged (juce::Slider*) override;

    juce::Slider& getOctSlider() noexcept               { return octSlider; }
    /* i must lie in 0..numButtons - 1. */
    juce::TextButton& getOctButton (int i) noexcept     { return octButtons[(size_t) i]; }

    /* Sizes the button array and the constructor's label table, and sets the range of values
       showValue can light. */
    static constexpr int numButtons = 5;

private:
    void showValue (int value);

    std::array<juce::TextButton, numButtons> octButtons;
    SnapSlider_Goct octSlider;
    /* Declared after octSlider, so it is destroyed before the slider it binds. */
    ParamFollowingAttachments attachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalOctButton)
};

/** Global octave and swing side by side. */
class GoctSwingPanel : public DaRAR_GuiCommon
{
public:
    explicit GoctSwingPanel (juce::AudioProcessorValueTreeState& state);
    ~GoctSwingPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    GlobalOctButton& getGlobalOctButton() noexcept    { return goctButton; }
    NumbBox& getSwingBox() noexcept                   { return swingBox; }

private:
    juce::Label goctCaption, swingCaption;
    GlobalOctButton goctButton;
    NumbBox swingBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GoctSwingPanel)
};
