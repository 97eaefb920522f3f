/*
 * Paints the chainer grid's step or block numbers as text in fixed-size cells. Numbers count up
 * from 1, or down from count in a reversed column, and the panel takes no mouse input.
 */
#include "StepNumberDispPanel.h"

using namespace juce;

StepNumberDispPanel::StepNumberDispPanel (int orientationToUse, int numberCount, bool countDown)
    : orientation (orientationToUse), count (numberCount), reversed (countDown)
{
    setOpaque (true);
    setInterceptsMouseClicks (false, false);
}

int StepNumberDispPanel::numberAt (int index) const noexcept
{
    if (orientation == column && reversed)
        return count - index;

    return index + 1;
}

Rectangle<int> StepNumberDispPanel::cellArea (int index) const noexcept
{
    if (orientation == row)
        return { 73 * index, 0, 73, 60 };

    return { 0, 74 * index, 50, 74 };
}

void StepNumberDispPanel::paint (Graphics& g)
{
    g.fillAll (panelColour);
    g.setColour (Colour (0xff919191));
    g.setFont (Font ("Montserrat Regular", 59.0f, Font::bold));

    for (int i = 0; i < count; ++i)
        g.drawFittedText (String (numberAt (i)), cellArea (i), Justification::centred, 1, 0.3f);
}
