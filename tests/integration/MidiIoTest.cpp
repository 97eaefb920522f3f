// MIDI into and out of the plug-in, and the host's own command line.

#include "QvHostRunner.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

using namespace qvtest;

namespace
{
    struct IncomingCase
    {
        const char* name;
        juce::StringArray input;
    };

    void PrintTo (const IncomingCase& c, std::ostream* os)    { *os << c.name; }

    // Each case injects one kind of input: a note pair, a note on channel 10, two controllers,
    // controllers 123 and 120 (the MIDI all-notes-off and all-sound-off messages) and a velocity-0
    // note-on, which MIDI treats as a note-off; the time field appears plain and with "s" and "b"
    // prefixes.
    const IncomingCase incomingCases[] = {
        { "NoteOnAndOff", { "--note-on", "0.5,1,60,100", "--note-off", "1.5,1,60" } },
        { "NoteOnOtherChannel", { "--note-on", "s100,10,72,127" } },
        { "Controllers", { "--cc", "0.75,1,7,64", "--cc", "s0,1,1,127" } },
        { "AllNotesOff", { "--cc", "1.0,1,123,0", "--cc", "2.0,1,120,0" } },
        { "ZeroVelocityNoteOn", { "--note-on", "b0.25,1,48,0" } },
    };

    // Combined with three formats below, this gives 3 × 5 = 15 tests.
    class IncomingMidiTest : public ::testing::TestWithParam<std::tuple<PluginFormat, IncomingCase>> {};
}

TEST_P (IncomingMidiTest, IsNeverPassedThroughAndChangesNothing)
{
    const auto& [format, c] = GetParam();
    const juce::StringArray play { "--beats", "3" };

    // A run without the input is the reference; comparing sample and raw message of every event
    // shows any effect the input had.
    const auto reference = runHost (format, play);
    auto args = play;
    args.addArray (c.input);
    const auto r = runHost (format, args);
    ASSERT_EQ (r.exitCode, 0) << r.output;

    // With the default settings incoming MIDI neither triggers nor transposes,
    // so the output is exactly what plays without it.
    ASSERT_EQ (r.events.size(), reference.events.size());

    for (size_t i = 0; i < r.events.size(); ++i)
    {
        EXPECT_EQ (r.events[i].sample, reference.events[i].sample);
        EXPECT_EQ (r.events[i].message, reference.events[i].message);
    }

    // The pattern sends only notes, so any controller in the output could only come from the
    // input.
    EXPECT_TRUE (r.eventsOfKind ("cc").empty());
}

INSTANTIATE_TEST_SUITE_P (Inputs, IncomingMidiTest,
                          ::testing::Combine (::testing::Values (PluginFormat::vst2, PluginFormat::vst3, PluginFormat::lv2),
                                              ::testing::ValuesIn (incomingCases)),
                          [] (const auto& testInfo)
                          {
                              // The generated names join format and case with "_", e.g. format
                              // name, "_", "AllNotesOff".
                              return std::string (formatName (std::get<0> (testInfo.param))) + "_" + std::get<1> (testInfo.param).name;
                          });

//==============================================================================
TEST (MidiFileOutputTest, HoldsThePrintedEventsOnA960TickGrid)
{
    const auto file = scratchDir ("midi-out").getChildFile ("pattern.mid");
    // Four beats at the host's default timing, written both as printed events and as a MIDI file.
    const auto r = runHost (PluginFormat::vst2, { "--beats", "4", "--midi-out", file.getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.output;

    juce::FileInputStream in (file);
    ASSERT_TRUE (in.openedOk());
    juce::MidiFile midi;
    ASSERT_TRUE (midi.readFrom (in));
    // 960 ticks per quarter note, the grid the events must land on.
    EXPECT_EQ (midi.getTimeFormat(), 960);
    ASSERT_EQ (midi.getNumTracks(), 1);

    const auto& track = *midi.getTrack (0);
    std::vector<juce::MidiMessage> channelEvents;
    bool hasTempo = false;

    for (const auto* holder : track)
    {
        const auto& m = holder->message;

        if (m.isTempoMetaEvent())
        {
            hasTempo = true;
            // 0.5 seconds per quarter note is 120 BPM.
            EXPECT_NEAR (m.getTempoSecondsPerQuarterNote(), 0.5, 1.0e-9);
            EXPECT_EQ (m.getTimeStamp(), 0.0);
        }
        else if (! m.isMetaEvent())
        {
            channelEvents.push_back (m);
        }
    }

    EXPECT_TRUE (hasTempo);
    // Meta events are skipped, so the file's channel events must pair one to one, in order, with
    // the printed events.
    ASSERT_EQ (channelEvents.size(), r.events.size());

    for (size_t i = 0; i < channelEvents.size(); ++i)
    {
        // 24000 samples a beat: 25 samples a tick.
        EXPECT_NEAR (channelEvents[i].getTimeStamp(), (double) r.events[i].sample / 25.0, 0.5) << "event " << i;
        EXPECT_EQ (channelEvents[i].getNoteNumber(), r.events[i].note);
        EXPECT_EQ (channelEvents[i].isNoteOn(), r.events[i].kind == "note-on");
    }

    // Events alternate on and off, so index 2 is the second note-on: one step of 6000 samples is
    // 6000 / 25 = 240 ticks, a quarter of 960, exact because the first beat has no chain delay.
    EXPECT_EQ (channelEvents[2].getTimeStamp(), 240.0) << "the second step starts a sixteenth in";
}

//==============================================================================
TEST (ParameterKeyTest, IdentifiersIndicesAndNamesReachTheRightParameter)
{
    for (auto f : { PluginFormat::vst2, PluginFormat::vst3, PluginFormat::lv2 })
    {
        SCOPED_TRACE (formatName (f));
        const auto listed = runHost (f, { "--params" });
        ASSERT_EQ (listed.exitCode, 0) << listed.output;
        // Display names can differ by format, so the name used with --set is taken from this
        // format's own listing.
        const auto name = listed.paramFor ("block2_gate_step4")->name;

        // Four ways to name a parameter in one run: two identifiers, an index and a display name.
        const auto r = runHost (f, { "--set", "block1_seq_size=1", "--set", "krt_swing=0.75", "--set", "2=0.5",
                                     "--set", name + "=0.25", "--params" });
        ASSERT_EQ (r.exitCode, 0) << r.output;
        EXPECT_NEAR (r.paramFor ("block1_seq_size")->value, 1.0, 1.0e-6);
        EXPECT_NEAR (r.paramFor ("krt_swing")->value, 0.75, 1.0e-6);
        EXPECT_NEAR (r.paramFor ("block2_gate_step4")->value, 0.25, 1.0e-6) << name;

        // An index means the format's own position.
        EXPECT_NEAR (r.params[2].value, 0.5, 1.0e-6) << r.params[2].name;
    }
}

//==============================================================================
TEST (CommandLineTest, HelpDocumentsEveryOption)
{
    const auto r = runHostRaw ({ "--help" });
    ASSERT_EQ (r.exitCode, 0);

    // Each option must be followed by a space, so "--set" cannot match inside "--set-real" nor
    // "--block-size" inside "--block-sizes".
    for (const auto* option : { "--format", "--info", "--params", "--param-ids", "--load-state", "--set", "--set-real",
                                "--sample-rate", "--bpm", "--start-beat", "--beats", "--stop-at", "--stopped-blocks",
                                "--resume", "--block-size", "--block-sizes", "--random-block-sizes", "--note-on",
                                "--note-off", "--cc", "--no-events", "--print-blocks", "--midi-out", "--save-state",
                                "--save-chunk", "--load-state-after", "--realtime", "--print-state", "--help" })
        EXPECT_TRUE (r.output.contains (juce::String (option) + " ")) << option;
}

namespace
{
    struct BadCommand
    {
        const char* name;
        juce::StringArray args;
        int exitCode;
    };

    void PrintTo (const BadCommand& c, std::ostream* os)    { *os << c.name; }

    // Status 1 comes from errors in the arguments themselves, so "x.so" is never opened (channel
    // 17 lies outside 1 to 16); status 2 comes once a file must be opened or a parameter looked
    // up.
    const BadCommand badCommands[] = {
        { "UnknownOption", { "--frobnicate" }, 1 },
        { "NoPlugin", { "--info" }, 1 },
        { "NormalisedOutOfRange", { "--set", "1=1.5", "x.so" }, 1 },
        { "BadEvent", { "--note-on", "1,17,60,100", "x.so" }, 1 },
        { "MissingPlugin", { "/nonexistent/missing.so" }, 2 },
        { "UnknownParameter", { "--set", "no_such_parameter=0.5", QVKRT_VST2_FILE }, 2 },
        { "UnreadableState", { "--load-state", "/nonexistent/state", QVKRT_VST2_FILE }, 2 },
    };

    class BadCommandTest : public ::testing::TestWithParam<BadCommand> {};
}

TEST_P (BadCommandTest, FailsWithItsExitStatus)
{
    const auto r = runHostRaw (GetParam().args);
    EXPECT_EQ (r.exitCode, GetParam().exitCode);
    // A failing run must print no events.
    EXPECT_TRUE (r.events.empty());
}

INSTANTIATE_TEST_SUITE_P (Commands, BadCommandTest, ::testing::ValuesIn (badCommands),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
