#pragma once

#include "gui/DaRAR_GuiCommon.h"
#include "gui/panels/ParamFollowingAttachments.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

/** The trigger mode row: "Normal", "Midi 1", "Midi 2" stacked top to bottom,
    lit from "krt_trigmode" and set through a transparent vertical slider
    laid over them. */
class TrigModePanel : public DaRAR_GuiCommon
{
public:
    explicit TrigModePanel (juce::AudioProcessorValueTreeState& state);
    ~TrigModePanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;
    bool refreshTick() override   { timerCallback(); return false; }

    juce::Slider& getModeSlider() noexcept              { return modeSlider; }
    juce::TextButton& getModeButton (int i) noexcept    { return modeButtons[(size_t) i]; }

    static constexpr int numModes = 3;

private:
    juce::Label caption;
    std::array<juce::TextButton, numModes> modeButtons;
    SnapSlider_TrigMode modeSlider;
    ParamFollowingAttachments attachments;
    int lastShownMode = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrigModePanel)
};
