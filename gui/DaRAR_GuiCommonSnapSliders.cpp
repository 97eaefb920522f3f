/*
 * Turns a drag position on a transparent slider into the index of the button under it. Each slider
 * class passes its own ascending list of single-precision thresholds, and indexBelow counts how
 * many of them the position has reached.
 */
#include "DaRAR_GuiCommon.h"

#include <initializer_list>

namespace
{
/** The index of the first threshold that v lies below; past the last one,
    the number of thresholds. */
double indexBelow (double v, std::initializer_list<float> thresholds)
{
    int index = 0;

    for (auto t : thresholds)
    {
        // Strict comparison: a value exactly on a threshold belongs to the next button, so 1.0
        // against { 1, 2, ... } gives 1, and anything past the last threshold gives the count.
        if (v < (double) t)
            return index;

        ++index;
    }

    return index;
}
} // namespace

double DaRAR_GuiCommon::SnapSlider_Pitch::snapValue (double v, DragMode)
{
    return indexBelow (v, { 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f, 11.0f });
}

double DaRAR_GuiCommon::SnapSlider_Oct::snapValue (double v, DragMode)
{
    return indexBelow (v, { 1.0f, 2.0f, 3.0f, 4.0f });
}

double DaRAR_GuiCommon::SnapSlider_Snapshot::snapValue (double v, DragMode)
{
    // The drag position is rounded to single precision before the comparison.
    return indexBelow ((double) (float) v, { 0.68f, 1.54f, 2.46f, 3.32f, 4.375f, 5.25f, 6.321f });
}

double DaRAR_GuiCommon::SnapSlider_SeqDir::snapValue (double v, DragMode)
{
    return indexBelow (v, { 0.666f, 1.333f });
}

double DaRAR_GuiCommon::SnapSlider_TrigMode::snapValue (double v, DragMode)
{
    // Reverses the three indices: below 0.666 gives 2, from 1.333 on gives 0.
    return 2.0 - indexBelow (v, { 0.666f, 1.333f });
}

double DaRAR_GuiCommon::SnapSlider_Goct::snapValue (double v, DragMode)
{
    return indexBelow (v, { 0.8f, 1.6f, 2.4f, 3.2f });
}

double DaRAR_GuiCommon::SnapSlider_TargetButton2::snapValue (double v, DragMode)
{
    return indexBelow (v, { 0.75f, 1.52f, 2.43f });
}

double DaRAR_GuiCommon::SnapSlider_BlockChainerSeqDir::snapValue (double v, DragMode)
{
    // Five edges 5/6 apart, each computed in float, give indices 0 to 5.
    return indexBelow (v, { 5.0f / 6.0f, 5.0f / 3.0f, 2.5f, 10.0f / 3.0f, 25.0f / 6.0f });
}

double DaRAR_GuiCommon::SnapSlider_Grid::snapValue (double v, DragMode)
{
    return indexBelow (v, { 0.875f, 1.75f });
}

double DaRAR_GuiCommon::SnapSlider_BlockWndw::snapValue (double v, DragMode)
{
    // A single edge, two buttons: 0 below 0.5, 1 from 0.5 on.
    return indexBelow (v, { 0.5f });
}
