// Drawing values into the step lanes with the pointer. The events go through
// a real window's peer, as the windowing system delivers them, so the lanes'
// "is a button down over me" checks see a real press.

#include "editor/EditorTestSupport.h"

#include "GuiTestSupport.h"
#include "engine/ParamIndex.h"
#include "gui/panels/MultiSlider_Pitch.h"

using namespace juce;
using namespace edtest;

namespace
{
//==============================================================================
// The bar under the pointer, without a window.

TEST (MultiSliderLaneGeometry, BarUnderThePointerFollowsTheThresholdTable)
{
    const struct { int shown; float fraction; int bar; } cases[] = {
        { 1, -0.5f, 0 }, { 1, 0.99f, 0 }, { 1, 3.0f, 0 },
        { 2, 0.4999f, 0 }, { 2, 0.5f, 1 },
        { 3, 0.3339f, 0 }, { 3, 0.334f, 1 }, { 3, 0.667f, 2 },
        { 5, 0.0f, 0 }, { 5, 0.2f, 1 }, { 5, 0.5999f, 2 }, { 5, 0.6f, 3 }, { 5, 0.8f, 4 }, { 5, 1.7f, 4 }, { 5, -0.1f, 0 },
        { 6, 0.49999997f, 3 }, { 6, 0.4999999f, 2 }, { 6, 0.83333325f, 5 },
        { 7, 0.14285713f, 1 }, { 7, 0.8571428f, 6 },
        { 8, 0.124f, 0 }, { 8, 0.125f, 1 }, { 8, 0.875f, 7 }, { 8, 2.0f, 7 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (MultiSliderLane::barIndexAt (c.fraction, c.shown), c.bar) << c.shown << " bars at " << c.fraction;

    // 120 of 200 pixels is exactly the single-precision 0.6 of the table.
    EXPECT_EQ (120.0f / 200.0f, 0.6f);
}

TEST (MultiSliderLaneGeometry, BarsShareTheLaneWithMarginsAndGaps)
{
    const struct { int width, shown; double marginFactor; int margin, gap; } cases[] = {
        { 211, 4, 0.019, 4, 5 },
        { 211, 8, 0.019, 4, 5 },
        { 211, 1, 0.015, 3, 5 },
        { 211, 3, 0.019, 4, 5 },
        { 60, 4, 0.019, 1, 2 },     // a small lane keeps margin 1 and gap 2
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (String (c.width) + " wide, " + String (c.shown) + " bars");
        const auto g = MultiSliderLane::computeBarGeometry (c.width, c.shown, c.marginFactor);
        EXPECT_EQ (g.margin, c.margin);
        EXPECT_EQ (g.gap, c.gap);
        EXPECT_EQ (g.barWidth, (int) ((float) (c.width - 2 * c.margin - (c.shown - 1) * c.gap)
                                       * (c.shown == 3 ? 0.33333334f : 1.0f / (float) c.shown)));

        for (int i = 0; i < 8; ++i)
            EXPECT_EQ (g.x[(size_t) i], c.margin + i * (g.barWidth + g.gap));
    }
}

//==============================================================================
class MultiSliderMouseInWindow : public ::testing::Test
{
protected:
    static constexpr int laneWidth = 200, laneHeight = 100;

    void SetUp() override
    {
        if (! qvtest::hasDisplay())
            GTEST_SKIP() << "needs a display (run under xvfb-run)";
    }

    void TearDown() override
    {
        ModifierKeys::currentModifiers = ModifierKeys();
        heldKeys = {};

        if (window != nullptr && window->isOnDesktop())
            window->removeFromDesktop();

        velocity.reset();
        pitch.reset();
        processor.reset();
    }

    /** Puts a lane on the desktop as its own window, showing the given number of steps. */
    template <typename Lane>
    void show (Lane& lane, int steps)
    {
        window = &lane;
        lane.setSize (laneWidth, laneHeight);
        lane.setStepCount (steps);
        lane.addToDesktop (0);
        lane.setTopLeftPosition (10, 10);
        lane.setVisible (true);
        runMessageLoop (50);
    }

    void showVelocityLane (int steps)
    {
        velocity = std::make_unique<MultiSlider_Normal> (processor->getValueTreeState(), 0, MultiSlider_Normal::velocity);
        show (*velocity, steps);
    }

    void showPitchLane (int steps)
    {
        pitch = std::make_unique<MultiSlider_Pitch> (processor->getValueTreeState(), 0, Value (var (0)),
                                                     Value (var (0)), Value (var (12)));
        show (*pitch, steps);
    }

    /** One pointer event at a position of the lane's window, as the windowing system sends it. */
    void pointer (float x, float y, bool buttonDown)
    {
        auto* peer = window->getPeer();
        ASSERT_NE (peer, nullptr);

        // Keys held with the pointer; set just before the event, since the
        // window's own events update the modifiers from the real keyboard.
        ModifierKeys::currentModifiers = heldKeys;
        peer->handleMouseEvent (MouseInputSource::InputSourceType::mouse, { x, y },
                                buttonDown ? ModifierKeys (ModifierKeys::leftButtonModifier) : ModifierKeys(),
                                MouseInputSource::defaultPressure, MouseInputSource::defaultOrientation,
                                Time::currentTimeMillis());
        runMessageLoop (1);
    }

    void press (float x, float y)
    {
        pointer (x, y, false);
        pointer (x, y, true);
        pointer (x, y, false);
    }

    float stepValue (int lane, int step)   { return processor->getParamValueAt (ParamIndex::stepParam (0, lane, step)); }

    void setLane (int lane, float v)
    {
        for (int s = 0; s < 8; ++s)
            processor->setParamValueAt (ParamIndex::stepParam (0, lane, s), v);
    }

    std::vector<float> laneValues (int lane)
    {
        std::vector<float> v;
        for (int s = 0; s < 8; ++s)
            v.push_back (stepValue (lane, s));
        return v;
    }

    /** The value a velocity bar takes from a pointer at lane height y: the bar
        reads the lane's coordinates against its own slider region, its height
        less a one-pixel border. */
    float velocityAt (float y)
    {
        const auto regionHeight = (float) velocity->getBar (0).getHeight() - 2.0f;
        return jlimit (0.0f, 1.0f, 1.0f - (y - 1.0f) / regionHeight);
    }

    std::unique_ptr<DararAudioProcessor> processor { std::make_unique<DararAudioProcessor>() };
    std::unique_ptr<MultiSlider_Normal> velocity;
    std::unique_ptr<MultiSlider_Pitch> pitch;
    Component* window = nullptr;
    ModifierKeys heldKeys;
};
} // namespace

TEST_F (MultiSliderMouseInWindow, DragAcrossTheLaneSetsTheBarsInTurn)
{
    showVelocityLane (5);
    setLane (ParamIndex::velo, 0.0f);

    pointer (0, 30, false);
    pointer (0, 30, true);

    std::vector<int> editedInOrder;

    for (int x = 0; x < laneWidth; ++x)
    {
        // Alternate heights, so every event changes the bar it edits.
        const float y = (x % 2 == 0) ? 20.0f : 60.0f;
        const auto before = laneValues (ParamIndex::velo);
        pointer ((float) x, y, true);
        const auto after = laneValues (ParamIndex::velo);

        const int expected = MultiSliderLane::barIndexAt ((float) x / (float) laneWidth, 5);
        SCOPED_TRACE ("x = " + String (x));

        for (int s = 0; s < 8; ++s)
        {
            if (s == expected)
                EXPECT_NEAR (after[(size_t) s], velocityAt (y), 1.0e-5f);
            else
                EXPECT_EQ (after[(size_t) s], before[(size_t) s]) << "bar " << s;
        }

        if (editedInOrder.empty() || editedInOrder.back() != expected)
            editedInOrder.push_back (expected);
    }

    pointer (laneWidth - 1, 60, false);
    EXPECT_EQ (editedInOrder, (std::vector<int> { 0, 1, 2, 3, 4 }));

    // Pixel 120 of 200 is the fraction 0.6: the first pixel of bar 3.
    EXPECT_EQ (MultiSliderLane::barIndexAt (119.0f / 200.0f, 5), 2);
    EXPECT_EQ (MultiSliderLane::barIndexAt (120.0f / 200.0f, 5), 3);

    // The hidden bars never change.
    for (int s = 5; s < 8; ++s)
        EXPECT_EQ (stepValue (ParamIndex::velo, s), 0.0f);
}

TEST_F (MultiSliderMouseInWindow, BeyondTheRightEdgeEditsTheLastBarAndAboveTheLaneGivesTheMaximum)
{
    showVelocityLane (5);
    setLane (ParamIndex::velo, 0.25f);

    pointer (150, 50, false);
    pointer (150, 50, true);
    pointer (260, 50, true);     // right of the lane
    EXPECT_NEAR (stepValue (ParamIndex::velo, 4), velocityAt (50), 1.0e-5f);
    pointer (260, -40, true);    // and above it
    EXPECT_EQ (stepValue (ParamIndex::velo, 4), 1.0f);
    pointer (-30, 200, true);    // left of and below the lane: the first bar, at its minimum
    EXPECT_EQ (stepValue (ParamIndex::velo, 0), 0.0f);
    pointer (-30, 200, false);

    EXPECT_EQ (stepValue (ParamIndex::velo, 5), 0.25f);
    EXPECT_FLOAT_EQ (stepValue (ParamIndex::velo, 3), velocityAt (50));   // bar 3 was under the press at 150
}

TEST_F (MultiSliderMouseInWindow, MovingWithoutAButtonEditsNothing)
{
    showVelocityLane (8);
    setLane (ParamIndex::velo, 0.5f);

    for (int x = 0; x < laneWidth; x += 7)
        pointer ((float) x, 10, false);

    EXPECT_EQ (laneValues (ParamIndex::velo), std::vector<float> (8, 0.5f));
}

TEST_F (MultiSliderMouseInWindow, AltPressesReturnBarsToTheParameterDefault)
{
    showVelocityLane (4);
    setLane (ParamIndex::velo, 0.1f);

    heldKeys = ModifierKeys (ModifierKeys::altModifier);
    press (10, 30);
    EXPECT_FLOAT_EQ (stepValue (ParamIndex::velo, 0), 0.8f);
    EXPECT_FLOAT_EQ (stepValue (ParamIndex::velo, 1), 0.1f);

    // An Alt-drag resets every step it passes.
    pointer (60, 30, true);
    pointer (110, 80, true);
    pointer (190, 5, true);
    pointer (190, 5, false);
    heldKeys = {};

    EXPECT_EQ (laneValues (ParamIndex::velo), (std::vector<float> { 0.8f, 0.8f, 0.8f, 0.8f, 0.1f, 0.1f, 0.1f, 0.1f }));
}

TEST_F (MultiSliderMouseInWindow, PitchLaneIgnoresItsLowestPartAndTheOnOffButtonsToggleTheirStep)
{
    showPitchLane (4);
    setLane (ParamIndex::pitch, 0.0f);
    const auto label = pitch->getNoteLabel (1).getBounds();
    const auto button = pitch->getOnOffButton (2).getBounds();

    // On a note name, within the lowest 21 %: nothing changes.
    ASSERT_GT ((float) label.getBottom() - 1.0f, 0.79f * (float) laneHeight);
    press ((float) label.getCentreX(), (float) label.getBottom() - 1.0f);
    EXPECT_EQ (laneValues (ParamIndex::pitch), std::vector<float> (8, 0.0f));
    EXPECT_EQ (laneValues (ParamIndex::onoff), std::vector<float> (8, 1.0f));

    // On an on/off button: that step toggles, no pitch moves.
    press ((float) button.getCentreX(), (float) button.getCentreY());
    EXPECT_EQ (stepValue (ParamIndex::onoff, 2), 0.0f);
    EXPECT_EQ (laneValues (ParamIndex::pitch), std::vector<float> (8, 0.0f));
    press ((float) button.getCentreX(), (float) button.getCentreY());
    EXPECT_EQ (stepValue (ParamIndex::onoff, 2), 1.0f);
    EXPECT_EQ (stepValue (ParamIndex::onoff, 1), 1.0f);

    // Above the names the pitch bars take the pointer, snapped to whole semitones.
    press ((float) pitch->getBar (1).getBounds().getCentreX(), 0.0f);
    EXPECT_FLOAT_EQ (stepValue (ParamIndex::pitch, 1), 1.0f);
    press ((float) pitch->getBar (3).getBounds().getCentreX(), (float) pitch->getBar (3).getHeight() * 0.5f);
    EXPECT_FLOAT_EQ (stepValue (ParamIndex::pitch, 3) * 11.0f, 5.0f);
}
