#pragma once

#include "gui/DaRAR_GuiCommon.h"

/** The numbers beside the block chainer grid: a row of step numbers above it
    or a column of block numbers at its side. Drawn in fixed units (cells of
    73 x 60 in a row, 50 x 74 in a column) and scaled by the owner.
*/
class StepNumberDispPanel : public DaRAR_GuiCommon
{
public:
    enum Orientation { row = 0, column = 1 };

    /** reversed numbers a column from the bottom up, as the grid's rows are. */
    StepNumberDispPanel (int orientation, int count, bool reversed);

    /** The number drawn in cell i (0 = left or top). */
    int numberAt (int index) const noexcept;
    /** Where cell i is drawn, in the panel's units. */
    juce::Rectangle<int> cellArea (int index) const noexcept;

    void paint (juce::Graphics&) override;

private:
    const int orientation;
    const int count;
    const bool reversed;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepNumberDispPanel)
};
