/*
 * Tests the main look-and-feel: its colour scheme, text button fill and text, alert box drawing
 * and settings, alert window creation, tooltip placement and drawing, and how readable JUCE's own
 * file chooser dialog is. Drawing is checked through render and renderButton, by exact or near
 * pixel colours and by the recorded text runs. Tests that need an AlertWindow or a visible dialog
 * use a derived fixture that skips when no display is present. The file chooser test also pumps
 * the message queue and then saves a snapshot of the dialog as a PNG.
 */
#include <gtest/gtest.h>

#include "GuiTestSupport.h"

namespace juce
{
// Declared here so the file chooser test can dispatch pending system messages itself while the
// dialog paints.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

using namespace juce;
using qvtest::render;
using qvtest::renderButton;

namespace
{
class MainLookAndFeel : public ::testing::Test
{
protected:
    qvtest::ScopedMainLookAndFeel scope;
    // Bound after scope is constructed, because members are initialised in declaration order.
    daRAR_CLAF_Main& laf = scope.get();
};
} // namespace

TEST_F (MainLookAndFeel, CarriesItsColourScheme)
{
    const std::pair<int, uint32> scheme[] = {
        { AlertWindow::backgroundColourId, 0xff222222 },   { AlertWindow::textColourId, 0xcccccccc },
        { AlertWindow::outlineColourId, 0xff707070 },      { TextButton::buttonOnColourId, 0xffcccccc },
        { TextButton::buttonColourId, 0xff303030 },        { TextButton::textColourOnId, 0xff121212 },
        { TextButton::textColourOffId, 0xff9f9f9f },       { TooltipWindow::backgroundColourId, 0xffcccccc },
        { TooltipWindow::outlineColourId, 0xff121212 },    { TooltipWindow::textColourId, 0xff121212 },
    };

    for (const auto& [id, argb] : scheme)
        EXPECT_EQ (laf.findColour (id).getARGB(), argb) << "colour id 0x" << String::toHexString (id);
}

TEST_F (MainLookAndFeel, TextButtonIsAFlatFillThatOnlyTheToggleStateChanges)
{
    TextButton button ("Play");
    button.setSize (80, 24);
    button.setColour (TextButton::buttonColourId, Colour (0xff102030));
    button.setColour (TextButton::buttonOnColourId, Colour (0xffa0b0c0));

    struct Case { bool toggled, over, down, enabled; };
    // Covers mouse over, pressed and disabled in both toggle states; the expected fill depends
    // only on the toggle state.
    const Case cases[] = {
        { false, false, false, true }, { false, true, false, true }, { false, true, true, true },
        { false, false, false, false }, { true, false, false, true }, { true, true, true, true },
        { true, false, false, false },
    };

    for (const auto& c : cases)
    {
        button.setToggleState (c.toggled, dontSendNotification);
        button.setEnabled (c.enabled);

        const auto r = render (80, 24, [&] (Graphics& g) {
            laf.drawButtonBackground (g, button, Colours::hotpink, c.over, c.down);
        });

        const auto fill = Colour (c.toggled ? 0xffa0b0c0 : 0xff102030);
        // Every pixel of the 80 by 24 image, corners included, must be the plain colour, which
        // rules out rounded corners, outlines and shading.
        EXPECT_TRUE (r.allPixelsAre ({ 0, 0, 80, 24 }, fill))
            << "toggled " << c.toggled << " over " << c.over << " down " << c.down << " enabled " << c.enabled;
    }
}

TEST_F (MainLookAndFeel, TextButtonTextUsesTheLookAndFeelsColoursAndMontserrat)
{
    TextButton button ("Save");
    button.setSize (90, 25);
    // The button's own text colours are ignored.
    button.setColour (TextButton::textColourOffId, Colours::red);
    button.setColour (TextButton::textColourOnId, Colours::green);

    for (const bool toggled : { false, true })
    {
        for (const bool enabled : { true, false })
        {
            button.setToggleState (toggled, dontSendNotification);
            button.setEnabled (enabled);

            // Drawn as hovered and pressed; the expected colours do not depend on either.
            const auto r = renderButton (laf, button, true, true);
            ASSERT_EQ (r.texts.size(), 1u);
            const auto& t = r.texts.front();
            EXPECT_EQ (t.text, "Save");
            EXPECT_EQ (t.font.getTypefaceName(), "Montserrat Regular");
            EXPECT_TRUE (t.font.isBold());
            EXPECT_FLOAT_EQ (t.font.getHeight(), 20.0f); // round (25 * 0.8)
            // Checks the typeface the font resolves to, not only the name stored in the font.
            EXPECT_EQ (qvtest::faceOf (t.font), "Montserrat Regular");
            // Toggled text takes the scheme's textColourOnId colour, otherwise textColourOffId,
            // whether enabled or not and despite the red and green set on the button.
            EXPECT_EQ (t.colour.getARGB(), toggled ? 0xff121212u : 0xff9f9f9fu);
        }
    }
}

TEST_F (MainLookAndFeel, TextButtonNarrowerThanItsIndentsShowsNoText)
{
    // Height 30: the indents are min (14, 2 + cornerSize / 2), or / 4 on a connected edge.
    struct Case { int width; bool connectedLeft; bool textShown; };
    // At height 30 the text appears at width 10 but not at 8; connecting the left edge shrinks
    // that side's indent, so 8 is then wide enough.
    const Case cases[] = {
        { 6, false, false }, { 8, false, false }, { 10, false, true },
        { 8, true, true },   { 60, false, true },
    };

    for (const auto& c : cases)
    {
        TextButton button ("X");
        button.setSize (c.width, 30);
        button.setConnectedEdges (c.connectedLeft ? Button::ConnectedOnLeft : 0);

        const auto r = renderButton (laf, button);
        // Whether text is shown is judged only by whether any glyph run was recorded.
        EXPECT_EQ (! r.texts.empty(), c.textShown) << "width " << c.width << " connected " << c.connectedLeft;
    }
}

namespace
{
// Lays out the text in a 14-point white font, wrapped to the given width, to be passed to
// drawAlertBox.
TextLayout layoutFor (const String& text, float width)
{
    AttributedString s;
    s.append (text, Font (14.0f), Colours::white);
    TextLayout layout;
    layout.createLayout (s, width);
    return layout;
}
} // namespace

// An AlertWindow needs a display even to be drawn into an image. CTest runs
// these cases once more in a virtual X server.
class MainLookAndFeelAlert : public MainLookAndFeel
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP in SetUp keeps the test body from running.
        if (! qvtest::hasDisplay())
            GTEST_SKIP() << "needs a display (run under xvfb-run)";
    }
};

TEST_F (MainLookAndFeelAlert, AlertBoxHasOutlineSheenAndTextBesideTheIcon)
{
    const Rectangle<int> textArea (20, 20, 260, 60);

    for (const auto icon : { MessageBoxIconType::NoIcon, MessageBoxIconType::WarningIcon,
                             MessageBoxIconType::InfoIcon, MessageBoxIconType::QuestionIcon })
    {
        auto window = qvtest::makeAlertWindow ("Title", "Message", icon);
        auto& alert = *window;
        alert.setSize (300, 150);
        auto layout = layoutFor ("Hello", (float) textArea.getWidth());

        const auto r = render (300, 150, [&] (Graphics& g) { laf.drawAlertBox (g, alert, textArea, layout); });

        const auto background = Colour (0xff222222);
        // White at 7% alpha laid over the background; nearlyEqual allows one step per channel for
        // rounding.
        const auto sheen = background.overlaidWith (Colours::white.withAlpha (0.07f));

        // Right of the sheen: the plain background; inside it: the lighter sheen.
        EXPECT_TRUE (qvtest::nearlyEqual (r.pixel (250, 140), background)) << (int) icon;
        // At y 140 the sheen covers x 20 but not x 250.
        EXPECT_TRUE (qvtest::nearlyEqual (r.pixel (20, 140), sheen)) << (int) icon;
        // The sheen's top edge reaches to 0.55 of the width, its bottom edge to 0.1.
        EXPECT_TRUE (qvtest::nearlyEqual (r.pixel (160, 2), sheen)) << (int) icon;
        // At the top, 0.55 of 300 is 165, so x 160 at y 2 is inside; at the bottom, 0.1 of 300 is
        // 30, so x 35 at y 148 is outside.
        EXPECT_TRUE (qvtest::nearlyEqual (r.pixel (35, 148), background)) << (int) icon;
        // The outline, under the sheen on the left.
        EXPECT_EQ (r.pixel (299, 75).getARGB(), 0xff707070u);
        EXPECT_EQ (r.pixel (150, 149).getARGB(), 0xff707070u);
        // On the left edge the outline is seen through the sheen, so it is compared with the same
        // 7% white laid over it.
        EXPECT_TRUE (qvtest::nearlyEqual (r.pixel (0, 75), Colour (0xff707070).overlaidWith (Colours::white.withAlpha (0.07f))));

        // The text starts at the text area's left, or 80 further right beside an icon.
        const auto textRun = std::find_if (r.texts.begin(), r.texts.end(),
                                           [] (const qvtest::DrawnText& t) { return t.text == "Hello"; });
        // The run is found by its text rather than its index, so other runs the alert box draws do
        // not matter.
        ASSERT_NE (textRun, r.texts.end());
        // Text starts at x 20 without an icon and at 100 with one, within 2 pixels.
        const float expectedX = (float) textArea.getX() + (icon == MessageBoxIconType::NoIcon ? 0.0f : 80.0f);
        EXPECT_NEAR (textRun->origin.x, expectedX, 2.0f) << (int) icon;
    }
}

TEST_F (MainLookAndFeel, AlertWindowSettings)
{
    EXPECT_EQ (laf.getAlertBoxWindowFlags(), 257);
    EXPECT_EQ (laf.getAlertWindowButtonHeight(), 28);

    // All three alert fonts are expected as Montserrat Regular with the bold flag set, differing
    // only in height.
    const std::pair<Font, float> fonts[] = {
        { laf.getAlertWindowTitleFont(), 11.2f },
        { laf.getAlertWindowMessageFont(), 19.6f },
        { laf.getAlertWindowFont(), 14.0f },
    };

    for (const auto& [font, height] : fonts)
    {
        EXPECT_EQ (font.getTypefaceName(), "Montserrat Regular");
        EXPECT_TRUE (font.isBold());
        EXPECT_FLOAT_EQ (font.getHeight(), height);
    }
}

TEST_F (MainLookAndFeelAlert, CreatesTheClassicAlertWindow)
{
    struct Case { int buttons; const char* b1; const char* b2; const char* b3; };
    const Case cases[] = { { 1, "OK", "", "" }, { 2, "Yes", "No", "" }, { 3, "Save", "Discard", "Cancel" } };

    for (const auto& c : cases)
    {
        // unique_ptr takes ownership of the returned window; the button count decides how many of
        // the three labels become buttons.
        std::unique_ptr<AlertWindow> w (laf.createAlertWindow ("T", "M", c.b1, c.b2, c.b3,
                                                               MessageBoxIconType::QuestionIcon, c.buttons, nullptr));
        ASSERT_NE (w, nullptr);
        EXPECT_EQ (w->getNumButtons(), c.buttons);
        EXPECT_EQ (w->getAlertType(), MessageBoxIconType::QuestionIcon);
    }
}

TEST_F (MainLookAndFeel, TooltipOpensAwayFromTheNearerScreenHalf)
{
    const Rectangle<int> parent (0, 0, 1000, 800);
    // A tooltip near the top left fixes the expected size, which every other position must keep.
    const auto reference = laf.getTooltipBounds ("Undo", { 100, 100 }, parent);
    const int w = reference.getWidth(), h = reference.getHeight();

    EXPECT_GT (w, 14);
    EXPECT_GT (h, 6);

    struct Case { Point<int> pos; Point<int> expectedTopLeft; };
    // In the left and top halves of the 1000 by 800 parent the box starts 24 right of and 6 below
    // the pointer; in the right half its right edge sits 12 left of the pointer, and in the bottom
    // half its bottom edge 6 above it, so (700, 600) gives (700 - w - 12, 600 - h - 6).
    const Case cases[] = {
        { { 100, 100 }, { 124, 106 } },                         // top left: right of and below the pointer
        { { 700, 100 }, { 700 - (w + 12), 106 } },              // right half: to the left
        { { 100, 600 }, { 124, 600 - (h + 6) } },               // bottom half: above
        { { 700, 600 }, { 700 - (w + 12), 600 - (h + 6) } },
        { { 990, 100 }, { 990 - (w + 12), 106 } },
        { { 0, 795 }, { 24, 795 - (h + 6) } },
    };

    for (const auto& c : cases)
    {
        const auto b = laf.getTooltipBounds ("Undo", c.pos, parent);
        EXPECT_EQ (b.getPosition(), c.expectedTopLeft) << c.pos.toString();
        EXPECT_EQ (b.getWidth(), w);
        EXPECT_EQ (b.getHeight(), h);
    }

    // Kept within the parent area.
    const auto clipped = laf.getTooltipBounds ("Undo", { 5, 100 }, { 50, 0, 950, 800 });
    EXPECT_GE (clipped.getX(), 50);
}

TEST_F (MainLookAndFeel, TooltipDrawsBoldDefaultFontOnLightBox)
{
    const auto r = render (60, 20, [&] (Graphics& g) { laf.drawTooltip (g, "Redo", 60, 20); });

    // The edge pixels show the outline colour and an inner one the box colour, the scheme's
    // tooltip colours.
    EXPECT_EQ (r.pixel (0, 10).getARGB(), 0xff121212u);
    EXPECT_EQ (r.pixel (59, 10).getARGB(), 0xff121212u);
    EXPECT_EQ (r.pixel (2, 2).getARGB(), 0xffccccccu);

    ASSERT_EQ (r.texts.size(), 1u);
    EXPECT_EQ (r.texts[0].text, "Redo");
    EXPECT_EQ (r.texts[0].font.getTypefaceName(), Font::getDefaultSansSerifFontName());
    EXPECT_FLOAT_EQ (r.texts[0].font.getHeight(), 13.0f);
    // The font only names the default sans-serif family; faceOf shows that it resolves to
    // Montserrat Bold.
    EXPECT_EQ (qvtest::faceOf (r.texts[0].font), "Montserrat Bold");
    EXPECT_EQ (r.texts[0].colour.getARGB(), 0xff121212u);
}

// JUCE's own file chooser, as it opens where the desktop offers no dialog:
// the title and the browser's labels are light on the dark dialog background.
TEST_F (MainLookAndFeelAlert, FileChooserDialogInWindowIsReadable)
{
    const auto background = laf.findColour (AlertWindow::backgroundColourId);

    const auto title = laf.createFileChooserHeaderText ("save preset as...", "Choose a file");
    ASSERT_GT (title.getNumAttributes(), 0);
    // Every attribute of the header text must reach a contrast ratio of at least 4.5 against the
    // dialog background.
    for (int i = 0; i < title.getNumAttributes(); ++i)
        EXPECT_GE (qvtest::contrastRatio (title.getAttribute (i).colour, background), 4.5);

    // A temporary folder holding one preset file gives the browser a real directory to list and a
    // file to preselect.
    const auto folder = File::getSpecialLocation (File::tempDirectory).getChildFile ("qvkrt-file-dialog");
    folder.createDirectory();
    folder.getChildFile ("Deep Bass.qvpreset").replaceWithText ("<x/>");

    FileBrowserComponent browser (FileBrowserComponent::saveMode | FileBrowserComponent::canSelectFiles
                                      | FileBrowserComponent::warnAboutOverwriting,
                                  folder.getChildFile ("Deep Bass.qvpreset"), nullptr, nullptr);
    // The dialog is shown and the browser laid out so its labels exist with the colours they are
    // shown with.
    FileChooserDialogBox dialog ("save preset as...", {}, browser, false, background, nullptr);
    dialog.centreWithSize (600, 420);
    dialog.setVisible (true);
    browser.resized();

    int labels = 0;
    // Only the browser's direct children that are Labels are checked, and there must be at least
    // one.
    for (auto* child : browser.getChildren())
        if (auto* label = dynamic_cast<Label*> (child))
        {
            ++labels;
            EXPECT_GE (qvtest::contrastRatio (label->findColour (Label::textColourId), background), 4.5)
                << label->getText();
        }
    EXPECT_GE (labels, 1);

    // The dialog as it shows, kept for review.
    for (const auto end = Time::getMillisecondCounterHiRes() + 300; Time::getMillisecondCounterHiRes() < end;)
        if (! dispatchNextMessageOnSystemQueue (true))
            Thread::sleep (1);
    // The loop before this line pumps system messages for about 300 ms, sleeping 1 ms whenever
    // none is pending, so the window has painted before the snapshot.
    const auto image = dialog.createComponentSnapshot (dialog.getLocalBounds());
    // The directory comes from the QVKRT_EDITOR_SCREENSHOT_DIR macro and is created if missing.
    const File shot (String (QVKRT_EDITOR_SCREENSHOT_DIR) + "/save-dialog.png");
    shot.getParentDirectory().createDirectory();
    // Deleted first because FileOutputStream appends to an existing file, which would put the new
    // PNG after the old bytes.
    shot.deleteFile();
    FileOutputStream out (shot);
    ASSERT_TRUE (out.openedOk());
    EXPECT_TRUE (PNGImageFormat().writeImageToStream (image, out));

    // Hides the dialog and removes the temporary folder so later tests start without them.
    dialog.setVisible (false);
    folder.deleteRecursively();
}
