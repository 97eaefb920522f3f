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
    if (litStep < 0 || litStep >= numSteps)
        return {};

    const bool fromLane = barWidthSource != nullptr && positionSource != nullptr && *barWidthSource >= 1;
    const int width = fromLane ? *barWidthSource : columnWidth;
    const int x = fromLane ? (*positionSource)[(size_t) litStep] : columnX[(size_t) litStep];

    return { x, 0, width, getHeight() };
}

void SeqBlock_StepLed::paint (Graphics& g)
{
    const auto area = getLitArea();

    if (area.isEmpty())
        return;

    g.setColour (Colour (columnArgb));
    g.fillRect (area);
}

void SeqBlock_StepLed::resized()
{
    recomputeColumns();
}
