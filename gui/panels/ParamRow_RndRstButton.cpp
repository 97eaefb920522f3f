#include "ParamRow_RndRstButton.h"

using namespace juce;

namespace
{
struct RowColours { uint32 button, buttonOn, textOff, textOn; };

// Each row in its lane's colour; on/off has no colour of its own.
constexpr RowColours rowColours[ParamRow_RndRstButton::numRows] {
    { 0xff070707, 0xff51a7f9, 0xff51a7f9, 0xff121212 },   // pitch
    { 0xff070707, 0xff070707, 0xffcccccc, 0xff121212 },   // on/off
    { 0xff070707, 0xff4acae9, 0xff4acae9, 0xff121212 },   // octave
    { 0xff070707, 0xff44e973, 0xff44e973, 0xff121212 },   // velocity
    { 0xff070707, 0xfff5e722, 0xfff5e722, 0xff121212 },   // gate
    { 0xff070707, 0xfff28007, 0xfff28007, 0xff121212 },   // probability
    { 0xff070707, 0xffff7378, 0xffff7378, 0xff121212 },   // aux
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
    const int h = (int) ((getHeight() - gap - 2) * 0.5);

    buttons[0].setBounds (0, 1, getWidth(), h);
    buttons[1].setBounds (0, h + gap + 1, getWidth(), h);
}
