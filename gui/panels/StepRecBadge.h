#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The "Step Rec" switch of a block: it lies over the block's number badge
    and draws nothing until the block records, when a red ring and dot show
    on the badge. A click switches recording of the block on or off. */
class StepRecBadge : public juce::Component,
                     public juce::SettableTooltipClient
{
public:
    static constexpr juce::uint32 recordArgb = 0xffe23a3a;

    explicit StepRecBadge (int blockIndex);

    /** Called with the new state when the user clicks. */
    std::function<void (bool)> onSwitch;

    void setRecording (bool shouldShowRecording);
    bool isRecording() const noexcept   { return recording; }

    void paint (juce::Graphics&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    bool recording = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepRecBadge)
};
