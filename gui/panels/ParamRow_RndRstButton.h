#pragma once

#include "gui/DaRAR_GuiCommon.h"

#include <array>

/** Random ("R", "rnd_param" k) over reset ("C", "rst_param" k) for one lane
    row of all three blocks at once; the editor acts on the clicks. Rows are
    numbered as the block panels show them: pitch, on/off, octave, velocity,
    gate, probability, aux.
*/
class ParamRow_RndRstButton : public DaRAR_GuiCommon
{
public:
    static constexpr int numRows = 7;

    ParamRow_RndRstButton (juce::Button::Listener* editorButtonListener, int row);
    ~ParamRow_RndRstButton() override;

    juce::TextButton& getRandomButton() noexcept        { return buttons[0]; }
    juce::TextButton& getResetButton() noexcept         { return buttons[1]; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    const int row;
    juce::Button::Listener* listener = nullptr;
    std::array<juce::TextButton, 2> buttons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamRow_RndRstButton)
};
