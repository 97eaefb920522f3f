/*
 * Checks the label look-and-feels by drawing Labels through the recording renderer and comparing
 * the recorded runs (text, typeface, height, colour) and chosen pixels with expected values. A
 * fixture holds one instance of each label look-and-feel, created while the main look-and-feel is
 * the default. The cases cover which text each one shows for a label's name and text, where the
 * text starts under different justifications and borders, how note names are fitted into small
 * steps, dimming when disabled, and that getLabelFont hands back the label's own font.
 */
#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "gui/lookandfeel/LabelLookAndFeels.h"

using namespace juce;
using qvtest::render;

namespace
{
class LabelLookAndFeels : public ::testing::Test
{
protected:
    static qvtest::Rendering draw (LookAndFeel& laf, Label& label)
    {
        // Renders at the label's own size, so anything drawn past its bounds is clipped away.
        return render (label.getWidth(), label.getHeight(), [&] (Graphics& g) { laf.drawLabel (g, label); });
    }

    // Declared first, so the main look-and-feel is the default before the label look-and-feels
    // below are constructed and stays so until they are destroyed.
    qvtest::ScopedMainLookAndFeel scope;
    daRAR_SettingPanelLabel settingPanel;
    daRAR_CLAF_ParamNameLabel paramName;
    daRAR_NoteDispLabel noteDisp;
    DaRAR_CLAF_LogoLabel logo;
    QvCLAF_PresetNameLabel presetName;
};
} // namespace

TEST_F (LabelLookAndFeels, FontsColoursAndTexts)
{
    struct Case
    {
        LookAndFeel* laf;
        const char* name;
        const char* text;
        int height;
        const char* expectedText;
        const char* typeface;
        float fontHeight;
        uint32 colour;
    };

    // Set on every label, so cases expecting own show the look-and-feel taking the label's colour,
    // while the title and lane cases expect fixed colours.
    const uint32 own = 0xff3399ee; // the label's own text colour

    // The same look-and-feel changes with the label's name. Named noteDisp, 13 shows C# because it
    // wraps to 1 past C at 0, and -1 wraps back to B. Named value, the number is scaled by 127,
    // truncated and padded to three digits: 0.5 gives 63.5 and reads 063, and 0.1 gives 12.7 and
    // reads 012. The two logo cases get different typefaces and heights from their text alone.
    const Case cases[] = {
        { &settingPanel, "title", "Trigger", 20, "Trigger", "Montserrat Bold", 18.8f, 0xff909090 },
        { &paramName, "lane", "Pitch", 20, "Pitch", "Montserrat Regular", 19.8f, 0x70ffffff },
        { &logo, "logo", "QV-KRT", 21, "QV-KRT", "Montserrat Bold", 20.0f, own },
        { &logo, "logo", "ver 1.1.7", 21, "ver1.1.7", "Montserrat Regular", 19.0f, own },
        { &noteDisp, "noteDisp", "13", 30, "C#", "Montserrat Bold", 27.0f, own },
        { &noteDisp, "noteDisp", "0", 30, "C", "Montserrat Bold", 27.0f, own },
        { &noteDisp, "noteDisp", "11", 30, "B", "Montserrat Bold", 27.0f, own },
        { &noteDisp, "noteDisp", "-1", 30, "B", "Montserrat Bold", 27.0f, own },
        { &noteDisp, "value", "1.0", 30, "127", "Montserrat Bold", 22.0f, own },
        { &noteDisp, "value", "0.5", 30, "063", "Montserrat Bold", 22.0f, own },
        { &noteDisp, "value", "0", 30, "000", "Montserrat Bold", 22.0f, own },
        { &noteDisp, "value", "0.1", 30, "012", "Montserrat Bold", 22.0f, own },
    };

    for (const auto& c : cases)
    {
        Label label (c.name, c.text);
        label.setSize (120, c.height);
        label.setColour (Label::textColourId, Colour (own));

        const auto r = draw (*c.laf, label);
        // Exactly one run per label; the expected texts carry no spaces, as ver 1.1.7 recorded as
        // ver1.1.7 shows.
        ASSERT_EQ (r.texts.size(), 1u) << c.text;
        EXPECT_EQ (r.texts[0].text, c.expectedText);
        EXPECT_EQ (r.texts[0].font.getTypefaceName(), c.typeface) << c.text;
        // The bold flag is expected on every case, the Regular typefaces included.
        EXPECT_TRUE (r.texts[0].font.isBold());
        EXPECT_NEAR (r.texts[0].font.getHeight(), c.fontHeight, 1.0e-4) << c.text;
        EXPECT_EQ (r.texts[0].colour.getARGB(), c.colour) << c.text;

        // No background, no outline.
        EXPECT_EQ (r.pixel (0, 0).getAlpha(), 0);
        // Two opposite corners of a label 120 wide.
        EXPECT_EQ (r.pixel (119, c.height - 1).getAlpha(), 0);
    }
}

TEST_F (LabelLookAndFeels, PresetNameShowsItsTextValue)
{
    Value nameValue (var ("Init"));
    Label label ("preset", {});
    // The label's text refers to nameValue, so assigning to nameValue below changes what drawLabel
    // shows without calling setText.
    label.getTextValue().referTo (nameValue);
    label.setSize (200, 20);
    label.setColour (Label::textColourId, Colour (0xffdddddd));

    nameValue = "Deep Bass";
    const auto r = draw (presetName, label);
    ASSERT_EQ (r.texts.size(), 1u);
    // Recorded without the space, like the other multi-word texts.
    EXPECT_EQ (r.texts[0].text, "DeepBass");
    EXPECT_EQ (r.texts[0].font.getTypefaceName(), "Montserrat Bold");
    EXPECT_FLOAT_EQ (r.texts[0].font.getHeight(), 16.0f);
    EXPECT_EQ (r.texts[0].colour.getARGB(), 0xffddddddu);
}

TEST_F (LabelLookAndFeels, JustificationAndBorders)
{
    // Lane and logo labels follow the label's justification.
    for (auto* laf : std::initializer_list<LookAndFeel*> { &paramName, &logo })
    {
        Label label ("l", "Gate");
        label.setSize (200, 20);

        // Only the justification changes between the two draws: on a width of 200, left text must
        // start before x 2 and right text past x 120.
        label.setJustificationType (Justification::left);
        const auto left = draw (*laf, label);
        label.setJustificationType (Justification::right);
        const auto right = draw (*laf, label);

        ASSERT_FALSE (left.texts.empty());
        ASSERT_FALSE (right.texts.empty());
        EXPECT_LT (left.texts[0].origin.x, 2.0f);
        EXPECT_GT (right.texts[0].origin.x, 120.0f);
    }

    // Title labels are always centred.
    Label title ("t", "Aux");
    title.setSize (200, 20);
    // Asked for left, yet the title must start past x 70 on a width of 200.
    title.setJustificationType (Justification::left);
    const auto centred = draw (settingPanel, title);
    ASSERT_FALSE (centred.texts.empty());
    EXPECT_GT (centred.texts[0].origin.x, 70.0f);

    // Value labels keep inside the label's border.
    Label value ("value", "0.5");
    value.setSize (60, 30);
    // A left border of 40 on a 60-wide label leaves 20 pixels, and the text must not start left of
    // x 40.
    value.setBorderSize ({ 0, 40, 0, 0 });
    const auto bordered = draw (noteDisp, value);
    ASSERT_FALSE (bordered.texts.empty());
    EXPECT_GE (bordered.texts[0].origin.x, 40.0f);
}

TEST_F (LabelLookAndFeels, NoteNamesShrinkAndNarrowButAreNeverCut)
{
    // Step widths and label heights from the largest editor down to the
    // smallest one with eight steps, and below.
    struct Case { int width, height; };
    // Widths fall from 60 to 4 and heights from 30 to 6.
    const Case cases[] = { { 60, 30 }, { 24, 16 }, { 14, 10 }, { 10, 8 }, { 7, 7 }, { 4, 6 } };

    for (const auto& c : cases)
    {
        // Mixes one-letter and sharp names: 0 shows C and 1 shows C#, as the wrapping in the first
        // test implies.
        for (const auto* value : { "0", "1", "3", "6", "8", "10" })
        {
            Label label ("noteDisp", value);
            // No border, so the fitted font may use the whole label.
            label.setBorderSize ({});
            label.setSize (c.width, c.height);
            label.setColour (Label::textColourId, Colours::white);
            // The expected text comes from the look-and-feel itself, so this case checks fitting
            // and drawing, not naming.
            const auto expected = noteDisp.getDisplayText (label);

            const auto r = draw (noteDisp, label);
            EXPECT_EQ (r.allText(), expected) << c.width << "x" << c.height;

            // Called with the same text and bounds that drawLabel sees; the fitted width may
            // exceed the label width by at most 0.01.
            const auto font = daRAR_NoteDispLabel::fitNoteNameFont (expected, label.getLocalBounds());
            EXPECT_LE (font.getStringWidthFloat (expected), (float) c.width + 0.01f) << c.width;
            // Height floor: the smaller of minimumNoteNameHeight and 0.93 of the label height,
            // truncated; a height of 30 gives 27.9, truncated to 27, and a height of 10 gives 9.
            EXPECT_GE (font.getHeight(), jmin (daRAR_NoteDispLabel::minimumNoteNameHeight,
                                               std::trunc (0.93f * (float) c.height)));

            // Ink stays inside the label, and there is ink.
            int inked = 0;
            // Only pixels inside the label-sized image are counted, so a name drawn wholly outside
            // it would leave the count at zero.
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                    inked += r.pixel (x, y).getAlpha() > 0 ? 1 : 0;
            EXPECT_GT (inked, 0) << c.width << "x" << c.height << " " << expected;
        }
    }

    // A name that fits keeps the full size.
    Label wide ("noteDisp", "1");
    wide.setSize (60, 30);
    // Given the full 60 by 30 bounds, C# keeps height 27 and a horizontal scale of 1: no narrowing
    // when the name fits.
    EXPECT_FLOAT_EQ (daRAR_NoteDispLabel::fitNoteNameFont ("C#", wide.getLocalBounds()).getHeight(), 27.0f);
    EXPECT_FLOAT_EQ (daRAR_NoteDispLabel::fitNoteNameFont ("C#", wide.getLocalBounds()).getHorizontalScale(), 1.0f);
}

TEST_F (LabelLookAndFeels, ValueLabelDimsWhenDisabled)
{
    Label label ("value", "0.5");
    label.setSize (60, 30);
    label.setColour (Label::textColourId, Colour (0xffeeeeee));
    label.setEnabled (false);

    const auto r = draw (noteDisp, label);
    ASSERT_EQ (r.texts.size(), 1u);
    // Disabled halves the alpha of the label's own colour and leaves its RGB unchanged.
    EXPECT_EQ (r.texts[0].colour.getARGB(), Colour (0xffeeeeee).withMultipliedAlpha (0.5f).getARGB());
}

TEST_F (LabelLookAndFeels, LabelFontIsTheLabelsOwn)
{
    Label label ("l", "x");
    label.setFont (Font ("Robot Medium", 23.0f, Font::italic));

    // Each one returns the label's font unchanged, although the drawing cases show them drawing
    // with fonts of their own.
    for (auto* laf : std::initializer_list<LookAndFeel*> { &settingPanel, &paramName, &noteDisp, &logo, &presetName })
        EXPECT_EQ (laf->getLabelFont (label), label.getFont());
}
