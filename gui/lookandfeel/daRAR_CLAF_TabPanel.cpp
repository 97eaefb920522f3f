/*
 * Draws the tab buttons of a TabbedButtonBar. drawTabButton builds the outline with
 * createTabButtonShape relative to the active area and shifts it into button coordinates. It then
 * draws a shadow, fills the shape through LookAndFeel_V2 and draws the tab name, rotated for side
 * tabs. The bar background is left unpainted, and the area behind the front tab comes from
 * LookAndFeel_V2.
 */
#include "gui/lookandfeel/daRAR_CLAF_TabPanel.h"

using namespace juce;

void daRAR_CLAF_TabPanel::createTabButtonShape (TabBarButton& button, Path& p, bool, bool)
{
    const auto activeArea = button.getActiveArea();
    const auto w = (float) activeArea.getWidth();
    const auto h = (float) activeArea.getHeight();

    // A negative indent: the tab's outer edge reaches one pixel beyond its
    // base on each side.
    const float indent = -1.0f;
    // The last two points of each shape run 4 px past the base and beyond both ends, so the shape
    // closes outside the active area on its base side.
    const float overhang = 4.0f;

    // For top tabs in a 60×20 area, the path runs (0,20), (-1,0), (61,0), (60,20), (64,24),
    // (-4,24).
    switch (button.getTabbedButtonBar().getOrientation())
    {
        case TabbedButtonBar::TabsAtLeft:
            p.startNewSubPath (w, 0.0f);
            p.lineTo (0.0f, indent);
            p.lineTo (0.0f, h - indent);
            p.lineTo (w, h);
            p.lineTo (w + overhang, h + overhang);
            p.lineTo (w + overhang, -overhang);
            break;

        case TabbedButtonBar::TabsAtRight:
            p.startNewSubPath (0.0f, 0.0f);
            p.lineTo (w, indent);
            p.lineTo (w, h - indent);
            p.lineTo (0.0f, h);
            p.lineTo (-overhang, h + overhang);
            p.lineTo (-overhang, -overhang);
            break;

        case TabbedButtonBar::TabsAtBottom:
            p.startNewSubPath (0.0f, 0.0f);
            p.lineTo (indent, h);
            p.lineTo (w - indent, h);
            p.lineTo (w, 0.0f);
            p.lineTo (w + overhang, -overhang);
            p.lineTo (-overhang, -overhang);
            break;

        case TabbedButtonBar::TabsAtTop:
        default:
            p.startNewSubPath (0.0f, h);
            p.lineTo (indent, 0.0f);
            p.lineTo (w - indent, 0.0f);
            p.lineTo (w, h);
            p.lineTo (w + overhang, h + overhang);
            p.lineTo (-overhang, h + overhang);
            break;
    }

    p.closeSubPath();
    // Every corner is rounded with a 3 px radius, the overhang corners included.
    p = p.createPathWithRoundedCorners (3.0f);
}

void daRAR_CLAF_TabPanel::drawTabButton (TabBarButton& button, Graphics& g, bool isMouseOver, bool isMouseDown)
{
    Path tabShape;
    createTabButtonShape (button, tabShape, isMouseOver, isMouseDown);

    const auto activeArea = button.getActiveArea();
    // The shape's origin is the active area's corner, so it is moved into button coordinates
    // before the shadow and fill.
    tabShape.applyTransform (AffineTransform::translation ((float) activeArea.getX(), (float) activeArea.getY()));

    // A 2 px black shadow at 90% alpha, offset 1 px down, drawn beneath the fill.
    DropShadow (Colours::black.withAlpha (0.9f), 2, Point<int> (0, 1)).drawForPath (g, tabShape);

    fillTabButtonShape (button, g, tabShape, isMouseOver, isMouseDown);
    drawTabButtonText (button, g, isMouseOver, isMouseDown);
}

void daRAR_CLAF_TabPanel::drawTabButtonText (TabBarButton& button, Graphics& g, bool isMouseOver, bool isMouseDown)
{
    const auto area = button.getTextArea().toFloat();
    auto length = area.getWidth();
    auto depth = area.getHeight();

    // Side tabs swap length and depth because their text runs along the rotated axis.
    if (button.getTabbedButtonBar().isVertical())
        std::swap (length, depth);

    // The font is half the depth high and is underlined while the button has keyboard focus.
    auto font = makeFont ("Montserrat Bold", depth * 0.5f, true);
    font.setUnderline (button.hasKeyboardFocus (false));

    AffineTransform t;

    switch (button.getTabbedButtonBar().getOrientation())
    {
        case TabbedButtonBar::TabsAtLeft:
            // Left tabs turn the text a quarter turn anticlockwise from the area's bottom-left, so
            // it reads upwards; right tabs turn it clockwise from the top-right.
            t = t.rotated (MathConstants<float>::pi * -0.5f).translated (area.getX(), area.getBottom());
            break;
        case TabbedButtonBar::TabsAtRight:
            t = t.rotated (MathConstants<float>::pi * 0.5f).translated (area.getRight(), area.getY());
            break;
        case TabbedButtonBar::TabsAtTop:
        case TabbedButtonBar::TabsAtBottom:
        default:
            t = t.translated (area.getX(), area.getY());
            break;
    }

    Colour colour;

    // The front tab uses the front-text colour if the button or this look-and-feel sets one.
    // Otherwise the tab-text colour is used if set, and failing that a colour contrasting the tab
    // background.
    if (button.isFrontTab() && (button.isColourSpecified (TabbedButtonBar::frontTextColourId)
                                || isColourSpecified (TabbedButtonBar::frontTextColourId)))
        colour = findColour (TabbedButtonBar::frontTextColourId);
    else if (button.isColourSpecified (TabbedButtonBar::tabTextColourId)
             || isColourSpecified (TabbedButtonBar::tabTextColourId))
        colour = findColour (TabbedButtonBar::tabTextColourId);
    else
        colour = button.getTabBackgroundColour().contrasting();

    // Full alpha on hover or press, 80% otherwise, and 30% when disabled.
    const auto alpha = button.isEnabled() ? ((isMouseOver || isMouseDown) ? 1.0f : 0.8f) : 0.3f;

    g.setColour (colour.withMultipliedAlpha (alpha));
    g.setFont (font);
    g.addTransform (t);

    // Allows one line per 12 px of depth, at least one: a depth of 30 allows 2 lines.
    g.drawFittedText (button.getButtonText().trim(), 0, 0, (int) length, (int) depth,
                      Justification::centred, jmax (1, ((int) depth) / 12), 0.5f);
}

// Empty, so the bar itself paints no background.
void daRAR_CLAF_TabPanel::drawTabbedButtonBarBackground (TabbedButtonBar&, Graphics&)
{
}

void daRAR_CLAF_TabPanel::drawTabAreaBehindFrontButton (TabbedButtonBar& bar, Graphics& g, int w, int h)
{
    LookAndFeel_V2::drawTabAreaBehindFrontButton (bar, g, w, h);
}

void daRAR_CLAF_TabPanel::fillTabButtonShape (TabBarButton& button, Graphics& g, const Path& path,
                                              bool isMouseOver, bool isMouseDown)
{
    LookAndFeel_V2::fillTabButtonShape (button, g, path, isMouseOver, isMouseDown);
}
