// Undo and redo across a snapshot switch, with the real pointer: qvhost opens
// the editor in a window of a virtual X server and xdotool draws block 1's
// velocity and gate lanes, picks snapshot 2 and snapshot 1 again, and presses
// Undo twice and Redo twice. The state qvhost saves must hold both drawings,
// exactly as a run that only drew them.

#include "QvHostRunner.h"

#include "gui/DaRAR_GuiMain.h"
#include "gui/panels/MultiSliderLanes.h"

#include <gtest/gtest.h>

using namespace qvtest;

namespace
{
constexpr int editorWidth = 954, editorHeight = 702;

juce::Rectangle<int> blockOnePanel()
{
    return DaRAR_GuiMain::Layout::compute (editorWidth, editorHeight).blockPanels[0];
}

/** Block 1's velocity (0) or gate (1) lane on the screen, for an editor at (0, 0). */
juce::Rectangle<int> lane (int normalLane)
{
    const auto panel = blockOnePanel();
    return SeqBlock::Layout::compute (panel.getWidth(), panel.getHeight())
               .normalLanes[(size_t) normalLane].translated (panel.getX(), panel.getY());
}

/** The middle of snapshot button i (0-based) of block 1, as the button row lays them out. */
juce::Point<int> snapshotButton (int i)
{
    const auto panel = blockOnePanel();
    const auto row = SeqBlock::Layout::compute (panel.getWidth(), panel.getHeight())
                         .snapshotButtons.translated (panel.getX(), panel.getY());
    const int W = row.getWidth();
    const int c = juce::roundToInt (0.015 * W);
    const int w = (int) ((float) (W - 7 * c - 1) * 0.125f);
    return { row.getX() + 1 + i * (w + c) + w / 2, row.getCentreY() };
}

juce::String at (juce::Point<int> p)
{
    return "$(( {x} + " + juce::String (p.x) + " )) $(( {y} + " + juce::String (p.y) + " ))";
}

juce::String click (juce::Point<int> p)
{
    return " mousemove " + at (p) + " sleep 0.15 mousedown 1 sleep 0.05 mouseup 1 sleep 0.4";
}

/** One stroke across steps 1 to 4 of a lane (four steps shown), from one
    height to another, so that every step gets a height of its own. */
juce::String stroke (juce::Rectangle<int> laneArea, float fromFraction, float toFraction)
{
    const auto bars = MultiSliderLane::computeBarGeometry (laneArea.getWidth(), 4, 0.019);
    const int x0 = laneArea.getX() + bars.x[0] + 2;
    const int x1 = laneArea.getX() + bars.x[3] + bars.barWidth - 2;
    auto yAt = [&] (float t) { return laneArea.getY() + juce::roundToInt ((float) laneArea.getHeight() * t); };

    juce::String s = " mousemove " + at ({ x0, yAt (fromFraction) }) + " sleep 0.15 mousedown 1 sleep 0.02";

    for (int i = 1; i <= 24; ++i)
    {
        const float t = (float) i / 24.0f;
        s << " mousemove " << at ({ x0 + juce::roundToInt ((float) (x1 - x0) * t),
                                     yAt (fromFraction + (toFraction - fromFraction) * t) }) << " sleep 0.02";
    }

    return s + " mouseup 1 sleep 0.4";
}

juce::Point<int> bottomBarButton (bool undo)
{
    const auto layout = DaRAR_GuiMain::Layout::compute (editorWidth, editorHeight);
    return (undo ? layout.undo : layout.redo).getCentre();
}

/** Runs the command on the editor and returns block 1's velocity and gate
    steps 1..8 and its snapshot selector from the saved state. */
std::vector<double> runAndRead (const juce::String& name, const juce::String& command, juce::String& output)
{
    const auto stateFile = scratchDir ("EditorUndoReplay").getChildFile (name + ".state");

    juce::ChildProcess host;

    if (! host.start (juce::StringArray { "xvfb-run", "-a", QVHOST_EXECUTABLE, "--interact", "xdotool" + command,
                                          "--size", juce::String (editorWidth) + "x" + juce::String (editorHeight),
                                          "--save-state", stateFile.getFullPathName() },
                      juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return {};

    output = host.readAllProcessOutput();

    if (! host.waitForProcessToFinish (120000) || host.getExitCode() != 0 || ! stateFile.existsAsFile())
        return {};

    const auto result = runHost (PluginFormat::vst2, { "--load-state", stateFile.getFullPathName(), "--params" });
    output << result.output;

    std::vector<double> values;

    for (const auto* stem : { "block1_velo_step", "block1_gate_step" })
    {
        for (int step = 1; step <= 8; ++step)
        {
            const auto* p = result.paramFor (stem + juce::String (step));
            values.push_back (p != nullptr ? p->value : -1.0);
        }
    }

    const auto* selector = result.paramFor ("block1_seq_snapshot");
    values.push_back (selector != nullptr ? selector->value : -1.0);
    return values;
}
} // namespace

TEST (EditorUndoReplay, UndoTwiceAndRedoTwiceAfterASnapshotSwitchKeepBothDrawnLanes)
{
    if (! isOnPath ("xvfb-run") || ! isOnPath ("xdotool"))
        GTEST_SKIP() << "needs xvfb-run and xdotool";

    // Velocity from 0.65 down to 0.1, gate from 0.12 up to 0.4: away from their defaults.
    const auto drawing = stroke (lane (0), 0.35f, 0.9f) + stroke (lane (1), 0.88f, 0.6f);

    juce::String drawnOutput, replayOutput, checkOutput;
    const auto drawn = runAndRead ("drawn", drawing, drawnOutput);
    ASSERT_EQ (drawn.size(), 17u) << drawnOutput;

    // The drawing gave steps 1..4 of each lane heights of their own; steps 5..8 keep their defaults.
    for (int lane = 0; lane < 2; ++lane)
    {
        const double defaultValue = lane == 0 ? 0.8 : 0.5;

        for (int s = 0; s < 4; ++s)
        {
            EXPECT_GT (std::abs (drawn[(size_t) (lane * 8 + s)] - defaultValue), 0.05) << "lane " << lane << " step " << s + 1;

            if (s > 0)
            {
                EXPECT_GT (std::abs (drawn[(size_t) (lane * 8 + s)] - drawn[(size_t) (lane * 8 + s - 1)]), 0.02);
            }
        }

        for (int s = 4; s < 8; ++s)
            EXPECT_NEAR (drawn[(size_t) (lane * 8 + s)], defaultValue, 1.0e-6);
    }

    const auto undo = click (bottomBarButton (true)), redo = click (bottomBarButton (false));

    // The clicks land: snapshot 2, then two undos, give snapshot 1 with the
    // velocity drawing alone (the first undo leaves snapshot 2, the second
    // takes the gate stroke away).
    const auto check = runAndRead ("check", drawing + click (snapshotButton (1)) + undo + undo, checkOutput);
    ASSERT_EQ (check.size(), 17u) << checkOutput;
    EXPECT_EQ (check[16], 0.0) << "snapshot 1 is shown again";

    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_NEAR (check[i], drawn[i], 1.0e-6) << "block1_velo_step" << i + 1;
        EXPECT_NEAR (check[i + 8], 0.5, 1.0e-6) << "block1_gate_step" << i + 1;
    }

    // The sequence a user lost work with: both lanes drawn, snapshot 2, snapshot 1,
    // Undo twice, Redo twice.
    const auto replayed = runAndRead ("replayed", drawing + click (snapshotButton (1)) + click (snapshotButton (0))
                                                      + undo + undo + redo + redo,
                                      replayOutput);
    ASSERT_EQ (replayed.size(), 17u) << replayOutput;
    EXPECT_EQ (replayed[16], 0.0) << "snapshot 1 is shown";

    for (size_t i = 0; i < 16; ++i)
        EXPECT_NEAR (replayed[i], drawn[i], 1.0e-6) << (i < 8 ? "block1_velo_step" : "block1_gate_step") << i % 8 + 1;
}
