/*
 * Draws a block's step highlight: a translucent filled column for the lit step and a two-pixel
 * frame for the record cursor. Column positions come from the pitch lane's bar width and positions
 * through pointers set by setGeometrySources. Until those give a width of at least 1,
 * recomputeColumns fills its own copy from MultiSliderLane::computeBarGeometry and marks a reset
 * pending. setLitStep only stores the step and leaves repainting to the caller, while
 * setCursorStep repaints the old and new frames itself.
 */
#include "gui/panels/SeqBlock_StepLed.h"

#include "gui/panels/MultiSliderLanes.h"

using namespace juce;

SeqBlock_StepLed::SeqBlock_StepLed (int index)
    : blockIndex (index)
{
}

void SeqBlock_StepLed::setGeometrySources (const int* widthSource, const std::array<int, numSteps>* positions)
{
    barWidthSource = widthSource;
    positionSource = positions;
    recomputeColumns();
}

void SeqBlock_StepLed::setStepCount (int n)
{
    if (n == stepCount)
        return;

    stepCount = n;
    recomputeColumns();
    repaint();
}

void SeqBlock_StepLed::recomputeColumns()
{
    columnHeight = getHeight();

    // The lane geometry counts as ready only once its bar width is at least 1.
    if (barWidthSource != nullptr && positionSource != nullptr && *barWidthSource >= 1)
    {
        columnWidth = *barWidthSource;
        columnX = *positionSource;
        resetPending = false;
        return;
    }

    // The pitch lane has not been laid out yet: the same geometry on this width.
    const auto geometry = MultiSliderLane::computeBarGeometry (getWidth(), stepCount, 0.019);
    columnWidth = geometry.barWidth;
    columnX = geometry.x;
    resetPending = true;
}

Rectangle<int> SeqBlock_StepLed::getLitArea() const
{
    return getColumnArea (litStep);
}

Rectangle<int> SeqBlock_StepLed::getColumnArea (int step) const
{
    if (step < 0 || step >= numSteps)
        return {};

    // The lane pointers are read live here, not the cached copy, so a lane relayout shows without
    // a call to recomputeColumns; the copy serves only before the lane is laid out.
    const bool fromLane = barWidthSource != nullptr && positionSource != nullptr && *barWidthSource >= 1;
    const int width = fromLane ? *barWidthSource : columnWidth;
    const int x = fromLane ? (*positionSource)[(size_t) step] : columnX[(size_t) step];

    return { x, 0, width, getHeight() };
}

void SeqBlock_StepLed::setCursorStep (int step)
{
    if (step == cursorStep)
        return;

    // The old frame is repainted before the step changes and the new one after; a step of -1 gives
    // an empty rectangle, so nothing is repainted for it.
    repaint (getColumnArea (cursorStep));
    cursorStep = step;
    repaint (getColumnArea (cursorStep));
}

void SeqBlock_StepLed::paint (Graphics& g)
{
    if (const auto area = getLitArea(); ! area.isEmpty())
    {
        g.setColour (Colour (columnArgb));
        g.fillRect (area);
    }

    if (const auto cursor = getColumnArea (cursorStep); ! cursor.isEmpty())
    {
        g.setColour (Colour (cursorArgb));
        g.drawRect (cursor, 2);
    }
}

void SeqBlock_StepLed::resized()
{
    recomputeColumns();
}
