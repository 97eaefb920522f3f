/*
 * Checks the tab panel and group component look-and-feels by calling their shape and drawing
 * methods directly, then inspecting paths, pixels and recorded text runs. The TabPanel fixture
 * owns a daRAR_CLAF_TabPanel whose outline and text colours are set in its constructor. Its
 * makeBar builds two-tab bars in any orientation that use this look-and-feel. Several checks
 * compare against LookAndFeel_V2 to show where the shapes differ or the drawing matches, and the
 * last test renders group outlines at three heights, enabled and disabled.
 */
#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "gui/lookandfeel/QvCLAF_GroupComponent.h"
#include "gui/lookandfeel/daRAR_CLAF_TabPanel.h"

using namespace juce;
using qvtest::render;

namespace
{
class TabPanel : public ::testing::Test
{
protected:
    TabPanel()
    {
        laf.setColour (TabbedComponent::outlineColourId, Colour (0xff000000));
        laf.setColour (TabbedButtonBar::frontTextColourId, Colour (0xff171717));
        laf.setColour (TabbedButtonBar::tabTextColourId, Colour (0xff454545));
    }

    // Tab 0 ("Play", light) is the front tab and tab 1 ("Chain", dark) sits behind it; -1 appends,
    // and the bar is 300 long and 30 deep in either orientation.
    std::unique_ptr<TabbedButtonBar> makeBar (TabbedButtonBar::Orientation orientation)
    {
        auto bar = std::make_unique<TabbedButtonBar> (orientation);
        bar->setLookAndFeel (&laf);
        bar->addTab ("Play", Colour (0xffcccccc), -1);
        bar->addTab ("Chain", Colour (0xff555555), -1);
        bar->setCurrentTabIndex (0, false);
        bar->setBounds (0, 0, bar->isVertical() ? 30 : 300, bar->isVertical() ? 300 : 30);
        return bar;
    }

    qvtest::ScopedMainLookAndFeel scope;
    // Bars are locals of each test body and are destroyed before this member, so laf outlives
    // every bar set to use it.
    daRAR_CLAF_TabPanel laf;
};
} // namespace

TEST_F (TabPanel, TabOuterEdgeIsOnePixelWiderThanItsBase)
{
    // For each orientation: a point just outside the base's side edges near the
    // outer edge lies inside the shape; one further out does not.
    struct Case
    {
        TabbedButtonBar::Orientation orientation;
        // Points get the active area's width and height so the bottom and right cases can sit 5
        // pixels from the far edge; -0.4 lies just past the base's side and -1.5 beyond the
        // one-pixel widening.
        std::function<Point<float> (float w, float h)> insideNearOuterEdge, outside;
    };

    const Case cases[] = {
        { TabbedButtonBar::TabsAtTop,
          [] (float, float) { return Point<float> (-0.4f, 5.0f); },
          [] (float, float) { return Point<float> (-1.5f, 5.0f); } },
        { TabbedButtonBar::TabsAtBottom,
          [] (float, float h) { return Point<float> (-0.4f, h - 5.0f); },
          [] (float, float h) { return Point<float> (-1.5f, h - 5.0f); } },
        { TabbedButtonBar::TabsAtLeft,
          [] (float, float) { return Point<float> (5.0f, -0.4f); },
          [] (float, float) { return Point<float> (5.0f, -1.5f); } },
        { TabbedButtonBar::TabsAtRight,
          [] (float w, float) { return Point<float> (w - 5.0f, -0.4f); },
          [] (float w, float) { return Point<float> (w - 5.0f, -1.5f); } },
    };

    for (const auto& c : cases)
    {
        auto bar = makeBar (c.orientation);
        auto* button = bar->getTabButton (0);
        ASSERT_NE (button, nullptr);

        const auto area = button->getActiveArea();
        const auto w = (float) area.getWidth(), h = (float) area.getHeight();

        Path shape;
        // The shape for a tab that is neither hovered nor pressed.
        laf.createTabButtonShape (*button, shape, false, false);

        EXPECT_TRUE (shape.contains (c.insideNearOuterEdge (w, h))) << (int) c.orientation;
        EXPECT_FALSE (shape.contains (c.outside (w, h))) << (int) c.orientation;

        // The overhang of 4 reaches beyond the base.
        const auto bounds = shape.getBounds();
        // An overhang of 4 on each side makes the span along the bar the tab's length plus 8,
        // within one pixel.
        EXPECT_NEAR (bar->isVertical() ? bounds.getHeight() : bounds.getWidth(),
                     (bar->isVertical() ? h : w) + 8.0f, 1.0f);

        // The classic shape, with its positive indent, stays inside the base.
        Path classic;
        LookAndFeel_V2 v2;
        v2.createTabButtonShape (*button, classic, false, false);
        // LookAndFeel_V2 leaves the same point out, so this case tells the two shapes apart.
        EXPECT_FALSE (classic.contains (c.insideNearOuterEdge (w, h))) << (int) c.orientation;
    }
}

TEST_F (TabPanel, TabTextIsMontserratBoldInTheBarsColours)
{
    auto bar = makeBar (TabbedButtonBar::TabsAtTop);

    struct Case { int tab; bool over; uint32 expected; };
    // The front tab uses frontTextColourId and the others tabTextColourId; 0xcc is 204, 0.8 of
    // 255, and hover makes the text opaque.
    const Case cases[] = {
        { 0, false, 0xcc171717 },   // front tab, 0.8 alpha
        { 0, true, 0xff171717 },
        { 1, false, 0xcc454545 },
        { 1, true, 0xff454545 },
    };

    for (const auto& c : cases)
    {
        auto* button = bar->getTabButton (c.tab);
        const auto r = render (button->getWidth(), button->getHeight(), [&] (Graphics& g) {
            laf.drawTabButtonText (*button, g, c.over, false);
        });

        ASSERT_EQ (r.texts.size(), 1u);
        EXPECT_EQ (r.texts[0].text, c.tab == 0 ? "Play" : "Chain");
        EXPECT_EQ (r.texts[0].font.getTypefaceName(), "Montserrat Bold");
        EXPECT_TRUE (r.texts[0].font.isBold());
        // The text height is half the text area's height.
        EXPECT_FLOAT_EQ (r.texts[0].font.getHeight(), 0.5f * (float) button->getTextArea().getHeight());
        EXPECT_TRUE (qvtest::nearlyEqual (r.texts[0].colour, Colour (c.expected))) << c.tab << " " << c.over;
    }

    bar->setEnabled (false);
    auto* button = bar->getTabButton (1);
    const auto r = render (button->getWidth(), button->getHeight(), [&] (Graphics& g) {
        laf.drawTabButtonText (*button, g, true, false);
    });
    ASSERT_EQ (r.texts.size(), 1u);
    // Disabled, even when hovered, the alpha is 76, about 0.3 of 255.
    EXPECT_EQ (r.texts[0].colour.getAlpha(), 76);
}

TEST_F (TabPanel, InactiveCaptionsContrastWithTheirTab)
{
    // The settings column's tabs: all in the tab colour, on the editor's
    // near-black background. Caption ink against the tab around it, as drawn.
    auto bar = std::make_unique<TabbedButtonBar> (TabbedButtonBar::TabsAtTop);
    bar->setLookAndFeel (&laf);
    for (const auto* name : { "Block Chainer", "Copy/Paste", "Setting" })
        bar->addTab (name, Colour (0xffcccccc), -1);
    bar->setCurrentTabIndex (0, false);
    bar->setBounds (0, 0, 300, 24);

    for (int tab = 1; tab < 3; ++tab)
    {
        auto* button = bar->getTabButton (tab);
        const auto r = render (button->getWidth(), button->getHeight(), [&] (Graphics& g) {
            // Painting the near-black background first means any part of the tab left transparent
            // shows it.
            g.fillAll (Colour (0xff070707));
            laf.drawTabButton (*button, g, false, false);
        });

        const auto text = button->getTextArea();
        // The tab colour is sampled one pixel inside the text area's top-left corner, where no
        // glyph is expected; the darkest pixel in the area is taken as the caption ink.
        const auto tabColour = r.pixel (text.getX() + 1, text.getY() + 1);
        Colour darkest = tabColour;

        for (int y = text.getY(); y < text.getBottom(); ++y)
            for (int x = text.getX(); x < text.getRight(); ++x)
                if (r.pixel (x, y).getPerceivedBrightness() < darkest.getPerceivedBrightness())
                    darkest = r.pixel (x, y);

        // Each inactive tab needs a ratio of at least 3 between its ink and its tab colour.
        EXPECT_GE (qvtest::contrastRatio (darkest, tabColour), 3.0) << tab;
    }
}

TEST_F (TabPanel, DrawsTheTabWithItsColourAndNoBarBackground)
{
    auto bar = makeBar (TabbedButtonBar::TabsAtTop);
    auto* front = bar->getTabButton (0);

    const auto r = render (front->getWidth(), front->getHeight(), [&] (Graphics& g) {
        laf.drawTabButton (*front, g, false, false);
    });

    // Inside the tab, away from the text: the front tab's own colour.
    const auto area = front->getActiveArea();
    // Sampled 4 pixels inside the active area's left edge, clear of the caption.
    EXPECT_EQ (r.pixel (area.getX() + 4, area.getCentreY()).getARGB(), 0xffccccccu);
    EXPECT_FALSE (r.texts.empty());

    const auto background = render (300, 30, [&] (Graphics& g) { laf.drawTabbedButtonBarBackground (*bar, g); });
    // The bar background draws nothing.
    EXPECT_TRUE (background.isBlank());

    // The area behind the front tab is the classic one.
    LookAndFeel_V2 v2;
    const auto mine = render (300, 30, [&] (Graphics& g) { laf.drawTabAreaBehindFrontButton (*bar, g, 300, 30); });
    const auto classic = render (300, 30, [&] (Graphics& g) { v2.drawTabAreaBehindFrontButton (*bar, g, 300, 30); });
    // The bottom row behind the front tab is one colour, the same as V2 draws, and row 28 matches
    // V2 at the centre.
    EXPECT_TRUE (mine.allPixelsAre ({ 0, 29, 300, 1 }, classic.pixel (10, 29)));
    EXPECT_EQ (mine.pixel (150, 28), classic.pixel (150, 28));
}

//==============================================================================
TEST (GroupComponentLookAndFeel, OutlineAndTitleScaleWithTheGroup)
{
    qvtest::ScopedMainLookAndFeel scope;
    QvCLAF_GroupComponent laf;

    GroupComponent group ("group", "Copy");
    group.setColour (GroupComponent::outlineColourId, Colour (0xff808080));
    group.setColour (GroupComponent::textColourId, Colour (0xffdddddd));

    for (const int height : { 60, 100, 200 })
    {
        for (const bool enabled : { true, false })
        {
            group.setEnabled (enabled);
            group.setSize (300, height);

            const auto r = render (300, height, [&] (Graphics& g) {
                laf.drawGroupComponentOutline (g, 300, height, "Copy", Justification::centredLeft, group);
            });

            ASSERT_EQ (r.texts.size(), 1u);
            const auto& title = r.texts[0];
            EXPECT_EQ (title.text, "Copy");
            EXPECT_EQ (title.font.getTypefaceName(), "Montserrat Bold");
            // The title height is 0.22 of the group height: 13.2, 22 and 44 for heights 60, 100
            // and 200.
            EXPECT_FLOAT_EQ (title.font.getHeight(), (float) height * 0.22f);
            // A disabled group halves the alpha of both title and outline.
            EXPECT_EQ (title.colour.getARGB(), Colour (0xffdddddd).withMultipliedAlpha (enabled ? 1.0f : 0.5f).getARGB());

            // The whole title lies within the component.
            EXPECT_GE (title.origin.y - title.font.getAscent(), -0.5f) << height;

            // The 2-pixel outline runs down the left side at x = 3.
            const auto side = r.pixel (3, height / 2 + 10);
            // Column 3 carries the outline colour within 2, and column 6 is clear, so the outline
            // ends before it.
            EXPECT_TRUE (qvtest::nearlyEqual (side, Colour (0xff808080).withMultipliedAlpha (enabled ? 1.0f : 0.5f), 2))
                << side.toDisplayString (true);
            EXPECT_EQ (r.pixel (6, height / 2 + 10).getAlpha(), 0);

            // The top line starts after the title's gap.
            const int lineY = (int) (title.font.getAscent() - 3.0f);
            EXPECT_GT (r.pixel (290, lineY).getAlpha(), 0);
            EXPECT_EQ (r.pixel ((int) title.origin.x - 3, lineY).getAlpha(), 0);
        }
    }
}
