#pragma once

#include "gui/DaRAR_GuiCommon.h"
#include "gui/panels/ParamFollowingAttachments.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

/** The row of eight snapshot buttons of a block. An invisible slider over
    the row is bound to the block's snapshot selector; the buttons only show
    its value, refreshed every 60 ms. */
class SnapshotButton : public DaRAR_GuiCommon
{
public:
    static constexpr int numButtons = 8;
    static constexpr int refreshMs = 60;

    SnapshotButton (juce::AudioProcessorValueTreeState&, int blockIndex);
    ~SnapshotButton() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;
    bool refreshTick() override   { timerCallback(); return false; }

    juce::TextButton& getButton (int i)     { return buttons[(size_t) i]; }
    juce::Slider& getSlider() noexcept      { return slider; }
    int getLastShown() const noexcept       { return lastShown; }

private:
    std::array<juce::TextButton, numButtons> buttons;
    DaRAR_GuiCommon::SnapSlider_Snapshot slider;
    ParamFollowingAttachments attachment;
    const int blockNumber;
    int lastShown = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SnapshotButton)
};
