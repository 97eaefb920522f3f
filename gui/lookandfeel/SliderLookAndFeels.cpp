/*
 * Draws two kinds of step bars and a number box. Both bar classes paint the background for every
 * style, but only the LinearBar styles get a filled region and the bright value line from
 * drawValueLine. The number box shows the string from getDisplayText in a box that is outlined
 * while the mouse is over it or dragging.
 */
#include "gui/lookandfeel/SliderLookAndFeels.h"

using namespace juce;

namespace
{
bool isBarStyle (Slider::SliderStyle style) noexcept
{
    return style == Slider::LinearBar || style == Slider::LinearBarVertical;
}

void drawValueLine (Graphics& g, const Slider& slider, int height, float sliderPos, int thickness)
{
    // Keeps the line from starting below the height minus half its thickness; with height 100,
    // thickness 5 and sliderPos 100, y = min(100, 98) = 98.
    const int y = jmin ((int) sliderPos, height - (int) (0.5 * thickness));

    g.setColour (slider.findColour (Slider::thumbColourId).brighter (0.3f));
    g.fillRect (0, y, slider.getWidth(), thickness);
}
} // namespace

//==============================================================================
int daRAR_CLAF_UniSlider::getLineThickness (const Slider& slider, int fullHeight)
{
    // "Pitch Sliders" gets a thicker line, 7% of the height instead of 5%, never under 2 px: 100
    // px gives 7 or 5, and 30 px gives 2 either way.
    const double factor = slider.getName() == "Pitch Sliders" ? 0.07 : 0.05;
    return jmax (2, trunc (factor * fullHeight));
}

void daRAR_CLAF_UniSlider::drawLinearSlider (Graphics& g, int, int, int, int height, float sliderPos,
                                             float, float, Slider::SliderStyle style, Slider& slider)
{
    g.fillAll (slider.findColour (Slider::backgroundColourId));

    if (! isBarStyle (style))
        return;

    const auto thumb = slider.findColour (Slider::thumbColourId);

    auto bar = slider.getLocalBounds();
    // The bar covers everything below the value position. Its gradient fades from 40% to 13.5%
    // alpha over 1.2 times the bar's height, so the bottom edge never reaches the end colour.
    bar.removeFromTop (trunc (sliderPos));

    const auto gx = (float) trunc (0.5 * bar.getWidth());
    g.setGradientFill (ColourGradient (thumb.withAlpha (0.4f), gx, 0.0f,
                                       thumb.withAlpha (0.135f), gx, (float) trunc (1.2 * bar.getHeight()),
                                       false));
    g.fillRect (bar);

    drawValueLine (g, slider, height, sliderPos, getLineThickness (slider, slider.getHeight()));
}

//==============================================================================
void daRAR_CLAF_BiSlider::drawLinearSlider (Graphics& g, int, int, int, int height, float sliderPos,
                                            float, float, Slider::SliderStyle style, Slider& slider)
{
    g.fillAll (slider.findColour (Slider::backgroundColourId));

    if (! isBarStyle (style))
        return;

    const auto fullHeight = slider.getHeight();
    const auto value = slider.getValue();

    g.setColour (slider.findColour (Slider::thumbColourId).withAlpha (0.2f));

    // Values above 2 fill from the value position down to the middle, values below 2 fill from the
    // middle down to 97% of the value position, and exactly 2 fills nothing. With height 100 and
    // sliderPos 80, rows 50 to 77 are filled.
    if (value > 2.0)
    {
        auto bar = slider.getLocalBounds();
        bar.removeFromBottom (trunc (0.5 * fullHeight));
        bar.removeFromTop (trunc (sliderPos));
        g.fillRect (bar);
    }
    else if (value < 2.0)
    {
        const int mid = trunc (0.5 * fullHeight);
        const int end = trunc (0.97 * sliderPos);
        const int top = jmin (end, mid);
        g.fillRect (0, top, slider.getWidth(), end - top);
    }

    // Here the line is 6% of the height, at least 2 px.
    drawValueLine (g, slider, height, sliderPos, jmax (2, trunc (0.06 * fullHeight)));
}

//==============================================================================
String QvCLAF_NumbBoxSlider::getDisplayText (const Slider& slider)
{
    // Pads to three digits and adds a percent sign: 5 becomes "005%" and 120 becomes "120%".
    const auto threeDigits = [] (int v) { return String (v).paddedLeft ('0', 3) + "%"; };

    // For "Swing", 0.5 is the centre: 0.75 shows "+050%" and 0.25 shows "-050%". Values just below
    // 0.5 show at least "-001%", values just above it may show "+000%", and exactly 0.5 shows
    // "000%".
    if (slider.getName() == "Swing")
    {
        const auto c = (float) slider.getValue();

        if (c > 0.5f)
            return "+" + threeDigits ((int) ((2.0f * c - 1.0f) * 100.0f));

        if (c < 0.5f)
            return "-" + threeDigits (jlimit (1, 100, (int) ((1.0f - 2.0f * c) * 100.0f)));

        return threeDigits (0);
    }

    // Other sliders show the value times 100, truncated: 0.456 shows "045%".
    return threeDigits ((int) (slider.getValue() * 100.0));
}

void QvCLAF_NumbBoxSlider::drawRotarySlider (Graphics& g, int, int, int, int, float, float, float, Slider& slider)
{
    const auto bounds = slider.getLocalBounds();
    const auto textColour = slider.findColour (Slider::textBoxTextColourId);

    g.fillAll (slider.findColour (Slider::backgroundColourId));

    // A 1 px outline at 80% of the text colour, only while the mouse is over the slider or
    // dragging it.
    if (slider.isMouseOverOrDragging())
    {
        g.setColour (textColour.withAlpha (0.8f));
        g.drawRect (bounds, 1);
    }

    const auto area = bounds.reduced (1);
    // Text height is 78% of the area inset by 1 px.
    g.setFont (makeFont ("Montserrat Regular", (float) trunc (0.78 * area.getHeight()), false));
    g.setColour (textColour);
    g.drawFittedText (getDisplayText (slider), area, Justification::centred, 1, 0.3f);
}
