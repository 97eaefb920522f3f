/*
 * Checks the slider look-and-feels by calling their drawing methods straight into an image with
 * qvtest::render, then reading column 10 and the recorded text runs. makeBar builds a
 * 20-pixel-wide vertical bar slider with fixed background and thumb colours. drawLinear draws it
 * with the track running from row 0 to the slider's height, and lineRows finds the value line by
 * its colour, the thumb brightened by 0.3.
 */
#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "gui/lookandfeel/SliderLookAndFeels.h"

using namespace juce;
using qvtest::render;

namespace
{
const Colour barBackground (0xff000000);
const Colour thumb (0xff51a7f9);

// The name matters: the tests below pass different names to get different line thicknesses and
// display texts.
std::unique_ptr<Slider> makeBar (const String& name, int height, double min, double max, double value)
{
    auto s = std::make_unique<Slider> (Slider::LinearBarVertical, Slider::NoTextBox);
    s->setName (name);
    s->setRange (min, max);
    s->setValue (value, dontSendNotification);
    s->setSize (20, height);
    s->setColour (Slider::backgroundColourId, barBackground);
    s->setColour (Slider::thumbColourId, thumb);
    return s;
}

qvtest::Rendering drawLinear (LookAndFeel& laf, Slider& s, float sliderPos,
                              Slider::SliderStyle style = Slider::LinearBarVertical)
{
    return render (s.getWidth(), s.getHeight(), [&] (Graphics& g) {
        // sliderPos is passed as given, with track ends 0 and the slider's height, so it reads as
        // a row counted from the top.
        laf.drawLinearSlider (g, 0, 0, s.getWidth(), s.getHeight(), sliderPos, 0.0f, (float) s.getHeight(), style, s);
    });
}

/** The rows of column 10 whose pixel is the value line's colour. */
std::vector<int> lineRows (const qvtest::Rendering& r)
{
    // Only exact colour matches count, so a row where the line is blended with anything else is
    // not listed.
    std::vector<int> rows;
    const auto line = thumb.brighter (0.3f);

    for (int y = 0; y < r.image.getHeight(); ++y)
        if (r.pixel (10, y) == line)
            rows.push_back (y);

    return rows;
}

// Returns first, first + 1, and so on for count values, and an empty vector when count is 0 or
// less.
std::vector<int> range (int first, int count)
{
    std::vector<int> v;
    for (int i = 0; i < count; ++i)
        v.push_back (first + i);
    return v;
}
} // namespace

TEST (UniSliderLookAndFeel, LineThicknessFollowsTheHeightAndTheLane)
{
    qvtest::ScopedMainLookAndFeel scope;
    daRAR_CLAF_UniSlider laf;

    // visibleRows falls below thickness only where the line runs past the bottom of the image; in
    // the 200-pixel case the fractional position 10.7 still starts the line at row 10.
    struct Case { const char* name; int height; float pos; int thickness; int lineTop; int visibleRows; };
    const Case cases[] = {
        { "Pitch Sliders", 100, 40.0f, 7, 40, 7 },
        { "Velo Sliders", 100, 40.0f, 5, 40, 5 },
        { "Pitch Sliders", 20, 8.0f, 2, 8, 2 },
        { "Gate Sliders", 20, 8.0f, 2, 8, 2 },
        { "Pitch Sliders", 200, 10.7f, 14, 10, 14 },
        // At the bottom the line is lifted by half its thickness.
        { "Pitch Sliders", 100, 100.0f, 7, 97, 3 },
        { "Velo Sliders", 100, 99.0f, 5, 98, 2 },
    };

    for (const auto& c : cases)
    {
        auto s = makeBar (c.name, c.height, 0.0, 1.0, 0.5);
        // getLineThickness is static and takes the height apart from the slider, so it is checked
        // without drawing.
        EXPECT_EQ (daRAR_CLAF_UniSlider::getLineThickness (*s, c.height), c.thickness) << c.name << " " << c.height;

        const auto r = drawLinear (laf, *s, c.pos);
        EXPECT_EQ (lineRows (r), range (c.lineTop, c.visibleRows)) << c.name << " " << c.height << " " << c.pos;
    }
}

TEST (UniSliderLookAndFeel, GradientBarBelowTheValueOnly)
{
    qvtest::ScopedMainLookAndFeel scope;
    daRAR_CLAF_UniSlider laf;
    auto s = makeBar ("Velo Sliders", 100, 0.0, 1.0, 0.5);

    const auto r = drawLinear (laf, *s, 40.0f);

    // The 40 rows above the value position show only the background.
    EXPECT_TRUE (r.allPixelsAre ({ 0, 0, 20, 40 }, barBackground));

    // Below the line: thumb colour fading from alpha 0.4 at the top of the
    // component towards 0.135 at 1.2 times the bar's height.
    const auto top = r.pixel (10, 46), bottom = r.pixel (10, 99);
    EXPECT_GT (top.getBrightness(), bottom.getBrightness());
    EXPECT_GT (bottom.getBrightness(), 0.05f);
    // The alpha is linear in y from the component's top: at row 46 it is 0.4 - 0.265 * 46 / 72,
    // about 0.23, where 72 is 1.2 times the 60 rows from the line at 40 to the bottom.
    const auto expectedAt46 = barBackground.overlaidWith (thumb.withAlpha (0.4f - (0.4f - 0.135f) * 46.0f / 72.0f));
    EXPECT_TRUE (qvtest::nearlyEqual (top, expectedAt46, 3)) << top.toDisplayString (true);

    // Not a bar style: only the background.
    const auto other = drawLinear (laf, *s, 40.0f, Slider::LinearVertical);
    EXPECT_TRUE (other.allPixelsAre ({ 0, 0, 20, 100 }, barBackground));
}

TEST (BiSliderLookAndFeel, BarGrowsFromTheMiddle)
{
    qvtest::ScopedMainLookAndFeel scope;
    daRAR_CLAF_BiSlider laf;
    // The range 0 to 4 puts value 2 at the middle, row 50 of 100; the tint is the thumb at 0.2
    // alpha over the background.
    const auto tint = barBackground.overlaidWith (thumb.withAlpha (0.2f));

    struct Case { double value; float pos; int tintFrom; int tintTo; };
    const Case cases[] = {
        { 3.0, 25.0f, 25, 50 },   // above the middle: from the position down to the middle
        { 4.0, 0.0f, 0, 50 },
        { 1.0, 75.0f, 50, 72 },   // below: from the middle down to 0.97 of the position
        { 0.0, 100.0f, 50, 97 },
        { 2.0, 50.0f, 0, 0 },     // the middle: only the line
    };

    for (const auto& c : cases)
    {
        auto s = makeBar ("Oct Sliders", 100, 0.0, 4.0, c.value);
        const auto r = drawLinear (laf, *s, c.pos);

        // The line starts at the truncated position but no lower than row 97, and only rows inside
        // the image are expected: for position 100 that is rows 97 to 99 of its 6.
        const int lineTop = std::min ((int) c.pos, 100 - 3);
        const auto line = lineRows (r);
        EXPECT_EQ (line, range (lineTop, std::min (6, 100 - lineTop))) << c.value;

        for (int y = 0; y < 100; ++y)
        {
            // Line rows are skipped; every other row must be tint, matched within 1, or exact
            // background.
            if (y >= lineTop && y < lineTop + 6)
                continue;

            const bool tinted = y >= c.tintFrom && y < c.tintTo;
            EXPECT_TRUE (qvtest::nearlyEqual (r.pixel (10, y), tinted ? tint : barBackground, tinted ? 1 : 0))
                << "value " << c.value << " row " << y;
        }
    }
}

TEST (NumbBoxSliderLookAndFeel, DisplayTexts)
{
    struct Case { const char* name; double value; const char* expected; };
    // Swing maps 0 to 1 onto -100 to +100 with a sign and three digits, except that exactly 0.5
    // shows "000%" unsigned; 0.499 (-0.2) gives "-001%" and 0.501 (+0.2) gives "+000%", which fits
    // rounding down. Other names, the empty one included, show 0 to 100 as three unsigned digits,
    // so 0.07 gives "007%".
    const Case cases[] = {
        { "Swing", 0.75, "+050%" }, { "Swing", 0.499, "-001%" }, { "Swing", 0.501, "+000%" },
        { "Swing", 0.5, "000%" },   { "Swing", 1.0, "+100%" },   { "Swing", 0.0, "-100%" },
        { "Swing", 0.25, "-050%" }, { "Range", 0.5, "050%" },    { "Range", 1.0, "100%" },
        { "Range", 0.0, "000%" },   { "Range", 0.07, "007%" },   { "", 0.123, "012%" },
    };

    for (const auto& c : cases)
    {
        Slider s (Slider::RotaryVerticalDrag, Slider::NoTextBox);
        s.setName (c.name);
        s.setRange (0.0, 1.0);
        s.setValue (c.value, dontSendNotification);
        EXPECT_EQ (QvCLAF_NumbBoxSlider::getDisplayText (s), c.expected) << c.name << " " << c.value;
    }
}

TEST (NumbBoxSliderLookAndFeel, DrawsTheTextOnTheBoxColour)
{
    qvtest::ScopedMainLookAndFeel scope;
    QvCLAF_NumbBoxSlider laf;

    Slider s (Slider::RotaryVerticalDrag, Slider::NoTextBox);
    s.setName ("Swing");
    s.setRange (0.0, 1.0);
    s.setValue (0.75, dontSendNotification);
    s.setSize (60, 22);
    s.setColour (Slider::backgroundColourId, Colour (0xff353535));
    s.setColour (Slider::textBoxTextColourId, Colour (0xffdddddd));

    // Not hovered, the box colour reaches the corner (0, 0) and the right edge, and the text takes
    // textBoxTextColourId.
    const auto r = render (60, 22, [&] (Graphics& g) { laf.drawRotarySlider (g, 0, 0, 60, 22, 0.75f, 0.0f, 6.0f, s); });

    // Not hovered: no frame.
    EXPECT_EQ (r.pixel (0, 0).getARGB(), 0xff353535u);
    EXPECT_EQ (r.pixel (59, 11).getARGB(), 0xff353535u);

    ASSERT_EQ (r.texts.size(), 1u);
    EXPECT_EQ (r.texts[0].text, "+050%");
    EXPECT_EQ (r.texts[0].font.getTypefaceName(), "Montserrat Regular");
    EXPECT_FALSE (r.texts[0].font.isBold());
    EXPECT_FLOAT_EQ (r.texts[0].font.getHeight(), 15.0f); // t (0.78 * 20)
    EXPECT_EQ (r.texts[0].colour.getARGB(), 0xffddddddu);
}

TEST (CtrlSliderLookAndFeel, DrawsNothing)
{
    QvRUNE_CLAF_CtrlSlider laf;
    Slider s;
    s.setSize (100, 20);

    const auto r = render (100, 20, [&] (Graphics& g) {
        laf.drawLinearSlider (g, 0, 0, 100, 20, 50.0f, 0.0f, 100.0f, Slider::LinearBar, s);
        laf.drawLinearSliderBackground (g, 0, 0, 100, 20, 50.0f, 0.0f, 100.0f, Slider::LinearHorizontal, s);
        laf.drawLinearSliderThumb (g, 0, 0, 100, 20, 50.0f, 0.0f, 100.0f, Slider::LinearHorizontal, s);
        laf.drawRotarySlider (g, 0, 0, 100, 20, 0.5f, 0.0f, 6.0f, s);
    });

    // The bar, background, thumb and rotary methods all leave the image empty and record no text.
    EXPECT_TRUE (r.isBlank());
    EXPECT_TRUE (r.texts.empty());

    // A whole slider painted with it stays invisible.
    s.setLookAndFeel (&laf);
    s.setSliderStyle (Slider::LinearHorizontal);
    // With no text box the slider has no child to paint, so the image depends only on the
    // look-and-feel.
    s.setTextBoxStyle (Slider::NoTextBox, false, 0, 0);
    const auto painted = render (100, 20, [&] (Graphics& g) { s.paintEntireComponent (g, false); });
    EXPECT_TRUE (painted.isBlank());
    // Detaches the slider from laf before the test ends.
    s.setLookAndFeel (nullptr);
}
