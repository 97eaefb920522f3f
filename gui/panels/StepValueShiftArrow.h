#pragma once

#include "gui/DaRAR_GuiCommon.h"

#include <array>

/** The two arrows that rotate a block's used steps one step earlier ("<",
    "block<n>_arrow0") or later (">", "block<n>_arrow1"). Their clicks go to
    the editor's button handler. */
class StepValueShiftArrow : public DaRAR_GuiCommon
{
public:
    StepValueShiftArrow (juce::Button::Listener* listener, int blockIndex);
    ~StepValueShiftArrow() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::TextButton& getButton (int i)     { return buttons[(size_t) i]; }

private:
    std::array<juce::TextButton, 2> buttons;
    const int blockNumber;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepValueShiftArrow)
};
