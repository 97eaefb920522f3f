// Playing the sequencer from a keyboard and a controller, through every
// format: notes recorded into block 1 are played back as recorded, and a
// learned controller moves a step and the swing, reported to the host.
// The plug-in's message thread applies both, so the host plays in real time.

#include "HostArgs.h"

#include "gui/DaRAR_GuiMain.h"

#include <gtest/gtest.h>

#include <map>

using namespace qvtest;

namespace
{
    constexpr int samplesPerBeat = 24000, samplesPerStep = 6000;

    /** Every chain position plays block 1, so every beat is block 1's. */
    juce::StringArray onlyBlock1()
    {
        juce::StringArray args;

        for (int k = 1; k <= 16; ++k)
            args.addArray (setReal ("blockchainer_step" + juce::String (k), "0"));

        return args;
    }

    int tableIndex (const juce::String& identifier)
    {
        return tableIdentifiers().indexOf (identifier);
    }

    struct Report
    {
        juce::String kind;      // "value", "begin", "end"
        double value = 0.0;
    };

    /** What --print-reports printed for one parameter (its index as the format lists it). */
    std::vector<Report> reportsFor (const HostResult& r, const juce::String& identifier)
    {
        const auto* p = r.paramFor (identifier);
        std::vector<Report> found;

        if (p == nullptr)
            return found;

        const auto indexText = "index=" + juce::String (p->index) + " ";

        for (const auto& line : juce::StringArray::fromLines (r.output))
        {
            if (! (line + " ").contains (indexText))
                continue;

            if (line.startsWith ("report "))
                found.push_back ({ "value", line.fromFirstOccurrenceOf ("value=", false, false).getDoubleValue() });
            else if (line.startsWith ("gesture "))
                found.push_back ({ line.endsWith ("begin") ? "begin" : "end", 0.0 });
        }

        return found;
    }

    /** The note-ons that start a beat (its first step; swing never delays it). */
    std::vector<int> firstNotesOfBeats (const HostResult& r)
    {
        std::vector<int> notes;

        for (const auto& e : r.eventsOfKind ("note-on"))
            if (e.sample % samplesPerBeat < 200)
                notes.push_back (e.note);

        return notes;
    }

    /** The note-ons of each step of the beats from `fromBeat` on: step -> notes. */
    std::map<int, std::vector<int>> notesByStep (const HostResult& r, int fromBeat)
    {
        std::map<int, std::vector<int>> steps;

        for (const auto& e : r.eventsOfKind ("note-on"))
            if (e.sample >= (juce::int64) fromBeat * samplesPerBeat)
                steps[(int) ((e.sample % samplesPerBeat) / samplesPerStep)].push_back (e.note);

        return steps;
    }

    class StepRecordEndToEnd : public ::testing::TestWithParam<PluginFormat> {};
    class MidiLearnEndToEnd : public ::testing::TestWithParam<PluginFormat> {};
}

TEST_P (StepRecordEndToEnd, RecordedNotesPlayBackQuantisedToTheScale)
{
    // Recorded while the pattern plays: a note, a pedal rest, a chord (its
    // lowest note counts) and a note off the scale.
    auto args = join ({ onlyBlock1(), setReal ("krt_scale", "1"),     // "Major"
                        { "--realtime", "--beats", "5", "--print-state",
                          "--step-rec", "0.05,1",
                          "--note-on", eventAtBeat (0.2, 1, 62, 100), "--note-off", eventAtBeat (0.3, 1, 62),
                          "--cc", "b0.4,1,64,127", "--cc", "b0.45,1,64,0",
                          "--note-on", eventAtBeat (0.6, 2, 69, 90), "--note-on", eventAtBeat (0.601, 2, 65, 80),
                          "--note-on", eventAtBeat (0.602, 2, 72, 70),
                          "--note-on", eventAtBeat (0.8, 1, 61, 110) } });
    const auto r = runHost (GetParam(), args);
    ASSERT_EQ (r.exitCode, 0) << r.output;

    // Base note 48, root 0: 62 is pitch 2 one octave up, 65 pitch 5, 61
    // pitch 1, which "Major" plays as 60. The rest sends nothing.
    const auto steps = notesByStep (r, 2);
    EXPECT_EQ (steps.count (1), 0u) << "the pedal's rest";
    const std::pair<int, int> expected[] = { { 0, 62 }, { 2, 65 }, { 3, 60 } };

    for (const auto& [step, note] : expected)
    {
        ASSERT_EQ (steps.count (step), 1u) << "step " << step + 1;
        EXPECT_EQ (steps.at (step), std::vector<int> (3, note)) << "step " << step + 1;
    }

    // The velocities come from the keys; the notes did not transpose or trigger anything else.
    for (const auto& e : r.eventsOfKind ("note-on"))
        if (e.sample >= 2 * samplesPerBeat && (e.sample % samplesPerBeat) / samplesPerStep == 2)
            EXPECT_NEAR (e.velocity, 80, 1);

    // The recorded steps are parameter values: saved with the state.
    const auto state = printedState (r);
    ASSERT_NE (state, nullptr) << r.output;
    EXPECT_NEAR (state->getDoubleAttribute ("block1_oct_step3"), 3.0 / 4.0, 1.0e-6);
    EXPECT_EQ (state->getDoubleAttribute ("block1_onoff_step2"), 0.0);
    EXPECT_FALSE (state->hasAttribute ("midiMappings"));
}

TEST_P (MidiLearnEndToEnd, ALearnedControllerMovesAStepAndTheSwingAndSurvivesARestore)
{
    const auto format = GetParam();
    const auto saved = scratchDir ("midi-learn-" + juce::String (formatName (format))).getChildFile ("state.bin");
    const auto pitch = tableIndex ("block1_pitch_step1");
    ASSERT_GE (pitch, 0);

    // Learn: controller 20 on channel 1 to step 1's pitch, 21 on channel 2 to the swing.
    auto args = join ({ onlyBlock1(),
                        { "--realtime", "--beats", "4", "--params", "--print-reports", "--print-state",
                          "--save-state", saved.getFullPathName(),
                          "--learn", "0.05,block1_pitch_step1", "--cc", "b0.1,1,20,0",
                          "--learn", "0.2," + juce::String (tableIndex ("krt_swing")), "--cc", "b0.3,2,21,0",
                          "--cc", "b1.1,1,20,127", "--cc", "b1.2,2,21,127",
                          "--cc", "b2.1,1,20,64", "--cc", "b2.15,1,20,70" } });
    auto r = runHost (format, args);
    ASSERT_EQ (r.exitCode, 0) << r.output;

    auto firstNotes = firstNotesOfBeats (r);
    ASSERT_EQ (firstNotes.size(), 4u);
    EXPECT_EQ (firstNotes[1], 48) << "learning moved nothing";
    EXPECT_EQ (firstNotes[2], 48 + 11) << "controller 127: the top of the pitch range";
    EXPECT_EQ (firstNotes[3], 48 + 6) << "controller 70: pitch 6.06, stepped to 6";

    // The host heard every move, inside gestures where the format has them.
    const auto pitchReports = reportsFor (r, "block1_pitch_step1");
    std::vector<double> values;
    int begins = 0, ends = 0;

    for (const auto& rep : pitchReports)
    {
        if (rep.kind == "value") values.push_back (rep.value);
        else if (rep.kind == "begin") ++begins;
        else ++ends;
    }

    ASSERT_FALSE (values.empty()) << r.output;
    EXPECT_NEAR (values.back(), 6.0 / 11.0, 1.0e-4);
    EXPECT_NE (std::find_if (values.begin(), values.end(), [] (double v) { return std::abs (v - 1.0) < 1.0e-4; }), values.end());
    EXPECT_EQ (begins, ends);

    if (format != PluginFormat::lv2)
        EXPECT_GE (begins, 2) << "one gesture per burst";

    const auto swingReports = reportsFor (r, "krt_swing");
    ASSERT_FALSE (swingReports.empty());
    const auto state = printedState (r);
    ASSERT_NE (state, nullptr) << r.output;
    EXPECT_DOUBLE_EQ (state->getDoubleAttribute ("krt_swing"), 1.0);
    EXPECT_EQ (state->getStringAttribute ("midiMappings"), "1:20:block1_pitch_step1 2:21:krt_swing");

    // Restored into a fresh instance, the bindings work; "Forget" ends one.
    r = runHost (format, { "--load-state", saved.getFullPathName(), "--realtime", "--beats", "4", "--print-state",
                           "--cc", "b0.5,1,20,0", "--cc", "b1.5,2,21,0",
                           "--forget", "1.6,block1_pitch_step1", "--cc", "b1.7,1,20,127" });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    firstNotes = firstNotesOfBeats (r);
    ASSERT_EQ (firstNotes.size(), 4u);
    EXPECT_EQ (firstNotes[0], 48 + 6) << "the restored value";
    EXPECT_EQ (firstNotes[1], 48);
    EXPECT_EQ (firstNotes[2], 48) << "the forgotten controller no longer moves it";

    const auto after = printedState (r);
    ASSERT_NE (after, nullptr) << r.output;
    EXPECT_DOUBLE_EQ (after->getDoubleAttribute ("krt_swing"), 0.0);
    EXPECT_EQ (after->getStringAttribute ("midiMappings"), "2:21:krt_swing");
}

INSTANTIATE_TEST_SUITE_P (Formats, StepRecordEndToEnd, ::testing::ValuesIn (everyFormat),
                          [] (const auto& info) { return std::string (formatName (info.param)); });
INSTANTIATE_TEST_SUITE_P (Formats, MidiLearnEndToEnd, ::testing::ValuesIn (everyFormat),
                          [] (const auto& info) { return std::string (formatName (info.param)); });

//==============================================================================
// In a real window: MIDI learn through the right-click menu, four steps
// recorded from keys after a click on block 1's "Step Rec" badge, and the
// last of them undone with the undo button.
namespace
{
    constexpr int editorWidth = 954, editorHeight = 702;

    juce::String at (juce::Point<int> p)   { return "$(( {x} + " + juce::String (p.x) + " )) $(( {y} + " + juce::String (p.y) + " ))"; }
}

TEST (EditorStepRecordAndLearn, LearnByRightClickRecordFourStepsUndoOne)
{
    if (! isOnPath ("xvfb-run") || ! isOnPath ("xdotool"))
        GTEST_SKIP() << "needs xvfb-run and xdotool";

    const auto stateFile = scratchDir ("EditorStepRecordAndLearn").getChildFile ("played.state");
    const auto main = DaRAR_GuiMain::Layout::compute (editorWidth, editorHeight);

    // Block 2's first pitch bar, high in its lane (clear of the note names).
    const auto panel2 = main.blockPanels[1];
    const auto lanes2 = SeqBlock::Layout::compute (panel2.getWidth(), panel2.getHeight());
    const auto bars = MultiSliderLane::computeBarGeometry (lanes2.pitchLane.getWidth(), 4, 0.019);
    const juce::Point<int> pitchBar { panel2.getX() + lanes2.pitchLane.getX() + bars.x[0] + bars.barWidth / 2,
                                      panel2.getY() + lanes2.pitchLane.getY() + lanes2.pitchLane.getHeight() / 4 };

    const auto panel1 = main.blockPanels[0];
    const auto badge = SeqBlock::Layout::compute (panel1.getWidth(), panel1.getHeight()).badge.translated (panel1.getX(), panel1.getY());

    // One beat a second. The menu's first item is "MIDI Learn", chosen by key.
    juce::String command;
    command << "xdotool sleep 1 mousemove " << at (pitchBar) << " sleep 0.3 click 3 sleep 0.8"
            << " key Down sleep 0.3 key Return sleep 2.5"                                // the controller comes at beat 3.5
            << " mousemove " << at (badge.getCentre()) << " sleep 0.3 click 1 sleep 4"  // keys at beats 6 to 7.5
            << " mousemove " << at (main.undo.getCentre()) << " sleep 0.3 click 1 sleep 1";

    juce::ChildProcess host;
    ASSERT_TRUE (host.start (juce::StringArray { "xvfb-run", "-a", QVHOST_EXECUTABLE, "--interact", command,
                                                 "--size", juce::String (editorWidth) + "x" + juce::String (editorHeight),
                                                 "--bpm", "60", "--beats", "11",
                                                 "--cc", "b3.5,1,20,127", "--cc", "b4,1,20,127",
                                                 "--note-on", "b6,1,60,100", "--note-on", "b6.5,1,62,100",
                                                 "--note-on", "b7,1,64,100", "--note-on", "b7.5,1,65,100",
                                                 "--no-events", "--save-state", stateFile.getFullPathName() },
                             juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    const auto output = host.readAllProcessOutput();
    ASSERT_TRUE (host.waitForProcessToFinish (120000)) << output;
    ASSERT_EQ (host.getExitCode(), 0u) << output;

    const auto r = runHost (PluginFormat::vst2, { "--load-state", stateFile.getFullPathName(), "--params", "--print-state" });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    const auto state = printedState (r);
    ASSERT_NE (state, nullptr) << r.output;

    EXPECT_EQ (state->getStringAttribute ("midiMappings"), "1:20:block2_pitch_step1") << output;
    EXPECT_DOUBLE_EQ (state->getDoubleAttribute ("block2_pitch_step1"), 1.0) << "the learned controller moved it";

    // 60, 62 and 64 one octave up; the fourth key was undone.
    const double pitches[] = { 0.0, 2.0 / 11.0, 4.0 / 11.0, 0.0 };
    const double octaves[] = { 0.75, 0.75, 0.75, 0.5 };

    for (int step = 0; step < 4; ++step)
    {
        SCOPED_TRACE (step + 1);
        const auto n = juce::String (step + 1);
        EXPECT_NEAR (state->getDoubleAttribute ("block1_pitch_step" + n), pitches[step], 1.0e-6);
        EXPECT_NEAR (state->getDoubleAttribute ("block1_oct_step" + n), octaves[step], 1.0e-6);
    }
}
