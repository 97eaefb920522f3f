/*
 * Builds a block's two step-shift buttons, "<" and ">", and places them side by side; their clicks
 * go only to the listener passed in.
 */
#include "gui/panels/StepValueShiftArrow.h"

#include "gui/panels/BlockButtonRow.h"

using namespace juce;

StepValueShiftArrow::StepValueShiftArrow (Button::Listener* listener, int blockIndex)
    : blockNumber (blockIndex + 1)
{
    static const char* const texts[] { "<", ">" };

    for (int i = 0; i < 2; ++i)
    {
        auto& button = buttons[(size_t) i];
        button.setName ("SeqDirButton");
        button.setButtonText (texts[i]);
        // e.g. block index 1 gives "block2_arrow0" and "block2_arrow1".
        button.setComponentID ("block" + String (blockNumber) + "_arrow" + String (i));
        button.setLookAndFeel (&flatButtonLaf);
        BlockButtonRow::setColours (button);

        if (listener != nullptr)
            button.addListener (listener);

        addAndMakeVisible (button);
    }
}

StepValueShiftArrow::~StepValueShiftArrow()
{
    for (auto& b : buttons)
        b.setLookAndFeel (nullptr);
}

void StepValueShiftArrow::paint (Graphics& g)
{
    g.fillAll (panelColour);
}

void StepValueShiftArrow::resized()
{
    const int W = getWidth();
    const int b = roundToInt (0.05 * W);
    // The width is halved after b is taken out twice, yet only one gap of b lies between the
    // buttons; e.g. W = 100 gives b = 5, w = 44 and buttons at x = 1 and x = 50.
    const int w = (int) ((float) (W - 2 * b - 1) * 0.5f);

    buttons[0].setBounds (1, 0, w, getHeight());
    buttons[1].setBounds (1 + b + w, 0, w, getHeight());
}
