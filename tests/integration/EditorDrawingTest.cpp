// Drawing into a block panel with the real pointer: qvhost opens the editor
// in a window of a virtual X server, xdotool drags across a step lane and
// clicks a step button, and the state qvhost saves is loaded into the built
// VST 2 plug-in, whose parameters must show what was drawn.

#include "QvHostRunner.h"

#include "gui/DaRAR_GuiMain.h"

#include <gtest/gtest.h>

using namespace qvtest;

namespace
{
constexpr int editorWidth = 954, editorHeight = 702;

/** The lanes of block 1 on the screen, for an editor at (0, 0). */
SeqBlock::Layout blockOneLayout()
{
    const auto panel = DaRAR_GuiMain::Layout::compute (editorWidth, editorHeight).blockPanels[0];
    auto l = SeqBlock::Layout::compute (panel.getWidth(), panel.getHeight());
    l.pitchLane.translate (panel.getX(), panel.getY());

    for (auto& lane : l.normalLanes)
        lane.translate (panel.getX(), panel.getY());

    return l;
}

/** The middle of the on/off button of a step (0-based) of block 1's pitch
    lane with four steps shown, under its bar and its note name. */
juce::Point<int> onOffButtonCentre (int step)
{
    const auto lane = blockOneLayout().pitchLane;
    const int H = lane.getHeight();
    const auto bars = MultiSliderLane::computeBarGeometry (lane.getWidth(), 4, 0.019);
    const int computedGap = juce::roundToInt (0.033 * H);
    const int gap = computedGap < 3 ? 2 : computedGap;
    const int buttonTop = 1 + (H - juce::roundToInt (0.34 * H) - 2) + gap + juce::roundToInt (0.145 * H) + gap;

    return { lane.getX() + bars.x[(size_t) step] + bars.barWidth / 2,
             lane.getY() + buttonTop + juce::roundToInt (0.092 * H) / 2 };
}

juce::String at (int x, int y)   { return "$(( {x} + " + juce::String (x) + " )) $(( {y} + " + juce::String (y) + " ))"; }
} // namespace

TEST (EditorDrawing, DraggingAcrossAStepLaneSetsEveryUsedStep)
{
    if (! isOnPath ("xvfb-run") || ! isOnPath ("xdotool"))
        GTEST_SKIP() << "needs xvfb-run and xdotool";

    const auto stateFile = scratchDir ("EditorDrawing").getChildFile ("drawn.state");

    // A drag 60 pixels below the velocity lane's top, from its left to its
    // right edge, then a click on the on/off button of step 2.
    const auto velo = blockOneLayout().normalLanes[0];
    const int y = velo.getY() + 60;
    juce::String command = "xdotool mousemove " + at (velo.getX() + 2, y) + " sleep 0.2 mousedown 1 sleep 0.1";

    for (int x = velo.getX() + 2; x < velo.getRight(); x += 6)
        command << " mousemove " << at (x, y) << " sleep 0.02";

    const auto onOff = onOffButtonCentre (1);
    command << " mouseup 1 sleep 0.2 mousemove " << at (onOff.x, onOff.y) << " sleep 0.2 mousedown 1 sleep 0.1 mouseup 1 sleep 0.3";

    juce::ChildProcess host;
    ASSERT_TRUE (host.start (juce::StringArray { "xvfb-run", "-a", QVHOST_EXECUTABLE, "--interact", command,
                                                 "--size", juce::String (editorWidth) + "x" + juce::String (editorHeight),
                                                 "--save-state", stateFile.getFullPathName() },
                             juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    const auto output = host.readAllProcessOutput();
    ASSERT_TRUE (host.waitForProcessToFinish (120000)) << output;
    ASSERT_EQ (host.getExitCode(), 0u) << output;
    ASSERT_TRUE (stateFile.existsAsFile()) << output;

    const auto result = runHost (PluginFormat::vst2, { "--load-state", stateFile.getFullPathName(), "--params" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    auto valueOf = [&] (const juce::String& id)
    {
        const auto* p = result.paramFor (id);
        return p != nullptr ? p->value : -1.0;
    };

    // The bars read the pointer's height in the lane against their slider
    // region: the bar (the lane's height less 2) less a one-pixel border.
    const double drawn = 1.0 - 59.0 / (double) (velo.getHeight() - 4);

    for (int step = 1; step <= 8; ++step)
    {
        SCOPED_TRACE (step);
        const auto n = juce::String (step);

        if (step <= 4)
            EXPECT_NEAR (valueOf ("block1_velo_step" + n), drawn, 0.02);
        else
            EXPECT_NEAR (valueOf ("block1_velo_step" + n), 0.8, 1.0e-6);   // hidden steps keep their default

        EXPECT_NEAR (valueOf ("block2_velo_step" + n), 0.8, 1.0e-6);
        EXPECT_NEAR (valueOf ("block1_onoff_step" + n), step == 2 ? 0.0 : 1.0, 1.0e-6);
        EXPECT_NEAR (valueOf ("block1_pitch_step" + n), 0.0, 1.0e-6);
    }
}

// The interaction mode plays a normal run's transport while the command runs
// and prints the notes as a normal run does.
TEST (EditorDrawing, TheInteractionModePlaysWhileTheWindowIsOpen)
{
    if (! isOnPath ("xvfb-run"))
        GTEST_SKIP() << "needs xvfb-run";

    juce::ChildProcess host;
    ASSERT_TRUE (host.start (juce::StringArray { "xvfb-run", "-a", QVHOST_EXECUTABLE, "--interact", "sleep 2.5",
                                                 "--beats", "2", "--bpm", "120", "--set-real", "block1_seq_size=7" },
                             juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    const auto output = host.readAllProcessOutput();
    ASSERT_TRUE (host.waitForProcessToFinish (120000)) << output;
    ASSERT_EQ (host.getExitCode(), 0u) << output;

    // Block 1 with eight steps plays its first beat: eight note-ons in it.
    juce::StringArray noteOns;
    for (const auto& line : juce::StringArray::fromLines (output))
        if (line.startsWith ("midi ") && line.contains ("note-on"))
            noteOns.add (line);

    EXPECT_TRUE (output.contains ("interact: playing 2 beats at 120 bpm")) << output;
    EXPECT_TRUE (output.contains ("summary blocks=")) << output;
    int inFirstBeat = 0;
    for (const auto& line : noteOns)
        inFirstBeat += line.fromFirstOccurrenceOf ("beat=", false, false).getDoubleValue() < 1.0 ? 1 : 0;
    EXPECT_EQ (inFirstBeat, 8) << output;
}
