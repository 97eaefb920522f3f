// Drawing a chain with the pointer in the real editor window, then playing
// the state that the editor left behind through the built VST 2 plug-in: the
// blocks must follow the chain that was drawn.

#include "HostArgs.h"

#include "gui/DaRAR_GuiMain.h"

#include <gtest/gtest.h>

using namespace qvtest;

namespace
{
constexpr int editorWidth = 954, editorHeight = 702;
constexpr juce::int64 samplesPerBeat = 24000;    // 120 bpm at 48 kHz

/** A program on the PATH, or an empty string. */
juce::String findProgram (const juce::String& name)
{
    for (const auto& dir : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", ""), ":", ""))
    {
        const auto file = juce::File::createFileWithoutCheckingPath (dir).getChildFile (name);

        if (dir.isNotEmpty() && file.existsAsFile())
            return file.getFullPathName();
    }

    return {};
}

/** Where, in a 954 x 702 editor, the chain grid takes chain step 1..16 to
    the block value 0..7: the middle of that value's band in that step's column. */
juce::Point<int> gridPoint (int chainStep, int value)
{
    const auto column = DaRAR_GuiMain::Layout::compute (editorWidth, editorHeight).settingsPanel;
    const int H = column.getHeight();
    const int tabTop = juce::roundToInt (0.638 * H);
    const int tabHeight = juce::roundToInt (0.998 * H) - tabTop;

    // The "Block Chainer" tab: inside the tabbed area's one-pixel outline, above its tab bar.
    const juce::Rectangle<int> panel (column.getX() + 1, column.getY() + tabTop + 1, column.getWidth() - 2,
                                      tabHeight - juce::roundToInt (0.033 * H) - 2);
    const float scale = (float) panel.getWidth() / 1273.0f;
    const float x = 72.0f + ((float) chainStep - 0.5f) * 1170.0f / 16.0f;
    const float y = 96.0f + 600.0f * (1.0f - ((float) value + 0.5f) / 7.99f);

    return { panel.getX() + juce::roundToInt (x * scale), panel.getY() + juce::roundToInt (y * scale) };
}

/** The screen position of a point of the editor, for xdotool: qvhost puts
    the editor's screen position into {x} and {y}. */
juce::String at (juce::Point<int> p)
{
    return "$(({x} + " + juce::String (p.x) + ")) $(({y} + " + juce::String (p.y) + "))";
}

class ChainDrawing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        xvfbRun = findProgram ("xvfb-run");
        xdotool = findProgram ("xdotool");
    }

    /** Runs the editor of the host's own plug-in code in a virtual X server,
        lets the command drive the pointer and saves the state afterwards. */
    juce::String interact (const juce::String& command, const juce::File& stateFile)
    {
        juce::ChildProcess process;
        const juce::StringArray args { xvfbRun, "-a", QVHOST_EXECUTABLE, "--interact", command,
                                       "--size", juce::String (editorWidth) + "x" + juce::String (editorHeight),
                                       "--save-state", stateFile.getFullPathName() };

        if (! process.start (args))
            return "cannot start " + xvfbRun;

        auto output = process.readAllProcessOutput();

        if (! process.waitForProcessToFinish (120000))
        {
            process.kill();
            return output + "\n(timed out)";
        }

        if (process.getExitCode() != 0)
            return output + "\n(exit code " + juce::String (process.getExitCode()) + ")";

        return {};
    }

    juce::String xvfbRun, xdotool;
};
} // namespace

TEST_F (ChainDrawing, BlocksFollowTheChainDrawnWithThePointer)
{
    if (xvfbRun.isEmpty() || xdotool.isEmpty())
        GTEST_SKIP() << "needs xvfb-run and xdotool";

    // The default chain of four steps names blocks 1, 2, 3, 1. Draw 3, 3, 1, 2:
    // a drag through steps 1 and 2 on the third row, then presses on steps 3 and 4.
    const juce::String command = "xdotool mousemove " + at (gridPoint (1, 2)) + " sleep 0.2"
                                 " mousedown 1 sleep 0.1"
                                 " mousemove " + at (gridPoint (1, 2).translated (4, 0)) + " sleep 0.1"
                                 " mousemove " + at (gridPoint (2, 2)) + " sleep 0.1"
                                 " mouseup 1 sleep 0.1"
                                 " mousemove " + at (gridPoint (3, 0)) + " sleep 0.1 click 1 sleep 0.1"
                                 " mousemove " + at (gridPoint (4, 1)) + " sleep 0.1 click 1 sleep 0.1";

    const auto stateFile = scratchDir ("chain-drawing").getChildFile ("drawn.state");
    const auto failure = interact (command, stateFile);
    ASSERT_TRUE (failure.isEmpty()) << failure;
    ASSERT_TRUE (stateFile.existsAsFile());

    // Blocks 1, 2, 3 play notes 48, 50, 52, so every note tells its block.
    juce::StringArray args { "--load-state", stateFile.getFullPathName(), "--sample-rate", "48000", "--bpm", "120",
                             "--block-size", "256", "--beats", "8" };

    for (int step = 1; step <= 8; ++step)
    {
        args.addArray ({ "--set-real", "block2_pitch_step" + juce::String (step) + "=2" });
        args.addArray ({ "--set-real", "block3_pitch_step" + juce::String (step) + "=4" });
    }

    const auto played = runHost (PluginFormat::vst2, args);
    ASSERT_EQ (played.exitCode, 0) << played.output;

    std::vector<std::vector<int>> notesByBeat (8);

    for (const auto& e : played.eventsOfKind ("note-on"))
        if (e.sample / samplesPerBeat < 8)
            notesByBeat[(size_t) (e.sample / samplesPerBeat)].push_back (e.note);

    const int expectedNote[] { 52, 52, 48, 50, 52, 52, 48, 50 };

    for (int beat = 0; beat < 8; ++beat)
        EXPECT_EQ (notesByBeat[(size_t) beat], std::vector<int> (4, expectedNote[beat])) << "beat " << beat;
}
