/*
 * Builds two rows of seven lane-coloured buttons, random above reset, and sends their clicks to
 * the given listener. Each button's component ID carries the block number and its column, and the
 * panel keeps no state beyond the block number.
 */
#include "gui/panels/StepValueRndRstPanel.h"

using namespace juce;

Colour StepValueRndRstPanel::getColumnColour (int column)
{
    static const uint32 colours[numColumns] { Palette::pitch, Palette::buttonOn, Palette::oct, Palette::velo,
                                              Palette::gate, Palette::prob, Palette::aux };
    // Out-of-range columns are clamped, e.g. 9 gives the aux colour and -1 the pitch colour.
    return Colour (colours[jlimit (0, numColumns - 1, column)]);
}

StepValueRndRstPanel::StepValueRndRstPanel (Button::Listener* listener, int blockIndex)
    : blockNumber (blockIndex + 1)
{
    const auto prefix = "block" + String (blockNumber);

    // The lane colour is the text colour while the button is off and its fill while it is on.
    auto setUp = [&] (TextButton& button, const char* name, const char* text, const String& id, Colour colour)
    {
        button.setName (name);
        button.setButtonText (text);
        button.setComponentID (id);
        button.setLookAndFeel (&flatButtonLaf);
        button.setColour (TextButton::buttonColourId, Colour (Palette::buttonOff));
        button.setColour (TextButton::textColourOnId, Colour (Palette::buttonTextOn));
        button.setColour (TextButton::textColourOffId, colour);
        button.setColour (TextButton::buttonOnColourId, colour);

        if (listener != nullptr)
            button.addListener (listener);

        addAndMakeVisible (button);
    };

    for (int k = 0; k < numColumns; ++k)
    {
        const auto colour = getColumnColour (k);
        // e.g. block index 0, column 2 gives "block1_rnd_msliderParam2" and
        // "block1_rst_msliderParam2".
        setUp (randomButtons[(size_t) k], "Random Button", "R", prefix + "_rnd_msliderParam" + String (k), colour);
        setUp (resetButtons[(size_t) k], "Reset Button", "C", prefix + "_rst_msliderParam" + String (k), colour);
    }
}

StepValueRndRstPanel::~StepValueRndRstPanel()
{
    for (int k = 0; k < numColumns; ++k)
    {
        randomButtons[(size_t) k].setLookAndFeel (nullptr);
        resetButtons[(size_t) k].setLookAndFeel (nullptr);
    }
}

void StepValueRndRstPanel::paint (Graphics& g)
{
    g.fillAll (panelColour);
}

void StepValueRndRstPanel::resized()
{
    const int W = getWidth(), H = getHeight();
    const int c = roundToInt (0.033 * W);
    // 0.14275815 rather than 1/7: the grid leaves the same sliver at the right as always.
    const int w = (int) ((float) (W - 6 * c - 1) * 0.14275815f);
    const int h = roundToInt (0.465 * H);
    // The reset row starts below the random row, after a gap of 6% of the height.
    const int resetY = h + roundToInt (0.06 * H);

    for (int k = 0; k < numColumns; ++k)
    {
        const int x = 1 + k * (w + c);
        randomButtons[(size_t) k].setBounds (x, 0, w, h);
        resetButtons[(size_t) k].setBounds (x, resetY, w, h);
    }
}
