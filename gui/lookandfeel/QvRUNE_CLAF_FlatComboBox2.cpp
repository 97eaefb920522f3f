/*
 * Draws flat combo boxes, the label that shows their text, and the popup menus they open. Each
 * paint of a box stores its name in lastBoxName, and getComboBoxFont and getMenuItemFont read it
 * back, so the fonts of a box and its menu follow whichever box this object painted most recently.
 * drawPopupMenuItem sets the general popup font first and then replaces it with getMenuItemFont,
 * but it keeps the general font's metrics for sizing the submenu arrow and the shortcut text. The
 * scroll arrows, ideal item sizes and menu-bar fonts pass straight through to LookAndFeel_V2.
 */
#include "gui/lookandfeel/QvRUNE_CLAF_FlatComboBox2.h"

using namespace juce;

//==============================================================================
void QvRUNE_CLAF_FlatComboBox2::drawComboBox (Graphics& g, int, int, bool, int buttonX, int buttonY,
                                              int buttonW, int buttonH, ComboBox& box)
{
    // The name is stored before anything else so that later font queries for this box and for its
    // menu see it; if several boxes share this object, the one painted last decides.
    lastBoxName = box.getName();

    g.fillAll (box.findColour (ComboBox::backgroundColourId));
    g.setColour (box.findColour (ComboBox::outlineColourId));
    g.drawRect (box.getLocalBounds(), 1);

    const auto bx = (float) buttonX, by = (float) buttonY;
    const auto bw = (float) buttonW, bh = (float) buttonH;

    Path arrow;
    // A downward triangle in the button area, with its apex at 65% of the height and its base
    // corners at 45% of the height, 30% and 70% across; for a 20×20 button at (100,0) the points
    // are (110,13), (114,9) and (106,9).
    arrow.addTriangle (bx + 0.5f * bw, by + 0.65f * bh,
                       bx + 0.7f * bw, by + 0.45f * bh,
                       bx + 0.3f * bw, by + 0.45f * bh);

    // A disabled box draws its arrow at 30% of the text colour's alpha.
    g.setColour (box.findColour (ComboBox::textColourId).withMultipliedAlpha (box.isEnabled() ? 1.0f : 0.3f));
    g.fillPath (arrow);
}

Font QvRUNE_CLAF_FlatComboBox2::getComboBoxFont (ComboBox& box)
{
    // The "Copy/Paste" box gets 80% of the box height instead of 75%, so a 25 px box gives 20 px
    // rather than 18.75 px.
    const float factor = lastBoxName == "Copy/Paste" ? 0.8f : 0.75f;
    return makeFont ("Robot Medium", (float) box.getHeight() * factor, true);
}

Label* QvRUNE_CLAF_FlatComboBox2::createComboBoxTextBox (ComboBox&)
{
    // A bare label with empty name and text; the box places it through positionComboBoxText.
    return new Label (String(), String());
}

void QvRUNE_CLAF_FlatComboBox2::positionComboBoxText (ComboBox& box, Label& label)
{
    auto r = box.getLocalBounds().reduced (1);
    // Leaves a strip for the arrow on the right that is 80% of the inner height wide: a 30 px box
    // has an inner height of 28, so 22 px (trunc of 22.4) is removed.
    r.removeFromRight (trunc (0.8 * r.getHeight()));

    label.setBounds (r);
    // drawLabel below does not read the label's font and draws with its own.
    label.setFont (getComboBoxFont (box));
}

void QvRUNE_CLAF_FlatComboBox2::drawLabel (Graphics& g, Label& label)
{
    auto r = label.getLocalBounds();
    // The left inset is 8% of the width but at most 2 px: a 100 px label gets 2, and a 20 px label
    // gets trunc(1.6) = 1.
    r.removeFromLeft (jmin (trunc (0.08 * label.getWidth()), 2));

    g.setColour (label.findColour (Label::textColourId));
    // Text height is 76% of the remaining height in whole pixels, drawn on one line that may be
    // squeezed horizontally down to 0.3.
    g.setFont (makeFont ("Montserrat Regular", (float) trunc (0.76 * r.getHeight()), true));
    g.drawFittedText (label.getText(), r, Justification::left, 1, 0.3f);
}

//==============================================================================
void QvRUNE_CLAF_FlatComboBox2::drawPopupMenuBackground (Graphics& g, int width, int height)
{
    // Fills the whole menu with 4 px rounded corners, then draws a 1 px outline in the menu text
    // colour at 60% alpha.
    const auto area = Rectangle<int> (width, height).toFloat();

    g.setColour (findColour (PopupMenu::backgroundColourId));
    g.fillRoundedRectangle (area, 4.0f);

    g.setColour (findColour (PopupMenu::textColourId).withAlpha (0.6f));
    g.drawRoundedRectangle (area, 4.0f, 1.0f);
}

Font QvRUNE_CLAF_FlatComboBox2::getMenuItemFont (int itemHeight) const
{
    const auto h = (float) itemHeight;

    // Fonts follow the last painted box: the full item height for "Copy/Paste", 80% for
    // "Root/Scale", 68% otherwise; a 25 px item gives 25, 20 or 17 px.
    if (lastBoxName == "Copy/Paste")
        return makeFont ("Robot Regular", h, true);

    if (lastBoxName == "Root/Scale")
        return makeFont ("Robot Regular", 0.8f * h, true);

    return makeFont ("Robot Regular", 0.68f * h, true);
}

void QvRUNE_CLAF_FlatComboBox2::drawPopupMenuItem (Graphics& g, const Rectangle<int>& area, bool isSeparator,
                                                   bool isActive, bool isHighlighted, bool isTicked,
                                                   bool hasSubMenu, const String& text,
                                                   const String& shortcutKeyText, const Drawable* icon,
                                                   const Colour* textColourToUse)
{
    // A separator is two 1 px lines, the lower one darker, placed just above the middle of the
    // area with a 5 px inset on each side; in a 10 px area they sit on rows 4 and 5.
    if (isSeparator)
    {
        auto r = area.reduced (5, 0);
        r.removeFromTop (r.getHeight() / 2 - 1);

        g.setColour (Colour (0x33000000));
        g.fillRect (r.removeFromTop (1));

        g.setColour (Colour (0x44000000));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    // A colour passed in by the caller takes priority over the look-and-feel's menu text colour.
    const auto textColour = textColourToUse != nullptr ? *textColourToUse
                                                       : findColour (PopupMenu::textColourId);
    auto r = area.reduced (1);

    // A highlighted item fills its inset area and switches to the highlighted text colour, so
    // textColour goes unused.
    if (isHighlighted)
    {
        g.setColour (findColour (PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        g.setColour (findColour (PopupMenu::highlightedTextColourId));
    }
    else
    {
        g.setColour (textColour);
    }

    // Inactive items without a tick are drawn at 30% opacity; a ticked item stays opaque even when
    // inactive.
    if (! isActive && ! isTicked)
        g.setOpacity (0.3f);

    // menuFont is 17 px, capped at the area height divided by 0.7 (a 10 px item caps it at about
    // 14.3). It is replaced as the drawing font on the next step but still sizes the arrow and the
    // shortcut.
    auto menuFont = getPopupMenuFont();
    menuFont.setHeight (jmin (menuFont.getHeight(), (float) area.getHeight() / 0.7f));
    g.setFont (menuFont);
    g.setFont (getMenuItemFont (area.getHeight()));

    // The icon column is 5/4 of the row height wide with a 3 px inset, and only its left half
    // holds the icon or tick: a 24 px item (22 px after the 1 px inset) gives a 27 px column,
    // 21×16 after the inset, and a 10×16 icon box.
    auto iconArea = r.removeFromLeft ((r.getHeight() * 5) / 4).reduced (3);
    const auto iconBounds = iconArea.withWidth (iconArea.getWidth() / 2).toFloat();

    if (icon != nullptr)
    {
        icon->drawWithin (g, iconBounds, RectanglePlacement::centred | RectanglePlacement::onlyReduceInSize, 1.0f);
    }
    else if (isTicked)
    {
        const auto tick = getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (iconBounds, true));
    }

    // The submenu arrow points right at the right edge, centred vertically, with a height of 60%
    // of menuFont's ascent.
    if (hasSubMenu)
    {
        const auto arrowH = 0.6f * menuFont.getAscent();
        const auto x = (float) r.removeFromRight ((int) arrowH).getX();
        const auto cy = (float) r.getCentreY();

        Path arrow;
        arrow.addTriangle (x, cy - arrowH * 0.5f, x, cy + arrowH * 0.5f, x + arrowH * 0.6f, cy);
        g.fillPath (arrow);
    }

    // Keeps a right margin of 5% of the full item width.
    r.removeFromRight (trunc (0.05 * area.getWidth()));

    // y is the offset itself rather than r's top, so the text moves down by 10% of the row height
    // and loses that much height: for a 22 px r the offset is 2, giving a 20 px tall area.
    const int offset = trunc (0.1 * r.getHeight());
    const Rectangle<int> textArea (r.getX(), offset, r.getWidth(), r.getHeight() - offset);

    // One line, which may be squeezed horizontally down to 0.01.
    g.drawFittedText (text, textArea, Justification::centredLeft, 1, 0.01f);

    if (shortcutKeyText.isNotEmpty())
    {
        // The shortcut uses menuFont at 75% height and 95% width, right-aligned in the same area
        // as the item text.
        auto shortcutFont = menuFont;
        shortcutFont.setHeight (shortcutFont.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        g.drawText (shortcutKeyText, textArea, Justification::centredRight, true);
    }
}

void QvRUNE_CLAF_FlatComboBox2::drawPopupMenuSectionHeader (Graphics& g, const Rectangle<int>& area,
                                                            const String& sectionName)
{
    g.setColour (findColour (PopupMenu::headerTextColourId));
    // Italic "Robot Medium" at half the area height, built directly with Font rather than through
    // makeFont.
    g.setFont (Font ("Robot Medium", (float) trunc (0.5 * area.getHeight()), Font::italic));
    g.drawFittedText (sectionName, area, Justification::centred, 1, 0.3f);
}

Font QvRUNE_CLAF_FlatComboBox2::getPopupMenuFont()
{
    // A fixed 17 px, which drawPopupMenuItem also reads for the arrow and shortcut sizes.
    return Font (17.0f);
}

void QvRUNE_CLAF_FlatComboBox2::drawPopupMenuUpDownArrow (Graphics& g, int width, int height, bool isScrollUpArrow)
{
    // Delegates unchanged to LookAndFeel_V2, as the next two overrides do.
    LookAndFeel_V2::drawPopupMenuUpDownArrow (g, width, height, isScrollUpArrow);
}

void QvRUNE_CLAF_FlatComboBox2::getIdealPopupMenuItemSize (const String& text, bool isSeparator,
                                                           int standardMenuItemHeight, int& idealWidth,
                                                           int& idealHeight)
{
    LookAndFeel_V2::getIdealPopupMenuItemSize (text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight);
}

Font QvRUNE_CLAF_FlatComboBox2::getMenuBarFont (MenuBarComponent& menuBar, int itemIndex, const String& itemText)
{
    return LookAndFeel_V2::getMenuBarFont (menuBar, itemIndex, itemText);
}
