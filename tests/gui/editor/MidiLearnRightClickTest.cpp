// A right-click on a bound control opens the MIDI learn menu and nothing
// else: the control under the pointer keeps its value and begins no edit,
// whatever kind it is (a toggle button, a row of buttons under a snap
// slider, a slider dragged with the right button held, a combo box, a
// step's on/off button). Every bound control given the right button's
// press, drag and release itself; then real pointer and keys through
// xdotool, in a window, on one control of each kind.

#include "RealInput.h"

#include <functional>
#include <vector>

using namespace juce;
using namespace edtest;

namespace
{
std::vector<float> allValues (const DararAudioProcessor& processor)
{
    std::vector<float> values;

    for (int i = 0; i < processor.getParameters().size(); ++i)
        values.push_back (processor.getParamValueAt (i));

    return values;
}

void expectValuesAsBefore (const DararAudioProcessor& processor, const std::vector<float>& before)
{
    const auto after = allValues (processor);

    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ (after[i], before[i]) << processor.getParameters()[(int) i]->getName (64) << " changed";
}

class MidiLearnRightClick : public EditorFixture
{
protected:
    void SetUp() override   { openEditor (false); }
};

class MidiLearnRightClickInWindow : public RealInputFixture
{
protected:
    void TearDown() override
    {
        PopupMenu::dismissAllActiveMenus();
        runMessageLoop (50);
        RealInputFixture::TearDown();
    }

    static bool menuIsOpen()   { return Component::getCurrentlyModalComponent() != nullptr; }
};

/** Counts the gestures the controls begin and end on parameters, as a host hears them. */
struct GestureCount : public AudioProcessorListener
{
    explicit GestureCount (AudioProcessor& p) : processor (p)   { processor.addListener (this); }
    ~GestureCount() override                                     { processor.removeListener (this); }

    void audioProcessorParameterChanged (AudioProcessor*, int, float) override {}
    void audioProcessorChanged (AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (AudioProcessor*, int) override   { ++begun; }
    void audioProcessorParameterChangeGestureEnd (AudioProcessor*, int) override     { ++ended; }

    AudioProcessor& processor;
    int begun = 0, ended = 0;
};

template <typename Visit>
void forEachBoundControl (Component& c, Visit&& visit)
{
    // The step bars take no clicks: their lane takes them (and leaves the right button to the menu).
    bool self = false, children = false;
    c.getInterceptsMouseClicks (self, children);

    if (self && c.getProperties().contains ("qvParamId"))
        visit (c);

    for (auto* child : c.getChildren())
        forEachBoundControl (*child, visit);
}

MouseEvent rightButtonAt (Component& c, Point<float> at, Point<float> downAt)
{
    const auto now = Time::getCurrentTime();
    return { Desktop::getInstance().getMainMouseSource(), at, ModifierKeys (ModifierKeys::rightButtonModifier),
             1.0f, 0, 0, 0, 0, &c, &c, now, downAt, now, 1, at != downAt };
}

struct RightClickCase
{
    const char* what;
    std::function<Component& (DaRAR_GuiMain&)> control;
    const char* parameterId;
    bool dragUp;        // the right button held while the pointer moves up
    bool learn;         // "MIDI Learn" chosen, else the menu left with Escape
};
} // namespace

TEST_F (MidiLearnRightClick, EveryBoundControlLeavesTheRightButtonAlone)
{
    GestureCount gestures (*processor);
    const auto before = allValues (*processor);
    int controls = 0;

    // Pressed near the right end, dragged left and up: a snap slider would
    // pick another button, a slider would move.
    forEachBoundControl (gui(), [&] (Component& c)
    {
        const auto area = c.getLocalBounds().toFloat();
        const Point<float> down { area.proportionOfWidth (0.8f), area.getCentreY() }, drag { area.proportionOfWidth (0.6f), -20.0f };
        c.mouseDown (rightButtonAt (c, down, down));
        c.mouseDrag (rightButtonAt (c, drag, down));
        c.mouseUp (rightButtonAt (c, drag, down));
        ++controls;

        if (auto* box = dynamic_cast<ComboBox*> (&c))
            EXPECT_FALSE (box->isPopupActive()) << box->getName();
    });

    EXPECT_GT (controls, 50);
    expectValuesAsBefore (*processor, before);

    EXPECT_EQ (gestures.begun, 0) << "the host heard an edit begin";
    EXPECT_EQ (gestures.ended, 0);
}

TEST_F (MidiLearnRightClickInWindow, OpensTheLearnMenuAndLeavesTheControlAsItWas)
{
    const RightClickCase cases[] = {
        { "Mute button", [] (DaRAR_GuiMain& g) -> Component& { return *g.getMuteButton(); }, "midioutmute", false, true },
        { "snapshot row, sixth button",
          [] (DaRAR_GuiMain& g) -> Component& { return g.getBlockPanel (0)->getSnapshotButtons().getButton (5); },
          "block1_seq_snapshot", false, true },
        { "swing box dragged", [] (DaRAR_GuiMain& g) -> Component& { return g.getSettingsPanel()->getGoctSwingPanel().getSwingBox(); },
          "krt_swing", true, false },
        { "step size box", [] (DaRAR_GuiMain& g) -> Component& { return g.getBlockPanel (0)->getStepSizeBox(); },
          "block1_seq_size", false, true },
        { "step 2 on/off button", [] (DaRAR_GuiMain& g) -> Component& { return g.getBlockPanel (0)->getPitchLane().getOnOffButton (1); },
          "block1_onoff_step2", false, false },
    };

    auto& learn = processor->getMidiLearn();
    GestureCount gestures (*processor);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const int index = processor->getParamIndex (c.parameterId);
        ASSERT_GE (index, 0) << c.parameterId;

        learn.requestLearn (-1);
        gestures.begun = gestures.ended = 0;
        const auto before = allValues (*processor);
        auto& control = c.control (gui());
        const auto centre = control.getScreenBounds().getCentre();

        ASSERT_TRUE (xdotool ({ "mousemove", String (centre.x), String (centre.y), "sleep", "0.2", "mousedown", "3" }));
        ASSERT_TRUE (runMessageLoopUntil (3000, [] { return menuIsOpen(); })) << "the learn menu opened";

        if (c.dragUp)
            ASSERT_TRUE (xdotool ({ "mousemove_relative", "--", "0", "-40", "sleep", "0.3" }));

        ASSERT_TRUE (xdotool ({ "mouseup", "3" }));

        // A release away from the menu, after a drag, closes it.
        if (! c.dragUp || menuIsOpen())
            ASSERT_TRUE (pressKeys (c.learn ? "Down Return" : "Escape"));

        ASSERT_TRUE (runMessageLoopUntil (3000, [] { return ! menuIsOpen(); }));

        EXPECT_EQ (learn.getLearnTarget(), c.learn ? index : -1);

        if (auto* box = dynamic_cast<ComboBox*> (&control))
            EXPECT_FALSE (box->isPopupActive()) << "only the learn menu opened";

        runMessageLoop (100);
        expectValuesAsBefore (*processor, before);

        EXPECT_EQ (gestures.begun, 0) << "the host heard no edit begin";
        EXPECT_EQ (gestures.ended, 0);
    }

    learn.requestLearn (-1);
}
