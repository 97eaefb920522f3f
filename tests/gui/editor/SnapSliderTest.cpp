// The snap sliders turn a drag position over a row of buttons into a button index.

#include "gui/DaRAR_GuiCommon.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// One slider type under test, with the drag positions it is checked against and the button index
// each one must snap to; `name` only labels failures.
struct SnapCase
{
    const char* name;
    // A factory instead of a slider object, so that sliders of different types can sit in one
    // array behind `juce::Slider` pointers, and each case builds its own slider.
    std::function<std::unique_ptr<juce::Slider>()> make;
    /** Positions in single precision, so that a position equal to a threshold is exactly that threshold. */
    std::vector<std::pair<float, int>> positionsAndIndices;
};

template <typename SliderType>
std::function<std::unique_ptr<juce::Slider>()> maker()
{
    // Each call of the returned lambda builds a new default-constructed slider of the given type.
    return [] { return std::make_unique<SliderType>(); };
}
} // namespace

TEST (SnapSliders, SnapEachDragPositionToItsButton)
{
    using G = DaRAR_GuiCommon;

    // Each pair is a drag position and its expected index. Positions just below and at a boundary
    // pin where one button ends, e.g. Snapshot 4.374 gives 4 but 4.375 gives 5. Positions outside
    // the row clamp to the end buttons: Pitch 20.0 gives 11 and Oct -1.0 gives 0.
    const SnapCase cases[] = {
        { "Pitch", maker<G::SnapSlider_Pitch>(), { { 0.0f, 0 }, { 0.999f, 0 }, { 1.0f, 1 }, { 5.5f, 5 }, { 10.99f, 10 }, { 11.0f, 11 }, { 20.0f, 11 } } },
        { "Oct", maker<G::SnapSlider_Oct>(), { { -1.0f, 0 }, { 0.99f, 0 }, { 1.0f, 1 }, { 3.99f, 3 }, { 4.0f, 4 } } },
        { "Snapshot", maker<G::SnapSlider_Snapshot>(), { { 0.679f, 0 }, { 0.68f, 1 }, { 1.54f, 2 }, { 2.46f, 3 }, { 3.32f, 4 },
                                                          { 4.374f, 4 }, { 4.375f, 5 }, { 5.25f, 6 }, { 6.3209f, 6 }, { 6.321f, 7 }, { 7.0f, 7 } } },
        { "SeqDir", maker<G::SnapSlider_SeqDir>(), { { 0.0f, 0 }, { 0.665f, 0 }, { 0.666f, 1 }, { 1.333f, 2 }, { 2.0f, 2 } } },
        // Trigger modes run from left to right as 2, 1, 0.
        { "TrigMode", maker<G::SnapSlider_TrigMode>(), { { 0.0f, 2 }, { 0.5f, 2 }, { 1.0f, 1 }, { 1.5f, 0 }, { 2.0f, 0 } } },
        { "Goct", maker<G::SnapSlider_Goct>(), { { 0.79f, 0 }, { 0.8f, 1 }, { 1.6f, 2 }, { 2.4f, 3 }, { 3.2f, 4 }, { 4.0f, 4 } } },
        { "TargetButton2", maker<G::SnapSlider_TargetButton2>(), { { 0.74f, 0 }, { 0.75f, 1 }, { 1.52f, 2 }, { 2.43f, 3 }, { 3.0f, 3 } } },
        { "BlockChainerSeqDir", maker<G::SnapSlider_BlockChainerSeqDir>(),
          { { 0.83f, 0 }, { 0.834f, 1 }, { 1.666f, 1 }, { 1.667f, 2 }, { 2.5f, 3 }, { 3.333f, 3 }, { 3.334f, 4 }, { 4.166f, 4 }, { 4.167f, 5 }, { 5.0f, 5 } } },
        { "Grid", maker<G::SnapSlider_Grid>(), { { 0.874f, 0 }, { 0.875f, 1 }, { 1.74f, 1 }, { 1.75f, 2 }, { 2.0f, 2 } } },
        { "BlockWndw", maker<G::SnapSlider_BlockWndw>(), { { 0.0f, 0 }, { 0.49f, 0 }, { 0.5f, 1 }, { 1.0f, 1 } } },
    };

    for (const auto& c : cases)
    {
        // The same slider is reused for all positions of a case, so the checks also cover calling
        // `snapValue` many times in a row.
        auto slider = c.make();

        for (const auto& [position, index] : c.positionsAndIndices)
        {
            // Failures show the case name and the position to four decimals, so a wrong boundary
            // is easy to find among the many checks.
            SCOPED_TRACE (juce::String (c.name) + " at " + juce::String (position, 4));
            // Widening the float to double keeps its exact value, so a position equal to a
            // threshold stays exactly on it. Both drag modes must give the same whole index,
            // compared exactly.
            EXPECT_EQ (slider->snapValue ((double) position, juce::Slider::absoluteDrag), (double) index);
            EXPECT_EQ (slider->snapValue ((double) position, juce::Slider::velocityDrag), (double) index);
        }
    }
}

TEST (SnapSliders, ASliderDraggedAcrossTheTriggerModeRowSelectsTwoOneZero)
{
    DaRAR_GuiCommon::SnapSlider_TrigMode slider;
    // With no text box, the horizontal track takes up the 300-pixel width, so x = 20, 150 and 280
    // fall near the left end, the middle and the right end of the 0 to 2 range.
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    // An interval of 0 sets no step of its own, so any whole-number result comes from the slider's
    // snapping.
    slider.setRange (0.0, 2.0, 0.0);
    slider.setBounds (0, 0, 300, 30);

    std::vector<int> seen;

    for (int x : { 20, 150, 280 })
    {
        const juce::Point<float> at ((float) x, 15.0f);
        const auto time = juce::Time::getCurrentTime();
        // Only a press is sent, with no drag or release; the value read right after it is the one
        // the press itself set.
        slider.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                                            juce::ModifierKeys(), 1.0f, 0, 0, 0, 0, &slider, &slider,
                                            time, at, time, 1, false));
        seen.push_back ((int) slider.getValue());
    }

    // Left to right the presses give 2, 1, 0, the reversed order that the TrigMode snap case also
    // expects.
    EXPECT_EQ (seen, (std::vector<int> { 2, 1, 0 }));
}
