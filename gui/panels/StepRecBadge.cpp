/*
 * Draws a block's Step Rec marker and turns a click into a call of onSwitch with the opposite of
 * the shown state. The shown state changes only through setRecording, so the owner decides whether
 * the click takes effect.
 */
#include "gui/panels/StepRecBadge.h"

using namespace juce;

StepRecBadge::StepRecBadge (int blockIndex)
{
    setName ("Step Rec");
    setComponentID ("steprec_block" + String (blockIndex + 1));
    setTooltip ("Step Rec: record incoming notes into this block");
    setMouseCursor (MouseCursor::PointingHandCursor);
}

void StepRecBadge::setRecording (bool shouldShowRecording)
{
    // No repaint when the state is unchanged.
    if (recording == shouldShowRecording)
        return;

    recording = shouldShowRecording;
    repaint();
}

void StepRecBadge::paint (Graphics& g)
{
    if (! recording)
        return;     // the badge below shows through unchanged

    const auto ring = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (Colour (recordArgb));
    g.drawEllipse (ring, 2.0f);

    // The dot is 22% of the ring's width, never under 3 pixels, and sits in the ring's top-right
    // corner.
    const float dot = jmax (3.0f, ring.getWidth() * 0.22f);
    g.fillEllipse (ring.getRight() - dot, ring.getY(), dot, dot);
}

void StepRecBadge::mouseUp (const MouseEvent& e)
{
    // Right-clicks and releases outside the badge do nothing.
    if (e.mods.isPopupMenu() || ! getLocalBounds().contains (e.getPosition()))
        return;

    if (onSwitch)
        onSwitch (! recording);
}
