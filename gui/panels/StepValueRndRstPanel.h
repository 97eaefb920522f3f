#pragma once

#include "gui/DaRAR_GuiCommon.h"

#include <array>

/** A random ("R") and a reset ("C") button for each lane of a block, in the
    column order pitch, on/off, octave, velocity, gate, probability, aux.
    Clicks go to the editor's button handler, which tells them apart by
    "block<n>_rnd_msliderParam<k>" and "block<n>_rst_msliderParam<k>". */
class StepValueRndRstPanel : public DaRAR_GuiCommon
{
public:
    static constexpr int numColumns = 7;

    StepValueRndRstPanel (juce::Button::Listener* listener, int blockIndex);
    ~StepValueRndRstPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::TextButton& getRandomButton (int column)   { return randomButtons[(size_t) column]; }
    juce::TextButton& getResetButton (int column)    { return resetButtons[(size_t) column]; }

    /** The lane colour of a column. */
    static juce::Colour getColumnColour (int column);

private:
    std::array<juce::TextButton, numColumns> randomButtons, resetButtons;
    const int blockNumber;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepValueRndRstPanel)
};
