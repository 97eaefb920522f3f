/*
 * Checks the panel button look-and-feels by rendering a JUCE TextButton through each one with
 * qvtest::renderButton, then reading sampled pixels and the recorded text runs (string, font,
 * height and colour). Most tests first give the button four distinct colours through
 * paintButtonColours, so each expectation can name the colour slot a look-and-feel read. The cases
 * sit in small tables of button state and expected output, looped over, with the inputs streamed
 * into failure messages. Every test runs inside the PanelButtons fixture, whose
 * ScopedMainLookAndFeel lasts the whole test.
 */
#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "gui/lookandfeel/PanelButtonLookAndFeels.h"

using namespace juce;
using qvtest::renderButton;

namespace
{
// Four opaque, clearly different colours, so a pixel or text colour equal to one of them shows
// exactly which button colour slot was used.
const Colour offFill (0xff202020), onFill (0xffd0d0d0), offText (0xff909090), onText (0xff101010);

// Fills both the off and on slots for fill and text; expectations of onFill, offText and the
// others only hold once this has run on the button.
void paintButtonColours (Button& b)
{
    b.setColour (TextButton::buttonColourId, offFill);
    b.setColour (TextButton::buttonOnColourId, onFill);
    b.setColour (TextButton::textColourOffId, offText);
    b.setColour (TextButton::textColourOnId, onText);
}

class PanelButtons : public ::testing::Test
{
protected:
    // Built before and destroyed after each test body, so every render in a test happens inside
    // its scope.
    qvtest::ScopedMainLookAndFeel scope;
};
} // namespace

TEST_F (PanelButtons, FlatButtonTextSizeFollowsTheWidth)
{
    DaRAR_CLAF_FlatButton laf;

    // The height depends on both width and glyph: at width 20 the arrows get 14, R and C get 11
    // and other strings 13, and at width 40 the sizes roughly double (29 for an arrow, 21 for R).
    struct Case { int width; const char* text; float height; };
    const Case cases[] = {
        { 20, ">", 14.0f }, { 20, "<", 14.0f }, { 20, "R", 11.0f }, { 20, "C", 11.0f },
        { 20, "Copy", 13.0f }, { 20, "1", 13.0f }, { 40, ">", 29.0f }, { 40, "R", 21.0f },
    };

    for (const auto& c : cases)
    {
        TextButton button (c.text);
        button.setSize (c.width, 50);
        paintButtonColours (button);

        const auto r = renderButton (laf, button);
        ASSERT_EQ (r.texts.size(), 1u) << c.text;
        EXPECT_EQ (r.texts[0].font.getTypefaceName(), "Montserrat Bold");
        EXPECT_TRUE (r.texts[0].font.isBold());
        EXPECT_FLOAT_EQ (r.texts[0].font.getHeight(), c.height) << c.width << " " << c.text;
    }
}

TEST_F (PanelButtons, FlatAndChannelLockButtonsShowPressedState)
{
    DaRAR_CLAF_FlatButton flat;
    QvCLAF_MidiChLockButton lock;

    // One rule gives every row: pressed is the toggle state for a button that toggles on click,
    // and the held-down state otherwise; over varies on its own and only changes the edge colour.
    struct Case { bool toggles, toggled, heldDown, over; bool pressed; };
    const Case cases[] = {
        { true, false, false, false, false }, { true, true, false, false, true },
        { true, false, true, true, false },   // a toggling button shows its toggle state, not the click
        { false, false, false, true, false }, { false, false, true, true, true },
        { false, true, false, false, false }, // toggle state of a non-toggling button is ignored
    };

    // Both look-and-feels run the same table, so they must agree on fill, edge and text colour for
    // every state.
    for (auto* laf : std::initializer_list<LookAndFeel*> { &flat, &lock })
    {
        for (const auto& c : cases)
        {
            TextButton button ("S1");
            button.setSize (30, 20);
            paintButtonColours (button);
            button.setClickingTogglesState (c.toggles);
            button.setToggleState (c.toggled, dontSendNotification);
            // The held state goes both to the button and to renderButton, so the two agree.
            button.setState (c.heldDown ? Button::buttonDown : Button::buttonNormal);

            const auto r = renderButton (*laf, button, c.over, c.heldDown);
            const auto what = ::testing::Message() << (laf == &flat ? "flat" : "lock") << " toggles " << c.toggles
                                                   << " toggled " << c.toggled << " down " << c.heldDown;

            EXPECT_EQ (r.pixel (5, 10), c.pressed ? onFill : offFill) << what;
            const auto fill = c.pressed ? onFill : offFill;
            // Column 0 is the edge: under the mouse it is the current fill overlaid with offText
            // at 0.9 alpha, otherwise the fixed colour 0xff505050 whether pressed or not.
            EXPECT_TRUE (qvtest::nearlyEqual (r.pixel (0, 10), c.over ? fill.overlaidWith (offText.withAlpha (0.9f))
                                                                       : Colour (0xff505050)))
                << what;
            ASSERT_EQ (r.texts.size(), 1u) << what;
            EXPECT_EQ (r.texts[0].colour, c.pressed ? onText : offText) << what;
        }
    }

    // Only the font is checked here, so the button keeps its default colours and is not toggled.
    TextButton button ("ch");
    button.setSize (30, 20);
    const auto r = renderButton (lock, button);
    ASSERT_EQ (r.texts.size(), 1u);
    EXPECT_EQ (r.texts[0].font.getTypefaceName(), "Montserrat Bold");
    EXPECT_FLOAT_EQ (r.texts[0].font.getHeight(), 16.0f); // t (0.83 * 20)
}

TEST_F (PanelButtons, PanelFlatButtonTakesTextColoursFromTheLookAndFeel)
{
    // Text colours come from the look-and-feel's own slots, not the button's: the expectations
    // below use 0xffaaaaaa and 0xff121212, never offText or onText.
    daRAR_CLAF_PanelFlatButton1 laf;
    laf.setColour (TextButton::textColourOffId, Colour (0xffaaaaaa));
    laf.setColour (TextButton::textColourOnId, Colour (0xff121212));

    for (const bool toggled : { false, true })
    {
        for (const auto* text : { "Midi 1", ">" })
        {
            TextButton button (text);
            button.setSize (50, 20);
            paintButtonColours (button); // the button's text colours are not used
            button.setToggleState (toggled, dontSendNotification);

            // Rendered as hovered and held down, yet the fill follows only the toggle state.
            const auto r = renderButton (laf, button, true, true);
            // Columns 0 and 49 stay transparent while columns 1 and 48 carry the fill, so the fill
            // is inset one pixel left and right but reaches the top row.
            EXPECT_EQ (r.pixel (0, 10).getAlpha(), 0);
            EXPECT_EQ (r.pixel (49, 10).getAlpha(), 0);
            EXPECT_EQ (r.pixel (1, 10), toggled ? onFill : offFill);
            EXPECT_EQ (r.pixel (48, 0), toggled ? onFill : offFill);

            ASSERT_EQ (r.texts.size(), 1u);
            EXPECT_EQ (r.texts[0].font.getTypefaceName(), "Montserrat Regular");
            // At button height 20 this is 0.68 of the height for ">" (13.6) and 0.72 for other
            // text (14.4).
            EXPECT_FLOAT_EQ (r.texts[0].font.getHeight(), String (text) == ">" ? 13.6f : 14.4f);
            EXPECT_EQ (r.texts[0].colour.getARGB(), toggled ? 0xff121212u : 0xffaaaaaau);
        }
    }
}

TEST_F (PanelButtons, RandomResetButtonShowsGreyThroughItsColour)
{
    DaRAR_NoOutlineRndRstButton laf;

    TextButton button ("R");
    button.setSize (20, 20);
    paintButtonColours (button);
    // A translucent fill; the idle pixel expected below is an opaque grey with this colour laid
    // over it, so grey is painted under the button colour.
    button.setColour (TextButton::buttonColourId, Colour (0x40000000));

    const auto idle = renderButton (laf, button);
    EXPECT_TRUE (qvtest::nearlyEqual (idle.pixel (10, 1), Colour (0xff787878).overlaidWith (Colour (0x40000000))));
    ASSERT_EQ (idle.texts.size(), 1u);
    EXPECT_EQ (idle.texts[0].font.getTypefaceName(), "Montserrat Regular");
    EXPECT_FLOAT_EQ (idle.texts[0].font.getHeight(), 16.0f); // r (0.8 * 20)
    // For this idle button that does not toggle on click, the text is offText at 0.6 alpha;
    // further down, once clicking toggles the state, the untoggled text is full offText.
    EXPECT_EQ (idle.texts[0].colour, offText.withAlpha (0.6f));

    button.setState (Button::buttonDown);
    const auto down = renderButton (laf, button, true, true);
    EXPECT_EQ (down.pixel (10, 1), onFill);
    ASSERT_EQ (down.texts.size(), 1u);
    EXPECT_EQ (down.texts[0].colour, onText);
    button.setState (Button::buttonNormal);

    button.setClickingTogglesState (true);
    button.setToggleState (true, dontSendNotification);
    const auto toggled = renderButton (laf, button);
    EXPECT_EQ (toggled.pixel (10, 1), onFill);
    EXPECT_EQ (toggled.texts.at (0).colour, onText);
    button.setToggleState (false, dontSendNotification);
    EXPECT_EQ (renderButton (laf, button).texts.at (0).colour, offText);

    // With no text, no text run is recorded at all.
    button.setButtonText ({});
    EXPECT_TRUE (renderButton (laf, button).texts.empty());
}

TEST_F (PanelButtons, StepOnOffOutlineThickensUnderTheMouse)
{
    daRAR_CLAF_StepOnOffButton laf;

    TextButton button ("ignored");
    button.setSize (20, 20);
    paintButtonColours (button);

    // The fill is onFill when toggled, brightened by 0.8 when also hovered; the outline is 1 pixel
    // wide, or 2 under the mouse.
    struct Case { bool toggled, over; Colour fill; int outline; };
    const Case cases[] = {
        { false, false, offFill, 1 },
        { false, true, offFill, 2 },
        { true, false, onFill, 1 },
        { true, true, onFill.brighter (0.8f), 2 },
    };

    for (const auto& c : cases)
    {
        button.setToggleState (c.toggled, dontSendNotification);
        const auto r = renderButton (laf, button, c.over, false);

        // The frame is the fill overlaid with onFill, opaque under the mouse and at half alpha
        // otherwise; column 0 and, for a 2-pixel outline, column 1 carry it, while columns 2 and
        // 10 show the plain fill.
        const auto frame = c.fill.overlaidWith (onFill.withAlpha (c.over ? 1.0f : 0.5f));
        EXPECT_TRUE (qvtest::nearlyEqual (r.pixel (0, 10), frame)) << c.toggled << c.over;
        EXPECT_TRUE (qvtest::nearlyEqual (r.pixel (1, 10), c.outline == 2 ? frame : c.fill)) << c.toggled << c.over;
        EXPECT_EQ (r.pixel (2, 10), c.fill);
        EXPECT_EQ (r.pixel (10, 10), c.fill);
        EXPECT_TRUE (r.texts.empty());
    }
}

TEST_F (PanelButtons, OnOffButtonShowsItsStateNotItsText)
{
    DaRAR_CLAF_OnOffButton laf;

    TextButton button ("Transpose");
    button.setSize (40, 20);
    paintButtonColours (button);

    for (const bool toggled : { false, true })
    {
        for (const bool over : { false, true })
        {
            button.setToggleState (toggled, dontSendNotification);
            const auto r = renderButton (laf, button, over, false);

            ASSERT_EQ (r.texts.size(), 1u);
            // ON or OFF follows the toggle state instead of the button's own text.
            EXPECT_EQ (r.texts[0].text, toggled ? "ON" : "OFF");
            EXPECT_EQ (r.texts[0].colour, toggled ? onText : offText);
            EXPECT_EQ (r.texts[0].font.getTypefaceName(), "Montserrat Bold");
            EXPECT_FLOAT_EQ (r.texts[0].font.getHeight(), 16.0f);
            // Under the mouse the left column turns 0xffaaaaaa; otherwise it shows, like column 1,
            // the fill for the toggle state.
            EXPECT_EQ (r.pixel (0, 10), over ? Colour (0xffaaaaaa) : (toggled ? onFill : offFill));
            EXPECT_EQ (r.pixel (1, 10), toggled ? onFill : offFill);
        }
    }
}

TEST_F (PanelButtons, GridButtonFrameAndFill)
{
    QvCLAF_GridButton laf;

    TextButton button ("x");
    button.setSize (30, 30);
    paintButtonColours (button);

    // Off: a 4-pixel frame inside a 2-pixel margin, nothing inside.
    const auto off = renderButton (laf, button);
    // Column 1 lies in the 2-pixel margin and stays transparent in both states.
    EXPECT_EQ (off.pixel (1, 15).getAlpha(), 0);
    EXPECT_TRUE (off.allPixelsAre ({ 2, 2, 4, 26 }, offText));
    // Colour() is transparent black, so the inside of the off frame is left unpainted.
    EXPECT_TRUE (off.allPixelsAre ({ 6, 6, 18, 18 }, Colour()));
    EXPECT_TRUE (off.texts.empty());

    // On: a dark 2-pixel frame and an inner square inset by a tenth.
    button.setToggleState (true, dontSendNotification);
    const auto on = renderButton (laf, button);
    EXPECT_EQ (on.pixel (1, 15).getAlpha(), 0);
    EXPECT_TRUE (on.allPixelsAre ({ 2, 2, 2, 26 }, Colour (0xff242424)));
    EXPECT_TRUE (on.allPixelsAre ({ 26, 2, 2, 26 }, Colour (0xff242424)));
    // The fill: r = (2, 2, 26, 26) reduced by t (2.6) = 2 on each side.
    for (const auto x : { 4, 15, 25 })
        EXPECT_TRUE (qvtest::nearlyEqual (on.pixel (x, 15), onFill.withAlpha (0.89f), 2))
            << x << " " << on.pixel (x, 15).toDisplayString (true);
    // The same fill along the vertical axis, at y 4 just inside the 2-pixel inset.
    EXPECT_TRUE (qvtest::nearlyEqual (on.pixel (15, 4), onFill.withAlpha (0.89f), 2));
}

TEST_F (PanelButtons, PushButtonIsARoundP)
{
    QvCLAF_PushButton laf;

    TextButton button ("Paste");
    button.setSize (30, 30);
    paintButtonColours (button);

    // Hover only brightens the text; holding down switches to the on fill and text.
    struct Case { bool over, down; Colour fill, text; };
    const Case cases[] = {
        { false, false, offFill, offText },
        { true, false, offFill, offText.brighter (1.0f) },
        { true, true, onFill, onText },
    };

    for (const auto& c : cases)
    {
        const auto r = renderButton (laf, button, c.over, c.down);
        // Opposite corners are transparent while (4, 15) near the left edge is filled, as a round
        // shape gives.
        EXPECT_EQ (r.pixel (0, 0).getAlpha(), 0);
        EXPECT_EQ (r.pixel (29, 29).getAlpha(), 0);
        EXPECT_EQ (r.pixel (4, 15), c.fill);

        ASSERT_EQ (r.texts.size(), 1u);
        // Only "P" is drawn, whatever the button text.
        EXPECT_EQ (r.texts[0].text, "P");
        EXPECT_EQ (r.texts[0].colour, c.text);
        EXPECT_EQ (r.texts[0].font.getTypefaceName(), "Montserrat Bold");
        EXPECT_FLOAT_EQ (r.texts[0].font.getHeight(), 24.0f); // t (0.83 * 30)
    }
}
