/*
 * Builds the random-over-reset button pair for one lane row. Both buttons take their colours from
 * the table entry for the clamped row. They get component IDs from the raw row number and forward
 * their clicks to the editor's listener. Layout splits the height into two equal buttons with a
 * gap between them and a pixel clear at top and bottom.
 */
#include "ParamRow_RndRstButton.h"

using namespace juce;

namespace
{
struct RowColours { uint32 button, buttonOn, textOff, textOn; };

// Each row in its lane's colour; on/off has no colour of its own.
constexpr RowColours rowColours[ParamRow_RndRstButton::numRows] {
    { Palette::background, Palette::pitch,      Palette::pitch,    Palette::buttonTextOn },   // pitch
    { Palette::background, Palette::background, Palette::buttonOn, Palette::buttonTextOn },   // on/off
    { Palette::background, Palette::oct,        Palette::oct,      Palette::buttonTextOn },   // octave
    { Palette::background, Palette::velo,       Palette::velo,     Palette::buttonTextOn },   // velocity
    { Palette::background, Palette::gate,       Palette::gate,     Palette::buttonTextOn },   // gate
    { Palette::background, Palette::prob,       Palette::prob,     Palette::buttonTextOn },   // probability
    { Palette::background, Palette::aux,        Palette::aux,      Palette::buttonTextOn },   // aux
};
} // namespace

ParamRow_RndRstButton::ParamRow_RndRstButton (Button::Listener* editorButtonListener, int rowIndex)
    : row (jlimit (0, numRows - 1, rowIndex)), listener (editorButtonListener)
{
    const auto& colours = rowColours[row];
    static const char* const texts[] { "R", "C" };
    static const char* const idStems[] { "rnd_param", "rst_param" };

    for (size_t i = 0; i < buttons.size(); ++i)
    {
        auto& button = buttons[i];
        button.setName ("RndRst Button");
        button.setButtonText (texts[i]);
        button.setComponentID (idStems[i] + String (rowIndex));
        button.setLookAndFeel (&noOutlineRndRstButtonLaf);
        button.setColour (TextButton::buttonColourId, Colour (colours.button));
        button.setColour (TextButton::buttonOnColourId, Colour (colours.buttonOn));
        button.setColour (TextButton::textColourOffId, Colour (colours.textOff));
        button.setColour (TextButton::textColourOnId, Colour (colours.textOn));

        // With no listener the buttons are still built and shown, and their clicks reach no one.
        if (listener != nullptr)
            button.addListener (listener);

        addAndMakeVisible (button);
    }

    setOpaque (true);
}

ParamRow_RndRstButton::~ParamRow_RndRstButton()
{
    for (auto& button : buttons)
    {
        // Removes exactly the listener added in the constructor, under the same null check.
        if (listener != nullptr)
            button.removeListener (listener);

        button.setLookAndFeel (nullptr);
    }
}

void ParamRow_RndRstButton::paint (Graphics& g)
{
    g.fillAll (backgroundColour);
}

void ParamRow_RndRstButton::resized()
{
    const int gap = jmax (2, roundToInt (0.01 * getHeight()));
    // With height 100: gap is max (2, 1) = 2, h is (100 − 2 − 2) × 0.5 = 48, so the buttons fill y
    // 1..49 and 51..99.
    const int h = (int) ((getHeight() - gap - 2) * 0.5);

    buttons[0].setBounds (0, 1, getWidth(), h);
    buttons[1].setBounds (0, h + gap + 1, getWidth(), h);
}
