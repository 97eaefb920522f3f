/*
 * Paints the bottom bar's three button styles. Menu and mute buttons fill their whole area and
 * draw a 1 px border; the mute button borrows the menu button's font choice. The preset arrows
 * ("Q", "R") and the undo and redo icons are drawn as paths fitted to the button's current size.
 * The look therefore scales with the button without relying on glyph outlines.
 */
#include "gui/lookandfeel/BarButtonLookAndFeels.h"
#include "gui/Palette.h"

using namespace juce;

namespace
{
// fillAll covers the whole graphics area; the outline is 1 px along the button's local bounds.
void fillWithOutline (Graphics& g, const Button& button, Colour fill)
{
    g.fillAll (fill);
    g.setColour (Colour (Palette::border));
    g.drawRect (button.getLocalBounds(), 1);
}
} // namespace

//==============================================================================
void DaRAR_CLAF_MenuButton::drawButtonBackground (Graphics& g, Button& button, const Colour&,
                                                  bool isMouseOverButton, bool)
{
    // Hovering brightens by 0.1; the pressed state is ignored.
    fillWithOutline (g, button, Colour (Palette::panel).brighter (isMouseOverButton ? 0.1f : 0.0f));
}

Font DaRAR_CLAF_MenuButton::getTextFont (const TextButton& button)
{
    const auto h = (float) button.getHeight();
    const auto text = button.getButtonText();

    // Other text uses Montserrat Bold at 0.72 of the height, cut to a whole number: for a height
    // of 25, 18.
    if (text == "Q" || text == "R")
        return makeFont ("Arrows", 0.95f * h, true);

    return makeFont ("Montserrat Bold", (float) trunc (0.72f * h), true);
}

Path DaRAR_CLAF_MenuButton::createArrowTriangle (const TextButton& button)
{
    const auto text = button.getButtonText();
    Path p;

    if (text != "Q" && text != "R")
        return p;

    // The proportions of the "Arrows" glyphs at 0.95 of the button's height:
    // 0.44 em wide, 0.48 em high, centred; never wider than the button.
    const auto b = button.getLocalBounds().toFloat();
    const auto em = 0.95f * b.getHeight();
    // For example, a 40 x 25 button gives em 23.75, w = min(10.45, 36) = 10.45 and h = min(11.4,
    // 21) = 11.4. The floor of 1 keeps tiny buttons from getting a negative size.
    const auto w = jmin (0.44f * em, jmax (1.0f, b.getWidth() - 4.0f));
    const auto h = jmin (0.48f * em, jmax (1.0f, b.getHeight() - 4.0f));
    const auto c = b.getCentre();
    const auto left = c.x - 0.5f * w, right = c.x + 0.5f * w;
    const auto top = c.y - 0.5f * h, bottom = c.y + 0.5f * h;

    // "R" puts the apex on the left, so it points left; "Q" puts it on the right.
    if (text == "R")
        p.addTriangle (left, c.y, right, top, right, bottom);
    else
        p.addTriangle (right, c.y, left, bottom, left, top);

    return p;
}

void DaRAR_CLAF_MenuButton::drawButtonText (Graphics& g, TextButton& button, bool, bool)
{
    g.setColour (Colour (Palette::text));

    // The preset arrows are drawn as shapes, which scale to any size.
    const auto arrow = createArrowTriangle (button);

    // An empty path means the text is not an arrow, so it is drawn as a word.
    if (! arrow.isEmpty())
    {
        g.fillPath (arrow);
        return;
    }

    g.setFont (getTextFont (button));
    drawTextWithClassicIndents (g, button, button.getButtonText(), 0.5f);
}

//==============================================================================
void QvCLAF_MidiMuteButton::drawButtonBackground (Graphics& g, Button& button, const Colour&,
                                                  bool isMouseOverButton, bool)
{
    // The face is the light buttonOn shade when toggled on and a fixed dark shade when off, each
    // brightened by 0.1 on hover.
    const auto base = button.getToggleState() ? Colour (Palette::buttonOn) : Colour (0xff161616);
    fillWithOutline (g, button, base.brighter (isMouseOverButton ? 0.1f : 0.0f));
}

void QvCLAF_MidiMuteButton::drawButtonText (Graphics& g, TextButton& button, bool, bool)
{
    g.setFont (DaRAR_CLAF_MenuButton::getTextFont (button));
    // The text colour inverts with the face: dark on the light "on" face, muted grey on the dark
    // one.
    g.setColour (button.getToggleState() ? Colour (Palette::buttonTextOn) : Colour (Palette::textMuted));
    drawTextWithClassicIndents (g, button, button.getButtonText(), 0.5f);
}

//==============================================================================
void QvCLAF_UndoRedoButton::drawButtonBackground (Graphics& g, Button& button, const Colour&,
                                                  bool isMouseOverButton, bool)
{
    // Hovering brightens twice as much as on the other bar buttons.
    g.setColour (Colour (Palette::panel).brighter (isMouseOverButton ? 0.2f : 0.0f));
    g.fillRect (button.getLocalBounds());
    g.setColour (Colour (Palette::border));
    g.drawRect (button.getLocalBounds(), 1);
}

Path QvCLAF_UndoRedoButton::createRedoArrow()
{
    Path p;
    // Coordinates are in the design box; createIcon rescales the path, so their absolute size does
    // not matter.
    p.startNewSubPath (477.694f, 262.331f);
    p.cubicTo (450.839f, 157.565f, 355.775f, 80.137f, 242.645f, 80.137f);
    p.cubicTo (108.637f, 80.137f, 0.0f, 188.766f, 0.0f, 322.782f);
    p.lineTo (117.984f, 313.862f);
    p.cubicTo (115.758f, 262.677f, 155.089f, 200.346f, 175.863f, 190.693f);
    p.cubicTo (147.67f, 186.991f, 115.759f, 188.579f, 115.759f, 188.579f);
    p.cubicTo (137.235f, 180.233f, 160.84f, 175.611f, 185.622f, 175.611f);
    p.cubicTo (276.259f, 175.611f, 351.203f, 237.386f, 363.355f, 317.636f);
    p.lineTo (305.718f, 342.813f);
    p.lineTo (471.928f, 431.861f);
    p.lineTo (512.0f, 244.861f);
    p.lineTo (477.694f, 262.331f);
    p.closeSubPath();
    p.setUsingNonZeroWinding (true);
    return p;
}

Path QvCLAF_UndoRedoButton::createIcon (const Button& button)
{
    auto icon = createRedoArrow();

    // Mirroring moves the path into negative x. The fit transform below works from the path's
    // bounds, so it moves the icon back into the button.
    if (button.getComponentID() == "undo")
        icon.applyTransform (AffineTransform::scale (-1.0f, 1.0f));

    const auto w = button.getWidth();
    const auto h = button.getHeight();
    // Margins are 10% of the width and 12% of the height, each at least 2 px. For example, 40 x 30
    // gives reduced(4, 3) and a 32 x 24 area, in which the icon keeps its proportions.
    const auto area = button.getLocalBounds().reduced (jmax (2, trunc (0.1 * w)), jmax (2, trunc (0.12 * h)));

    icon.applyTransform (icon.getTransformToScaleToFit (area.toFloat(), true, Justification::centred));
    return icon;
}

void QvCLAF_UndoRedoButton::drawButtonText (Graphics& g, TextButton& button, bool, bool isButtonDown)
{
    // A pressed button shows its icon white; otherwise the button's textColourOffId is used.
    g.setColour (isButtonDown ? Colour (0xffffffff) : button.findColour (TextButton::textColourOffId));
    g.fillPath (createIcon (button));
}
