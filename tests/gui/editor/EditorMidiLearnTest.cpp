// MIDI learn in the editor: the right-click menu finds the parameter of the
// control under the pointer, learns and forgets it, and the bound control's
// tooltip names its controller; the plug-in menu clears every binding.

#include "EditorTestSupport.h"

#include "engine/ParamIndex.h"

using namespace juce;
using namespace edtest;

namespace
{
class EditorMidiLearn : public EditorFixture
{
protected:
    void SetUp() override   { openEditor (false); }

    /** A controller as the audio thread reads it. */
    void incoming (int controller, int value, int channel = 1)
    {
        // Builds a buffer with one controller event at sample 0 and passes it straight to the MIDI
        // learn, with a callback that ignores its calls. The channel is 1-based, as in
        // MidiMessage.
        MidiBuffer midi;
        midi.addEvent (MidiMessage::controllerEvent (channel, controller, value), 0);
        processor->getMidiLearn().process (midi, 0, 64, true, [] (int, int) {});
    }

    static bool hasItem (const PopupMenu& menu, const String& text, bool enabled)
    {
        // The first item with matching text decides the result. A missing item counts as false
        // even when enabled is false.
        for (PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().text == text)
                return it.getItem().isEnabled == enabled;

        return false;
    }

    /** The middle of a component of the editor's content, in its coordinates. */
    Point<int> centreOf (Component& c)   { return gui().getLocalArea (&c, c.getLocalBounds()).getCentre(); }
};
}

TEST_F (EditorMidiLearn, TheRightClickMenuLearnsAndForgetsTheControlUnderThePointer)
{
    auto& catcher = editor().getMidiLearnCatcher();
    auto& bar = gui().getBlockPanel (1)->getPitchLane().getBar (0);
    const int pitch = ParamIndex::stepParam (1, ParamIndex::pitch, 0);

    ASSERT_EQ (catcher.findParameterAt (centreOf (bar)), pitch);
    ASSERT_EQ (catcher.findParameterAt (centreOf (*gui().getMuteButton())), ParamIndex::midiOutMute);
    // The point { 1, 1 } lies on no learnable control, so it maps to -1.
    EXPECT_EQ (catcher.findParameterAt ({ 1, 1 }), -1);

    const auto plainTooltip = bar.getTooltip();
    EXPECT_TRUE (hasItem (catcher.buildMenu (pitch), "MIDI Learn", true));
    EXPECT_TRUE (hasItem (catcher.buildMenu (pitch), "Forget MIDI", false));

    // Learning only arms the target; the binding itself comes from the next incoming controller.
    catcher.perform (MidiLearnMouseCatcher::itemLearn, pitch);
    EXPECT_EQ (processor->getMidiLearn().getLearnTarget(), pitch);
    EXPECT_TRUE (bar.getTooltip().contains ("waiting")) << bar.getTooltip();
    EXPECT_TRUE (hasItem (editor().buildFullPluginMenu(), "Cancel MIDI Learn", true));

    incoming (20, 0, 3);
    // Called directly so the tooltip shows the new binding before it is read.
    catcher.refreshTooltips();
    EXPECT_TRUE (bar.getTooltip().endsWith ("MIDI: CC 20, channel 3")) << bar.getTooltip();
    EXPECT_TRUE (hasItem (catcher.buildMenu (pitch), "Forget MIDI", true));
    EXPECT_TRUE (hasItem (editor().buildFullPluginMenu(), "Clear All MIDI Mappings", true));

    catcher.perform (MidiLearnMouseCatcher::itemForget, pitch);
    EXPECT_EQ (processor->getMidiLearn().getSlotOf (pitch), -1);
    EXPECT_EQ (bar.getTooltip(), plainTooltip);
    EXPECT_TRUE (hasItem (editor().buildFullPluginMenu(), "Clear All MIDI Mappings", false));

    // Forgetting was an undo step of its own.
    ASSERT_TRUE (processor->undo());
    // CC 20 on channel 3 is stored as slotOf (2, 20), so the slot takes the channel one lower than
    // MidiMessage's numbering.
    EXPECT_EQ (processor->getMidiLearn().getSlotOf (pitch), MidiLearn::slotOf (2, 20));
}

TEST_F (EditorMidiLearn, TheBadgeSwitchesStepRecordingAndTheLightsShowTheCursor)
{
    auto* panel = gui().getBlockPanel (2);
    auto& recorder = processor->getStepRecorder();

    panel->getStepRecBadge().onSwitch (true);
    // timerCallback is called directly so the badge and the step light pick up the recorder's
    // state at once.
    panel->timerCallback();
    EXPECT_EQ (recorder.getRecordingBlock(), 2);
    EXPECT_TRUE (panel->getStepRecBadge().isRecording());
    EXPECT_EQ (panel->getStepLed().getCursorStep(), 0);

    // Switching block 0 on takes recording away from block 2, whose badge goes off and whose
    // cursor reads -1.
    gui().getBlockPanel (0)->getStepRecBadge().onSwitch (true);
    panel->timerCallback();
    EXPECT_FALSE (panel->getStepRecBadge().isRecording()) << "one block records at a time";
    EXPECT_EQ (panel->getStepLed().getCursorStep(), -1);

    gui().getBlockPanel (0)->getStepRecBadge().onSwitch (false);
    // Switching block 0 off leaves no block recording.
    EXPECT_FALSE (recorder.isRecording());
}
