/*
 * Draws a group's outline as a rounded rectangle whose top edge leaves a gap for the title. The
 * title font is derived from the group's height, and the outline's top line sits near the font's
 * ascent so that it runs through the title box. The path starts at the right end of the title gap
 * and goes clockwise round all four corners, back to the gap's left end.
 */
#include "gui/lookandfeel/QvCLAF_GroupComponent.h"

using namespace juce;

Font QvCLAF_GroupComponent::getTitleFont (int groupHeight)
{
    // A group 100 px high gets a 22 px title. "Montserrat Bold" resolves through the base's
    // fallback face.
    Font f ((float) groupHeight * 0.22f);
    f.setTypefaceName ("Montserrat Bold");
    return f;
}

void QvCLAF_GroupComponent::drawGroupComponentOutline (Graphics& g, int width, int height, const String& text,
                                                       const Justification& position, GroupComponent& group)
{
    const float indent = 3.0f;
    const float textEdgeGap = 4.0f;
    auto cs = 5.0f;

    const auto f = getTitleFont (height);

    // The title box is as high as the title font, so that a tall title is
    // not cut off at the top of the component.
    const float textH = f.getHeight();

    Path p;
    const auto x = indent;
    const auto y = f.getAscent() - 3.0f;
    const auto w = jmax (0.0f, (float) width - x * 2.0f);
    const auto h = jmax (0.0f, (float) height - y - indent);
    // Corners shrink to at most half the width or height, so the arcs never overlap in a small
    // group.
    cs = jmin (cs, w * 0.5f, h * 0.5f);
    const auto cs2 = 2.0f * cs;

    // The gap is the truncated title width plus 4 px on each side, limited to the room between the
    // corners. An empty title leaves no gap, so the path closes.
    const auto textW = text.isEmpty() ? 0.0f
                                       : jlimit (0.0f, jmax (0.0f, w - cs2 - textEdgeGap * 2),
                                                 (float) (int) f.getStringWidthFloat (text) + textEdgeGap * 2.0f);
    auto textX = cs + textEdgeGap;

    // Example: w = 200, cs = 5 and textW = 50 centre the gap at textX = 5 + (200 - 10 - 50) / 2 =
    // 75. Left-justified, the gap starts at 9.
    if (position.testFlags (Justification::horizontallyCentred))
        textX = cs + (w - cs2 - textW) * 0.5f;
    else if (position.testFlags (Justification::right))
        textX = w - cs - textW - textEdgeGap;

    p.startNewSubPath (x + textX + textW, y);
    p.lineTo (x + w - cs, y);

    p.addArc (x + w - cs2, y, cs2, cs2, 0, MathConstants<float>::halfPi);
    p.lineTo (x + w, y + h - cs);

    p.addArc (x + w - cs2, y + h - cs2, cs2, cs2, MathConstants<float>::halfPi, MathConstants<float>::pi);
    p.lineTo (x + cs, y + h);

    p.addArc (x, y + h - cs2, cs2, cs2, MathConstants<float>::pi, MathConstants<float>::pi * 1.5f);
    p.lineTo (x, y + cs);

    p.addArc (x, y, cs2, cs2, MathConstants<float>::pi * 1.5f, MathConstants<float>::twoPi);
    p.lineTo (x + textX, y);

    // A disabled group draws both outline and title at half their alpha.
    const auto alpha = group.isEnabled() ? 1.0f : 0.5f;

    g.setColour (group.findColour (GroupComponent::outlineColourId).withMultipliedAlpha (alpha));
    g.strokePath (p, PathStrokeType (2.0f));

    g.setColour (group.findColour (GroupComponent::textColourId).withMultipliedAlpha (alpha));
    g.setFont (f);
    g.drawFittedText (text, roundToInt (x + textX), 0, roundToInt (textW), roundToInt (textH),
                      Justification::centred, 1);
}
