/*
 * Renders buttons through the custom look-and-feel classes with qvtest::renderButton and checks
 * the result: the captured text calls (string, font, colour) and the pixels of the image. The
 * fixture keeps a main look-and-feel in scope for each test and owns one instance each of the
 * menu, mute and undo/redo look-and-feels. Cases vary the button text, size, toggle, hover and
 * pressed states. The undo/redo checks work on the icon path geometry as well as on the drawn
 * pixels, comparing undo against a mirrored redo.
 */
#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "gui/lookandfeel/BarButtonLookAndFeels.h"

using namespace juce;
using qvtest::renderButton;

namespace
{
class BarButtons : public ::testing::Test
{
protected:
    // Declared first, so it is in place before the look-and-feels are built and is destroyed only
    // after them.
    qvtest::ScopedMainLookAndFeel scope;
    DaRAR_CLAF_MenuButton menu;
    QvCLAF_MidiMuteButton mute;
    QvCLAF_UndoRedoButton undoRedo;
};

// Checks the one-pixel black outline on all four edges; the interior pixel checks below stay
// inside it.
void expectBlackFrame (const qvtest::Rendering& r)
{
    const auto w = r.image.getWidth(), h = r.image.getHeight();
    EXPECT_TRUE (r.allPixelsAre ({ 0, 0, w, 1 }, Colours::black));
    EXPECT_TRUE (r.allPixelsAre ({ 0, h - 1, w, 1 }, Colours::black));
    EXPECT_TRUE (r.allPixelsAre ({ 0, 0, 1, h }, Colours::black));
    EXPECT_TRUE (r.allPixelsAre ({ w - 1, 0, 1, h }, Colours::black));
}
} // namespace

TEST_F (BarButtons, MenuButtonWordsInMontserratAndArrowsAsTriangles)
{
    struct Case { const char* text; const char* typeface; float height; const char* face; };
    // 0.72 × 26 = 18.72, drawn at height 18; the text is drawn without its spaces, so "Free
    // version" comes out as "Freeversion".
    const Case cases[] = {
        { "Menu", "Montserrat Bold", 18.0f, "Montserrat Bold" },       // t (0.72 * 26)
        { "Free version", "Montserrat Bold", 18.0f, "Montserrat Bold" },
        { "q", "Montserrat Bold", 18.0f, "Montserrat Bold" },
    };

    for (const auto& c : cases)
    {
        TextButton button (c.text);
        button.setButtonText (c.text);
        button.setSize (120, 26);

        for (const bool over : { false, true })
        {
            const auto r = renderButton (menu, button, over, false);

            ASSERT_EQ (r.texts.size(), 1u) << c.text;
            EXPECT_EQ (r.texts[0].text, String (c.text).removeCharacters (" "));
            EXPECT_EQ (r.texts[0].font.getTypefaceName(), c.typeface);
            EXPECT_TRUE (r.texts[0].font.isBold());
            EXPECT_NEAR (r.texts[0].font.getHeight(), c.height, 1.0e-4) << c.text;
            EXPECT_EQ (qvtest::faceOf (r.texts[0].font), c.face);
            EXPECT_EQ (r.texts[0].colour.getARGB(), 0xffccccccu);

            expectBlackFrame (r);
            // Pixel (3, 3) lies inside the frame and away from the text; hovering brightens the
            // background by 0.1.
            EXPECT_EQ (r.pixel (3, 3), Colour (0xff242424).brighter (over ? 0.1f : 0.0f)) << c.text;
        }
    }
}

TEST_F (BarButtons, PresetArrowButtonsPointTheirWayAtEverySize)
{
    // Sizes of the preset arrow buttons from the smallest editor to the largest.
    struct Size { int w, h; };
    // Includes sizes as small as 8×8, where the arrow spans only a few columns.
    for (const auto size : { Size { 40, 26 }, Size { 8, 8 }, Size { 10, 9 }, Size { 13, 12 }, Size { 90, 60 } })
    for (const auto* text : { "R", "Q" })
    {
        TextButton button (text);
        button.setButtonText (text);
        button.setSize (size.w, size.h);
        const auto r = renderButton (menu, button);
        // "R" and "Q" are drawn as filled shapes, so no text call is recorded.
        EXPECT_TRUE (r.texts.empty()) << "drawn as a shape, not as text";

        // Ink (summed coverage) of the leftmost and rightmost inked columns.
        int first = -1, last = -1;
        // Sums, over the inner rows, only the brightness above the 0.15 background level, so the
        // dark fill adds nothing.
        const auto inkIn = [&] (int x) {
            float n = 0.0f;
            for (int y = 1; y < size.h - 1; ++y)
                n += jmax (0.0f, r.pixel (x, y).getBrightness() - 0.15f);
            return n;
        };

        for (int x = 1; x < size.w - 1; ++x)
            if (inkIn (x) > 0.05f)
            {
                if (first < 0)
                    first = x;
                last = x;
            }

        // At least two inked columns are needed to tell the wide end from the narrow one.
        ASSERT_GE (last - first, 1) << text << " " << size.w;
        // A triangle has little ink at its tip and most at its base: pointing left means the
        // leftmost column holds less ink than the rightmost.
        if (String (text) == "R")
            EXPECT_LT (inkIn (first), inkIn (last)) << "R points left at " << size.w << "x" << size.h;
        else
            EXPECT_GT (inkIn (first), inkIn (last)) << "Q points right at " << size.w << "x" << size.h;
    }
}

TEST_F (BarButtons, MuteButtonIsLightWhenOn)
{
    TextButton button ("Mute");
    button.setClickingTogglesState (true);
    button.setSize (60, 26);

    struct Case { bool toggled, over; uint32 base, text; };
    // Off: a dark body with grey text; on: a light body with dark text; hovering brightens only
    // the body, by 0.1.
    const Case cases[] = {
        { false, false, 0xff161616, 0xff9f9f9f },
        { false, true, 0xff161616, 0xff9f9f9f },
        { true, false, 0xffcccccc, 0xff121212 },
        { true, true, 0xffcccccc, 0xff121212 },
    };

    for (const auto& c : cases)
    {
        // dontSendNotification changes only the drawn state, without firing click listeners.
        button.setToggleState (c.toggled, dontSendNotification);
        const auto r = renderButton (mute, button, c.over, false);

        expectBlackFrame (r);
        EXPECT_EQ (r.pixel (2, 2), Colour (c.base).brighter (c.over ? 0.1f : 0.0f));
        ASSERT_EQ (r.texts.size(), 1u);
        EXPECT_EQ (r.texts[0].text, "Mute");
        EXPECT_EQ (r.texts[0].font.getTypefaceName(), "Montserrat Bold");
        EXPECT_FLOAT_EQ (r.texts[0].font.getHeight(), 18.0f);
        EXPECT_EQ (r.texts[0].colour.getARGB(), c.text);
    }
}

TEST_F (BarButtons, RedoArrowHeadPointsRight)
{
    // The arrow is built in a 512-unit design space that is later scaled into the button.
    const auto arrow = QvCLAF_UndoRedoButton::createRedoArrow();
    const auto bounds = arrow.getBounds();

    EXPECT_NEAR (bounds.getX(), 0.0f, 1.0e-3f);
    EXPECT_NEAR (bounds.getRight(), 512.0f, 1.0e-3f);
    EXPECT_NEAR (bounds.getY(), 80.137f, 1.0e-3f);
    EXPECT_NEAR (bounds.getBottom(), 431.861f, 1.0e-3f);
    EXPECT_TRUE (arrow.isUsingNonZeroWinding());

    // The head's centre, on the right; the mirrored spot on the left is empty.
    EXPECT_TRUE (arrow.contains (430.0f, 340.0f));
    // This is the head's centre mirrored about x = 256, so an empty spot here shows that the head
    // is on the right.
    EXPECT_FALSE (arrow.contains (82.0f, 340.0f));
    // The arc's band and the tail's end.
    EXPECT_TRUE (arrow.contains (242.0f, 120.0f));
    EXPECT_TRUE (arrow.contains (30.0f, 300.0f));
    // A point below the arc's band, so the arc is a band and not a filled area.
    EXPECT_FALSE (arrow.contains (242.0f, 250.0f));
}

TEST_F (BarButtons, UndoIconMirrorsRedoIcon)
{
    TextButton undo ("Undo"), redo ("Redo");
    // The component ID decides whether createIcon builds the undo or the redo shape.
    undo.setComponentID ("undo");
    redo.setComponentID ("redo");

    for (const auto size : { Point<int> (48, 24), Point<int> (90, 31), Point<int> (20, 20) })
    {
        undo.setSize (size.x, size.y);
        redo.setSize (size.x, size.y);

        const auto undoIcon = QvCLAF_UndoRedoButton::createIcon (undo);
        const auto redoIcon = QvCLAF_UndoRedoButton::createIcon (redo);

        // The same outline, mirrored about the button's vertical centre line.
        auto mirrored = redoIcon;
        // Scaling x by −1 and then shifting by the width mirrors about x = width / 2.
        mirrored.applyTransform (AffineTransform::scale (-1.0f, 1.0f).translated ((float) size.x, 0.0f));

        const auto a = undoIcon.getBounds(), b = mirrored.getBounds();
        EXPECT_NEAR (a.getX(), b.getX(), 1.0e-3);
        EXPECT_NEAR (a.getY(), b.getY(), 1.0e-3);
        EXPECT_NEAR (a.getWidth(), b.getWidth(), 1.0e-3);
        EXPECT_NEAR (a.getHeight(), b.getHeight(), 1.0e-3);

        // Compares a 10 × 10 grid of points at cell centres inside the bounds, since equal bounds
        // alone would not catch a different outline.
        for (float fx = 0.05f; fx < 1.0f; fx += 0.1f)
            for (float fy = 0.05f; fy < 1.0f; fy += 0.1f)
            {
                const Point<float> p (a.getX() + fx * a.getWidth(), a.getY() + fy * a.getHeight());
                EXPECT_EQ (undoIcon.contains (p), mirrored.contains (p)) << p.toString();
            }


        // Fitted, with its proportions, into the button less the margins.
        const auto area = Rectangle<int> (size.x, size.y)
                              .reduced (jmax (2, (int) (0.1 * size.x)), jmax (2, (int) (0.12 * size.y)))
                              .toFloat();
        // The margin is 10% of the width and 12% of the height, at least 2 pixels on each side. At
        // 48×24 that is 4 and 2, leaving a 40×20 area; a ratio of 512 / 351.863 ≈ 1.455 makes the
        // height the limit, so the icon is about 29.1×20, centred.
        EXPECT_TRUE (area.expanded (1.0e-3f).contains (redoIcon.getBounds())) << size.toString();
        EXPECT_NEAR (redoIcon.getBounds().getWidth() / redoIcon.getBounds().getHeight(), 512.0f / (432.0f - 80.137f), 0.02f);
        EXPECT_TRUE (std::abs (redoIcon.getBounds().getWidth() - area.getWidth()) < 0.01f
                     || std::abs (redoIcon.getBounds().getHeight() - area.getHeight()) < 0.01f);
        EXPECT_NEAR (redoIcon.getBounds().getCentreX(), area.getCentreX(), 0.01f);
        EXPECT_NEAR (redoIcon.getBounds().getCentreY(), area.getCentreY(), 0.01f);
    }

    // Drawn: the pixels mirror each other too.
    undo.setSize (60, 30);
    redo.setSize (60, 30);
    const auto u = renderButton (undoRedo, undo), r = renderButton (undoRedo, redo);
    int differing = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x)
            if (! qvtest::nearlyEqual (u.pixel (x, y), r.pixel (59 - x, y), 24))
                ++differing;
    // Antialiasing is allowed for: up to 24 per channel, and at most 5 of the 1800 pixels may
    // differ.
    EXPECT_LT (differing, 6);
}

TEST_F (BarButtons, UndoRedoColours)
{
    TextButton redo ("Redo");
    redo.setComponentID ("redo");
    redo.setSize (60, 30);
    // The ink colour should follow this colour set on the button, not a fixed one.
    redo.setColour (TextButton::textColourOffId, Colour (0xff454545));

    const auto inkColour = [] (const qvtest::Rendering& r) {
        // The most frequent non-background colour.
        std::map<uint32, int> counts;
        // Counts only interior pixels, so the black frame stays out of the tally.
        for (int y = 1; y < 29; ++y)
            for (int x = 1; x < 59; ++x)
                ++counts[r.pixel (x, y).getARGB()];
        // Pixel (1, 1) is taken as the background, so removing its colour leaves the icon's
        // colours.
        counts.erase (r.pixel (1, 1).getARGB());
        return std::max_element (counts.begin(), counts.end(),
                                 [] (auto& a, auto& b) { return a.second < b.second; })->first;
    };

    const auto idle = renderButton (undoRedo, redo, false, false);
    expectBlackFrame (idle);
    EXPECT_EQ (idle.pixel (1, 1).getARGB(), 0xff242424u);
    EXPECT_EQ (inkColour (idle), 0xff454545u);
    EXPECT_TRUE (idle.texts.empty()); // the text itself is never drawn

    const auto hovered = renderButton (undoRedo, redo, true, false);
    // Hovering brightens the background by 0.2, twice the menu and mute buttons' 0.1.
    EXPECT_EQ (hovered.pixel (1, 1), Colour (0xff242424).brighter (0.2f));

    const auto down = renderButton (undoRedo, redo, true, true);
    // When pressed, the icon is drawn in white instead of the text colour.
    EXPECT_EQ (inkColour (down), 0xffffffffu);
}
