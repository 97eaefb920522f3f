/*
 * Checks how QvRUNE_CLAF_FlatComboBox2 draws combo boxes and their popup menus by rendering each
 * call into a qvtest::Rendering, which exposes the pixels and the recorded text runs. The fixture
 * gives the look-and-feel the panels' colours, and its helpers draw either one whole box or one
 * menu item. The look-and-feel keeps state between calls: drawing a box records that box's name,
 * and this last name then picks the font factor for later box fonts and menu items. Each test
 * therefore draws its boxes before it queries or draws anything whose font depends on them.
 */
#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "gui/lookandfeel/QvRUNE_CLAF_FlatComboBox2.h"

using namespace juce;
using qvtest::render;

namespace
{
class FlatComboBox : public ::testing::Test
{
protected:
    // The outline is set to opaque black so that the edge pixels of a drawn box can be compared
    // exactly.
    FlatComboBox()
    {
        // The colours that the panels give their combo-box look-and-feel.
        laf.setColour (PopupMenu::backgroundColourId, Colour (0xfedddddd));
        laf.setColour (PopupMenu::textColourId, Colour (0xff080808));
        laf.setColour (PopupMenu::highlightedBackgroundColourId, Colour (0x77000000));
        laf.setColour (PopupMenu::highlightedTextColourId, Colour (0xffeeeeee));
        laf.setColour (PopupMenu::headerTextColourId, Colour (0xdd121212));
        laf.setColour (ComboBox::backgroundColourId, Colour (0xff9f9f9f));
        laf.setColour (ComboBox::arrowColourId, Colour (0xff454545));
        laf.setColour (ComboBox::textColourId, Colour (0xff242424));
        laf.setColour (ComboBox::buttonColourId, Colour (0xffcccccc));
        laf.setColour (ComboBox::outlineColourId, Colour (0xff000000));
    }

    /** Draws a box of the given name, which also makes it the last box drawn. */
    qvtest::Rendering drawBox (ComboBox& box)
    {
        // The arrow button takes the right 30 pixels. For a 120-wide box the button starts at x =
        // 90, so the arrow's centre lies at x = 105, which is the column that
        // BoxIsFlatWithOutlineAndDownArrow probes.
        return render (box.getWidth(), box.getHeight(), [&] (Graphics& g) {
            laf.drawComboBox (g, box.getWidth(), box.getHeight(), false, box.getWidth() - 30, 0, 30,
                              box.getHeight(), box);
        });
    }

    // The default item is 200 by 25. A null colour leaves the text in PopupMenu::textColourId, and
    // a non-null one is passed through as the item's own colour.
    qvtest::Rendering drawItem (const String& text, bool active, bool highlighted, bool ticked,
                                int width = 200, int height = 25, const Colour* colour = nullptr)
    {
        return render (width, height, [&] (Graphics& g) {
            // The arguments after the area are: not a separator, active, highlighted, ticked, no
            // submenu, text, empty shortcut, no icon, and colour.
            laf.drawPopupMenuItem (g, { width, height }, false, active, highlighted, ticked, false, text, {},
                                   nullptr, colour);
        });
    }

    // Members are built in declaration order and destroyed in reverse. The main look-and-feel is
    // therefore installed before laf is made and stays installed until after laf is gone, which
    // the typeface checks such as qvtest::faceOf rely on.
    qvtest::ScopedMainLookAndFeel scope;
    QvRUNE_CLAF_FlatComboBox2 laf;
};
} // namespace

TEST_F (FlatComboBox, BoxIsFlatWithOutlineAndDownArrow)
{
    ComboBox box ("Root/Scale");
    box.setLookAndFeel (&laf);
    box.setSize (120, 30);

    for (const bool enabled : { true, false })
    {
        box.setEnabled (enabled);
        const auto r = drawBox (box);

        // Column 0 and the bottom-right corner (119, 29) fall on the outline, while (20, 15) lies
        // inside the fill.
        EXPECT_EQ (r.pixel (0, 15).getARGB(), 0xff000000u);
        EXPECT_EQ (r.pixel (119, 29).getARGB(), 0xff000000u);
        EXPECT_EQ (r.pixel (20, 15).getARGB(), 0xff9f9f9fu);

        // The triangle's centre: (90 + 15, 0.45..0.65 of the height) in the text colour.
        const auto arrowColour = Colour (0xff9f9f9f).overlaidWith (Colour (0xff242424).withMultipliedAlpha (enabled ? 1.0f : 0.3f));
        // The tolerance of 2 allows for blending. When enabled, the text colour covers the fill
        // fully. When disabled, it is drawn at 0.3 alpha, giving about 0.3 × 0x24 + 0.7 × 0x9f ≈
        // 0x7a per channel.
        EXPECT_TRUE (qvtest::nearlyEqual (r.pixel (105, 15), arrowColour, 2)) << "enabled " << enabled;
        // Outside the triangle, above its top edge.
        EXPECT_EQ (r.pixel (105, 12).getARGB(), 0xff9f9f9fu);
    }
}

// The box font's size depends on the last box drawn, not on the box passed in. For a 20-high box,
// a factor of 0.75 gives 15 and "Copy/Paste" as the last box gives 16.
TEST_F (FlatComboBox, RemembersTheLastBoxAndSizesItsFontByIt)
{
    ComboBox copyPaste ("Copy/Paste"), other ("Step Size");
    copyPaste.setSize (100, 20);
    other.setSize (100, 20);

    // A freshly made look-and-feel has drawn no box, so the last name starts empty.
    EXPECT_TRUE (laf.getLastBoxName().isEmpty());

    // Before the first paint the name is unknown, so "Copy/Paste" still gets 0.75.
    EXPECT_FLOAT_EQ (laf.getComboBoxFont (copyPaste).getHeight(), 15.0f);

    drawBox (copyPaste);
    EXPECT_EQ (laf.getLastBoxName(), "Copy/Paste");
    // Drawing "Copy/Paste" raised its factor from 0.75 to 0.8: 0.8 × 20 = 16.
    EXPECT_FLOAT_EQ (laf.getComboBoxFont (copyPaste).getHeight(), 16.0f);

    const auto font = laf.getComboBoxFont (other);
    EXPECT_EQ (font.getTypefaceName(), "Robot Medium");
    EXPECT_TRUE (font.isBold());
    EXPECT_FLOAT_EQ (font.getHeight(), 16.0f); // still the last box's factor, applied to this height

    drawBox (other);
    EXPECT_EQ (laf.getLastBoxName(), "Step Size");
    // Drawing "Step Size" replaces the remembered name, so "Copy/Paste" falls back to 0.75 × 20 =
    // 15.
    EXPECT_FLOAT_EQ (laf.getComboBoxFont (copyPaste).getHeight(), 15.0f);
}

TEST_F (FlatComboBox, BoxTextLabelLeavesRoomForTheArrow)
{
    ComboBox box ("Step Size");
    box.setSize (100, 20);

    std::unique_ptr<Label> label (laf.createComboBoxTextBox (box));
    EXPECT_TRUE (label->getName().isEmpty());
    EXPECT_TRUE (label->getText().isEmpty());

    laf.positionComboBoxText (box, *label);
    // The label is inset by 1 on each side and loses 14 more pixels on the right for the arrow:
    // 100 − 2 − 14 = 84 wide and 20 − 2 = 18 high.
    EXPECT_EQ (label->getBounds(), Rectangle<int> (1, 1, 98 - 14, 18));
    // No box has been drawn yet in this test, so the factor is 0.75 of the box height of 20.
    EXPECT_FLOAT_EQ (label->getFont().getHeight(), 15.0f);

    label->setText ("Major", dontSendNotification);
    label->setColour (Label::textColourId, Colour (0xff242424));
    const auto r = render (label->getWidth(), label->getHeight(), [&] (Graphics& g) { laf.drawLabel (g, *label); });

    ASSERT_EQ (r.texts.size(), 1u);
    EXPECT_EQ (r.texts[0].text, "Major");
    EXPECT_EQ (r.texts[0].font.getTypefaceName(), "Montserrat Regular");
    // Drawing uses the label's own height: 0.76 × 18 = 13.68, and the expected height is 13.
    EXPECT_FLOAT_EQ (r.texts[0].font.getHeight(), 13.0f); // t (0.76 * 18)
    EXPECT_EQ (r.texts[0].colour.getARGB(), 0xff242424u);
    // The text starts a couple of pixels in from the label's left edge.
    EXPECT_GE (r.texts[0].origin.x, 2.0f);
    EXPECT_LT (r.texts[0].origin.x, 4.0f);
}

TEST_F (FlatComboBox, MenuItemFontFollowsTheLastBox)
{
    struct Case { const char* boxName; float expectedHeight; };
    // Every item is 25 high, so the expected heights are factors of 0.68, 0.8, 1.0 and 0.68 of 25.
    const Case cases[] = {
        { "", 17.0f },              // the plug-in and preset menus: 0.68 of the item height
        { "Root/Scale", 20.0f },
        { "Copy/Paste", 25.0f },
        { "Step Size", 17.0f },
    };

    for (const auto& c : cases)
    {
        ComboBox box (c.boxName);
        box.setSize (100, 20);

        // The empty-name case draws no box and relies on the fixture's last name still being
        // empty. It must therefore stay first: after any other case, the look-and-feel would still
        // remember that case's box.
        if (String (c.boxName).isNotEmpty())
            drawBox (box);

        const auto r = drawItem ("Dorian", true, false, false);
        ASSERT_EQ (r.texts.size(), 1u) << c.boxName;
        EXPECT_EQ (r.texts[0].text, "Dorian");
        EXPECT_EQ (r.texts[0].font.getTypefaceName(), "Robot Regular");
        // The requested name and the resolved face differ: "Robot Regular" is served by the
        // embedded "Roboto Regular" face, while the font object keeps its bold flag.
        EXPECT_EQ (qvtest::faceOf (r.texts[0].font), "Roboto Regular");
        EXPECT_TRUE (r.texts[0].font.isBold());
        EXPECT_FLOAT_EQ (r.texts[0].font.getHeight(), c.expectedHeight) << c.boxName;
    }
}

TEST_F (FlatComboBox, MenuItemColoursAndOpacity)
{
    struct Case { bool active, highlighted, ticked; uint32 expectedText; };
    // The 0.3 opacity turns alpha 0xff into 0x4c (255 × 0.3 = 76.5). A tick overrides the dimming
    // of an inactive item, and highlighting switches to the highlighted text colour.
    const Case cases[] = {
        { true, false, false, 0xff080808 },
        { false, false, false, 0x4c080808 },   // disabled: opacity 0.3
        { false, false, true, 0xff080808 },    // disabled but ticked: full opacity
        { true, true, false, 0xffeeeeee },
        { false, true, false, 0x4ceeeeee },
    };

    for (const auto& c : cases)
    {
        const auto r = drawItem ("Item", c.active, c.highlighted, c.ticked);
        const auto textRun = std::find_if (r.texts.begin(), r.texts.end(),
                                           [] (const qvtest::DrawnText& t) { return t.text == "Item"; });
        ASSERT_NE (textRun, r.texts.end());
        EXPECT_TRUE (qvtest::nearlyEqual (textRun->colour, Colour (c.expectedText)))
            << "active " << c.active << " highlighted " << c.highlighted << " ticked " << c.ticked
            << ": " << textRun->colour.toDisplayString (true);

        // The highlight fills the item less one pixel.
        EXPECT_EQ (r.pixel (1, 1).getAlpha(), c.highlighted ? 0x77 : 0x00);
        // The top-left pixel stays clear in every case because the highlight is inset by one
        // pixel.
        EXPECT_EQ (r.pixel (0, 0).getAlpha(), 0x00);
    }

    const Colour own (0xff3366ff);
    // An explicit item colour replaces the menu text colour even for a plain active item.
    const auto r = drawItem ("Item", true, false, false, 200, 25, &own);
    ASSERT_FALSE (r.texts.empty());
    EXPECT_EQ (r.texts[0].colour, own);
}

TEST_F (FlatComboBox, MenuItemTextSitsRightOfTheTickArea)
{
    const auto plain = drawItem ("Item", true, false, false);
    const auto ticked = drawItem ("Item", true, false, true);

    ASSERT_FALSE (plain.texts.empty());
    // r = (1, 1, 198, 23); the tick area takes 23 * 5 / 4 = 28 pixels.
    EXPECT_NEAR (plain.texts[0].origin.x, 29.0f, 1.5f);

    // The tick is drawn in the left half of the tick area, reduced by 3.
    bool inkInTickArea = false, inkInRightHalf = false;
    // The scan splits the tick area at x = 15: ink must appear in columns 4 to 14 and none in
    // columns 16 to 27, the right part of the 28-pixel area.
    for (int y = 0; y < 25; ++y)
    {
        for (int x = 4; x < 15; ++x)
            inkInTickArea |= ticked.pixel (x, y).getAlpha() > 0;
        for (int x = 16; x < 28; ++x)
            inkInRightHalf |= ticked.pixel (x, y).getAlpha() > 0;
    }

    EXPECT_TRUE (inkInTickArea);
    EXPECT_FALSE (inkInRightHalf);
}

TEST_F (FlatComboBox, MenuSeparatorAndBackground)
{
    const auto separator = render (100, 10, [&] (Graphics& g) {
        laf.drawPopupMenuItem (g, { 100, 10 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
    });

    // r = (5, 0, 90, 10); the strips lie at rows 4 and 5.
    EXPECT_EQ (separator.pixel (50, 4).getARGB(), 0x33000000u);
    // The two strips have different darkness (alpha 0x33 above, 0x44 below), and x = 4 lies
    // outside the inset rectangle, so it stays transparent.
    EXPECT_EQ (separator.pixel (50, 5).getARGB(), 0x44000000u);
    EXPECT_EQ (separator.pixel (4, 4).getARGB(), 0u);
    EXPECT_TRUE (separator.allPixelsAre ({ 0, 0, 100, 4 }, Colour()));
    EXPECT_TRUE (separator.allPixelsAre ({ 0, 6, 100, 4 }, Colour()));

    const auto background = render (100, 60, [&] (Graphics& g) { laf.drawPopupMenuBackground (g, 100, 60); });
    // The fill is the menu background colour, checked within a tolerance of 2 at the centre.
    EXPECT_TRUE (qvtest::nearlyEqual (background.pixel (50, 30), Colour (0xfedddddd), 2))
        << background.pixel (50, 30).toDisplayString (true);
    EXPECT_LT (background.pixel (0, 0).getAlpha(), 0x20); // rounded corner
    // The outline: the dark text colour at alpha 0.6 over the fill.
    EXPECT_LT (background.pixel (50, 0).getBrightness(), 0.7f);
}

TEST_F (FlatComboBox, MenuSectionHeaderAndLegacyMethods)
{
    const auto r = render (200, 30, [&] (Graphics& g) { laf.drawPopupMenuSectionHeader (g, { 200, 30 }, "Scales"); });
    ASSERT_EQ (r.texts.size(), 1u);
    EXPECT_EQ (r.texts[0].text, "Scales");
    EXPECT_EQ (r.texts[0].font.getTypefaceName(), "Robot Medium");
    EXPECT_TRUE (r.texts[0].font.isItalic());
    EXPECT_FALSE (r.texts[0].font.isBold());
    // The header is drawn in an italic, non-bold medium face at 15 for a 30-high area, in the
    // header colour including its 0xdd alpha.
    EXPECT_FLOAT_EQ (r.texts[0].font.getHeight(), 15.0f);
    EXPECT_EQ (r.texts[0].colour.getARGB(), 0xdd121212u);

    EXPECT_FLOAT_EQ (laf.getPopupMenuFont().getHeight(), 17.0f);
    EXPECT_EQ (laf.getPopupMenuFont().getTypefaceName(), Font::getDefaultSansSerifFontName());

    LookAndFeel_V2 classic;
    int w = 0, h = 0, cw = 0, ch = 0;
    // For ordinary items the ideal size is the same as LookAndFeel_V2 gives, so the measurement is
    // taken against a classic look-and-feel.
    laf.getIdealPopupMenuItemSize ("Save preset", false, 0, w, h);
    classic.getIdealPopupMenuItemSize ("Save preset", false, 0, cw, ch);
    EXPECT_EQ (w, cw);
    EXPECT_EQ (h, ch);
    // A separator with a standard item height of 24 asks for 50 by 12, half that height.
    laf.getIdealPopupMenuItemSize ({}, true, 24, w, h);
    EXPECT_EQ (w, 50);
    EXPECT_EQ (h, 12);
}
