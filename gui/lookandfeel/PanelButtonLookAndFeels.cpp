/*
 * Draws the panel buttons of the plug-in. Each look-and-feel paints a background and, for most,
 * fitted one-line text. Colours come from the button's TextButton colour IDs, so one class serves
 * panels with different palettes. The helpers below pick the on or off entry of a colour pair. The
 * pressed look comes from the base's isPressed, so toggling buttons show their toggle state and
 * momentary ones show whether they are held. The flat button's background routine is shared with
 * the MIDI channel lock button, and font sizes follow the button's width or height so the text
 * scales with the layout.
 */
#include "gui/lookandfeel/PanelButtonLookAndFeels.h"
#include "gui/Palette.h"

using namespace juce;

namespace
{
// Used by the text routines, which ignore their own flags and take the held state from the button
// itself.
bool isHeldDown (const Button& button) noexcept
{
    return button.getState() == Button::buttonDown;
}

Colour buttonFill (const Button& button, bool on)
{
    return button.findColour (on ? TextButton::buttonOnColourId : TextButton::buttonColourId);
}

Colour buttonText (const Button& button, bool on)
{
    return button.findColour (on ? TextButton::textColourOnId : TextButton::textColourOffId);
}
} // namespace

//==============================================================================
void DaRAR_CLAF_FlatButton::drawFlatBackground (Graphics& g, Button& button, bool isMouseOverButton,
                                                bool isButtonDown)
{
    // The fill uses the on colour while pressed. The outline is the off text colour at 0.9 alpha
    // under the mouse, and the dimmed palette shade otherwise.
    g.setColour (buttonFill (button, isPressed (button, isButtonDown)));
    g.fillRect (button.getLocalBounds());

    g.setColour (isMouseOverButton ? button.findColour (TextButton::textColourOffId).withAlpha (0.9f)
                                   : Colour (Palette::dimmed));
    g.drawRect (button.getLocalBounds(), 1);
}

void DaRAR_CLAF_FlatButton::drawButtonBackground (Graphics& g, Button& button, const Colour&,
                                                  bool isMouseOverButton, bool isButtonDown)
{
    drawFlatBackground (g, button, isMouseOverButton, isButtonDown);
}

Font DaRAR_CLAF_FlatButton::getTextFont (const TextButton& button)
{
    const auto w = (float) button.getWidth();
    const auto text = button.getButtonText();

    // Arrows get a larger font than other text. At a width of 20, ">" gives round(14.4) = 14 and
    // other text round(13.0) = 13. "R" and "C" are then reset to round(10.6) = 11. "Montserrat
    // Bold" has no entry in the base's table, so it resolves to the fallback face.
    auto font = makeFont ("Montserrat Bold", (float) roundToInt ((text == ">" || text == "<" ? 0.72f : 0.65f) * w), true);

    if (text == "R" || text == "C")
        font.setHeight ((float) roundToInt (0.53f * w));

    return font;
}

void DaRAR_CLAF_FlatButton::drawButtonText (Graphics& g, TextButton& button, bool, bool)
{
    g.setFont (getTextFont (button));
    g.setColour (buttonText (button, isPressed (button, isHeldDown (button))));
    // A minimum horizontal scale of 0.5 lets long text be squeezed to half its width before it is
    // cut short.
    g.drawFittedText (button.getButtonText(), button.getLocalBounds(), Justification::centred, 1, 0.5f);
}

//==============================================================================
void QvCLAF_MidiChLockButton::drawButtonBackground (Graphics& g, Button& button, const Colour&,
                                                    bool isMouseOverButton, bool isButtonDown)
{
    DaRAR_CLAF_FlatButton::drawFlatBackground (g, button, isMouseOverButton, isButtonDown);
}

void QvCLAF_MidiChLockButton::drawButtonText (Graphics& g, TextButton& button, bool, bool)
{
    // Here the size follows the height, not the width: a height of 18 gives trunc(14.94) = 14.
    g.setFont (makeFont ("Montserrat Bold", (float) trunc (0.83 * button.getHeight()), true));
    g.setColour (buttonText (button, isPressed (button, isHeldDown (button))));
    g.drawFittedText (button.getButtonText(), button.getLocalBounds(), Justification::centred, 1, 0.5f);
}

//==============================================================================
void daRAR_CLAF_PanelFlatButton1::drawButtonBackground (Graphics& g, Button& button, const Colour&, bool, bool)
{
    g.setColour (buttonFill (button, button.getToggleState()));
    // The fill is inset by one pixel on the left and right, so neighbouring buttons of a group
    // show a gap between them.
    g.fillRect (button.getLocalBounds().reduced (1, 0));
}

void daRAR_CLAF_PanelFlatButton1::drawButtonText (Graphics& g, TextButton& button, bool, bool)
{
    const auto text = button.getButtonText();
    const auto factor = text == ">" || text == "<" ? 0.68f : 0.72f;

    g.setFont (makeFont ("Montserrat Regular", factor * (float) button.getHeight(), true));
    // The text colours come from the look-and-feel, not the button, so a panel sets them once on
    // this object for every button in the group.
    g.setColour (findColour (button.getToggleState() ? TextButton::textColourOnId : TextButton::textColourOffId));
    g.drawFittedText (text, button.getLocalBounds().reduced (2, 1), Justification::centred, 1, 0.3f);
}

//==============================================================================
void DaRAR_NoOutlineRndRstButton::drawButtonBackground (Graphics& g, Button& button, const Colour&, bool,
                                                        bool isButtonDown)
{
    // This grey shows only where the button's fill colour is not fully opaque, because the
    // rectangle below covers the whole bounds.
    g.fillAll (Colour (0xff787878));
    g.setColour (buttonFill (button, isPressed (button, isButtonDown)));
    g.fillRect (button.getLocalBounds());
}

void DaRAR_NoOutlineRndRstButton::drawButtonText (Graphics& g, TextButton& button, bool, bool)
{
    const auto text = button.getButtonText();

    // A button with no text draws nothing over its background.
    if (text.isEmpty())
        return;

    Colour colour;

    // Toggling buttons show the on or off text colour. Momentary ones show the on colour while
    // held and the off colour at 60% alpha at rest.
    if (button.getClickingTogglesState())
        colour = buttonText (button, button.getToggleState());
    else
        colour = isHeldDown (button) ? buttonText (button, true) : buttonText (button, false).withAlpha (0.6f);

    // The size follows the width: a width of 15 gives round(12.0) = 12.
    g.setFont (makeFont ("Montserrat Regular", (float) roundToInt (0.8f * (float) button.getWidth()), true));
    g.setColour (colour);
    g.drawFittedText (text, button.getLocalBounds(), Justification::centred, 1, 0.5f);
}

//==============================================================================
void daRAR_CLAF_StepOnOffButton::drawButtonBackground (Graphics& g, Button& button, const Colour&,
                                                       bool isMouseOverButton, bool)
{
    const auto onColour = button.findColour (TextButton::buttonOnColourId);

    // When on, hovering brightens the fill by 0.8. When off, the plain button colour is used
    // whatever the mouse does. The outline always uses the on colour: opaque and 2 px under the
    // mouse, half transparent and 1 px otherwise.
    if (button.getToggleState())
        g.fillAll (onColour.brighter (isMouseOverButton ? 0.8f : 0.0f));
    else
        g.fillAll (button.findColour (TextButton::buttonColourId));

    g.setColour (onColour.withAlpha (isMouseOverButton ? 1.0f : 0.5f));
    g.drawRect (button.getLocalBounds(), isMouseOverButton ? 2 : 1);
}

//==============================================================================
void DaRAR_CLAF_OnOffButton::drawButtonBackground (Graphics& g, Button& button, const Colour&,
                                                   bool isMouseOverButton, bool)
{
    // Only the toggle state chooses the fill, so pressing the button does not change it.
    g.fillAll (buttonFill (button, button.getToggleState()));

    if (isMouseOverButton)
    {
        g.setColour (Colour (Palette::textDim));
        g.drawRect (button.getLocalBounds(), 1);
    }
}

void DaRAR_CLAF_OnOffButton::drawButtonText (Graphics& g, TextButton& button, bool, bool)
{
    const bool on = button.getToggleState();

    g.setFont (makeFont ("Montserrat Bold", (float) roundToInt (0.8f * (float) button.getHeight()), true));
    g.setColour (buttonText (button, on));
    // The label is derived from the toggle state alone; the button's own text is ignored.
    g.drawFittedText (on ? "ON" : "OFF", button.getLocalBounds(), Justification::centred, 1, 0.3f);
}

//==============================================================================
void QvCLAF_GridButton::drawButtonBackground (Graphics& g, Button& button, const Colour&, bool, bool)
{
    // Example: a 24 x 24 button gives r of 20 x 20. When on, the fill is inset trunc(2.0) = 2 px
    // on each side, giving 16 x 16, framed by a 2 px panel-coloured outline. When off, only a 4 px
    // frame in the off text colour is drawn.
    const auto r = button.getLocalBounds().reduced (2);

    if (button.getToggleState())
    {
        g.setColour (button.findColour (TextButton::buttonOnColourId).withAlpha (0.89f));
        g.fillRect (r.reduced (trunc (0.1 * r.getWidth()), trunc (0.1 * r.getHeight())));
        g.setColour (Colour (Palette::panel));
        g.drawRect (r, 2);
    }
    else
    {
        g.setColour (button.findColour (TextButton::textColourOffId));
        g.drawRect (r, 4);
    }
}

//==============================================================================
void QvCLAF_PushButton::drawButtonBackground (Graphics& g, Button& button, const Colour&,
                                              bool isMouseOverButton, bool isButtonDown)
{
    // Uses the raw isButtonDown rather than isPressed, so even a toggling button shows its on
    // colours only while held. The "P" is drawn here because this class's drawButtonText is empty.
    // Hovering brightens the off text colour by 1.0.
    g.setColour (buttonFill (button, isButtonDown));
    g.fillEllipse (button.getLocalBounds().toFloat());

    g.setColour (isButtonDown ? button.findColour (TextButton::textColourOnId)
                              : button.findColour (TextButton::textColourOffId).brighter (isMouseOverButton ? 1.0f : 0.0f));
    g.setFont (makeFont ("Montserrat Bold", (float) trunc (0.83 * button.getHeight()), true));
    g.drawFittedText ("P", button.getLocalBounds(), Justification::centred, 1, 0.3f);
}
