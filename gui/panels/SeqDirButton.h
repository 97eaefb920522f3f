#pragma once

#include "gui/DaRAR_GuiCommon.h"
#include "gui/panels/ParamFollowingAttachments.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

/** The block's play direction: ">" forward, "<" reverse, "R" random. An
    invisible slider over the three buttons is bound to the direction
    parameter; the buttons show its value, refreshed every 100 ms. */
class SeqDirButton : public DaRAR_GuiCommon
{
public:
    static constexpr int numButtons = 3;
    static constexpr int refreshMs = 100;

    SeqDirButton (juce::AudioProcessorValueTreeState&, int blockIndex);
    ~SeqDirButton() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;
    bool refreshTick() override   { timerCallback(); return false; }

    juce::TextButton& getButton (int i)     { return buttons[(size_t) i]; }
    juce::Slider& getSlider() noexcept      { return slider; }
    int getLastShown() const noexcept       { return lastShown; }

private:
    std::array<juce::TextButton, numButtons> buttons;
    DaRAR_GuiCommon::SnapSlider_SeqDir slider;
    ParamFollowingAttachments attachment;
    const int blockNumber;
    int lastShown = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SeqDirButton)
};
