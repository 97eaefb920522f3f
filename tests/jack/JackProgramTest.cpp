// The JACK program on a dummy JACK server, driven by a test client that is
// the timebase master: wherever the transport starts, loops or jumps, every
// step lands on its grid (the figures of the plug-in's host-grid tests), no
// note is left sounding after a stop, and the program plays exactly what
// the VST 2 build plays in the headless host for the same transport. As
// timebase master the program gives its own tempo, meter and position.
// Periods of 64 to 2048 frames.

#include "JackGridChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <map>

using namespace qvjack;

namespace
{
    struct Scenario
    {
        const char* name;
        TransportRecorder::Plan plan;
        double runStartBeat;        // the beat whose steps start at once, -1: none
        double silentUntil;
        size_t stretches;
    };

    const Scenario scenarios[] = {
        { "FromBarOne",      { frames (0.0), frames (4.0) },                          0.0, 0.0, 1 },
        { "FromMidBeat",     { frames (2.3), frames (3.0) },                         -1.0, 3.0, 1 },
        { "LoopOf3.5Beats",  { frames (0.0), frames (10.5), 0, frames (3.5) },        0.0, 0.0, 0 },
        { "Jumps",           { frames (0.0), frames (7.0), 0, 0,
                               { { frames (2.6), frames (0.3) }, { frames (4.4), frames (9.8) } } },   0.0, 0.0, 3 },
    };

    class JackFollowTest : public ::testing::TestWithParam<int> {};
}

TEST_P (JackFollowTest, EveryStepOnTheGridAndAsTheVst2BuildPlays)
{
    const int period = GetParam();
    Session s;
    ASSERT_TRUE (s.open ("follow-" + juce::String (period), period, {}, { true, 120.0, true }));

    for (const auto& scenario : scenarios)
    {
        SCOPED_TRACE (std::string (scenario.name) + ", period " + std::to_string (period));
        TransportRecorder::Take take;
        juce::String error;
        ASSERT_TRUE (s.recorder.play (scenario.plan, 8, take, error)) << error;

        const auto p = analyse (take, 1.0 / framesPerBeat120);
        ASSERT_TRUE (p.any);
        double largest = 0.0;
        const auto counts = expectEveryStepOnTheGrid (p, framesPerBeat120, scenario.runStartBeat, scenario.silentUntil, largest);

        if (scenario.stretches > 0)
            EXPECT_EQ (counts.size(), scenario.stretches);
        else
            EXPECT_GE (counts.size(), 3u);      // the loop's passes

        expectSameAsTheVst2Build (p, period, framesPerBeat120);

        size_t notes = 0;

        for (auto n : counts)
            notes += n;

        std::cout << "[ figures  ] follow, period " << period << ", " << scenario.name << ": " << notes
                  << " notes in " << counts.size() << " stretch(es), largest distance from the grid "
                  << largest << " frames (" << take.xruns << " xruns)" << std::endl;
    }
}

INSTANTIATE_TEST_SUITE_P (Periods, JackFollowTest, ::testing::Values (64, 256, 2048),
                          [] (const auto& info) { return "Period" + std::to_string (info.param); });

// A master that gives whole ticks only (1/1920 beat, about 12 frames): the
// program runs on from the last period where the master's position agrees
// to within a tick, so the steps stay on the grid.
TEST (JackFollowWholeTicksTest, LoopStaysOnTheGrid)
{
    Session s;
    ASSERT_TRUE (s.open ("whole-ticks", 256, {}, { true, 120.0, false }));
    TransportRecorder::Take take;
    juce::String error;
    ASSERT_TRUE (s.recorder.play ({ frames (0.0), frames (7.0), 0, frames (3.5) }, 8, take, error)) << error;

    placeByFrames (take, framesPerBeat120);   // the exact positions the whole ticks stand for
    const auto p = analyse (take, 1.0 / framesPerBeat120);
    double largest = 0.0;
    const auto counts = expectEveryStepOnTheGrid (p, framesPerBeat120, 0.0, 0.0, largest);
    EXPECT_GE (counts.size(), 2u);
    expectSameAsTheVst2Build (p, 256, framesPerBeat120);
}

// Without a timebase master the position is the frame at the program's own tempo.
TEST (JackFollowOwnTempoTest, FramesAtTheProgramsTempo)
{
    Session s;
    ASSERT_TRUE (s.open ("own-tempo", 256, { "--tempo", "120" }, { false, 120.0, true }));
    TransportRecorder::Take take;
    juce::String error;
    ASSERT_TRUE (s.recorder.play ({ frames (0.0), frames (4.0) }, 8, take, error)) << error;

    placeByFrames (take, framesPerBeat120);   // there is no bar, beat and tick to read
    const auto p = analyse (take, 1.0 / framesPerBeat120);
    double largest = 0.0;
    const auto counts = expectEveryStepOnTheGrid (p, framesPerBeat120, 0.0, 0.0, largest);
    ASSERT_EQ (counts.size(), 1u);
    EXPECT_EQ (counts[0], 16u);
}

//==============================================================================
// Lead: the program is the timebase master with its own tempo and meter.
TEST (JackLeadTest, OtherClientsReadTheProgramsBarBeatAndTempo)
{
    Session s;
    ASSERT_TRUE (s.open ("lead", 256, { "--timebase-master", "--tempo", "90", "--meter", "3/4" }, { false, 0.0, true }));
    constexpr double framesPerBeat = 48000.0 * 60.0 / 90.0;
    TransportRecorder::Take take;
    juce::String error;
    ASSERT_TRUE (s.recorder.play ({ 0, (jack_nframes_t) (framesPerBeat * 7.0) }, 8, take, error)) << error;

    size_t rolling = 0;
    int lastBar = 0;

    for (const auto& c : take.cycles)
    {
        if (! c.rolling)
            continue;

        ++rolling;
        ASSERT_TRUE (c.bbt);
        EXPECT_DOUBLE_EQ (c.bpm, 90.0);
        EXPECT_EQ (c.beatsPerBar, 3.0f);
        EXPECT_EQ (c.beatType, 4.0f);
        EXPECT_NEAR (c.beats(), (double) c.transportFrame / framesPerBeat, 1.0e-6) << "at frame " << c.transportFrame;
        EXPECT_EQ (c.bar, (int) std::floor (c.beats() / 3.0) + 1);
        lastBar = c.bar;
    }

    EXPECT_GT (rolling, 100u);
    EXPECT_EQ (lastBar, 3);

    // And the program plays on its own grid.
    const auto p = analyse (take, 1.0 / framesPerBeat);
    double largest = 0.0;
    const auto counts = expectEveryStepOnTheGrid (p, framesPerBeat, 0.0, 0.0, largest);
    ASSERT_EQ (counts.size(), 1u);
    EXPECT_EQ (counts[0], 28u);
    std::cout << "[ figures  ] lead at 90 BPM in 3/4, period 256: " << counts[0]
              << " notes in 7 beats, largest distance from the grid " << largest << " frames" << std::endl;
}

//==============================================================================
namespace
{
    std::vector<int> notesPlayed (TransportRecorder& recorder)
    {
        TransportRecorder::Take take;
        juce::String error;
        EXPECT_TRUE (recorder.play ({ 0, frames (2.0) }, 4, take, error)) << error;
        std::vector<int> notes;

        for (const auto& e : analyse (take, 1.0 / framesPerBeat120).events)
            if (e.isNoteOn())
                notes.push_back (e.data1);

        return notes;
    }
}

// Headless with --state: SIGTERM saves, a restart plays the saved pattern;
// a damaged file is reported, the program starts from the defaults and the
// file is left as it was.
TEST (JackStateTest, StateKeptAcrossRestartsAndDamagedFileKept)
{
    const auto folder = testFolder ("state");
    const auto stateFile = folder.getChildFile ("mine.qvstate");
    DummyServer server;
    juce::String error;
    ASSERT_TRUE (server.start (256, folder, error)) << error;
    const std::vector<std::string> withState { "--state", stateFile.getFullPathName().toStdString() };

    // One run of the program: two beats from bar 1, then SIGTERM.
    auto run = [&] (juce::String& output)
    {
        ChildProgram program;
        std::vector<int> notes;

        if (! startProgram (program, withState, folder, error))
        {
            ADD_FAILURE() << error;
            return notes;
        }

        TransportRecorder recorder;

        if (recorder.open ({ true, 120.0, true }, error))
            notes = notesPlayed (recorder);
        else
            ADD_FAILURE() << error;

        recorder.close();
        EXPECT_EQ (program.end (SIGTERM), 0) << program.output();
        output = program.output();
        return notes;
    };

    juce::String output;
    auto defaults = run (output);

    ASSERT_GE (defaults.size(), 8u);    // two beats of four steps (and one more if the stop falls after the third beat's first step)
    defaults.resize (8);
    auto saved = juce::parseXML (stateFile);
    ASSERT_NE (saved, nullptr) << "no state saved on SIGTERM";
    ASSERT_TRUE (saved->hasTagName ("DARAR"));

    // Transpose by +5 semitones in the saved state, then restart from it.
    saved->setAttribute ("krt_transp", 17.0 / 24.0);
    ASSERT_TRUE (saved->writeTo (stateFile));

    for (int restart = 0; restart < 2; ++restart)
    {
        const auto notes = run (output);
        ASSERT_GE (notes.size(), defaults.size()) << "restart " << restart;

        for (size_t i = 0; i < defaults.size(); ++i)
            EXPECT_EQ (notes[i], defaults[i] + 5) << "restart " << restart << ", note " << i;

        auto again = juce::parseXML (stateFile);
        ASSERT_NE (again, nullptr);
        EXPECT_NEAR (again->getDoubleAttribute ("krt_transp"), 17.0 / 24.0, 1.0e-6) << "restart " << restart;
    }

    // No temporary files left behind.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, ".*"), 0);

    // A damaged file.
    const juce::String damaged ("<?xml version=\"1.0\"?>\n<DARAR krt_transp=\"0.7\" block1_pitch_step1=");
    ASSERT_TRUE (stateFile.replaceWithText (damaged));
    const auto damagedAsWritten = stateFile.loadFileAsString();
    {
        const auto notes = run (output);
        EXPECT_TRUE (output.contains ("damaged")) << output;
        EXPECT_TRUE (output.contains (stateFile.getFullPathName())) << output;
        ASSERT_GE (notes.size(), defaults.size());
        EXPECT_EQ (std::vector<int> (notes.begin(), notes.begin() + (long) defaults.size()), defaults)
            << "not started from the defaults";
    }

    EXPECT_EQ (stateFile.loadFileAsString(), damagedAsWritten) << "the damaged file was changed";

    // The session's state went to a new file beside it.
    const auto beside = folder.findChildFiles (juce::File::findFiles, false, "mine-*.qvstate");
    ASSERT_EQ (beside.size(), 1);
    auto recovered = juce::parseXML (beside[0]);
    ASSERT_NE (recovered, nullptr);
    EXPECT_TRUE (recovered->hasTagName ("DARAR"));
}

// --connect-in and --connect-out take full port names and patterns, and
// report a pattern that matches nothing.
TEST (JackConnectTest, PortsConnectedAtStart)
{
    const auto folder = testFolder ("connect");
    DummyServer server;
    juce::String error;
    ASSERT_TRUE (server.start (256, folder, error)) << error;
    TransportRecorder recorder;     // a client with a MIDI input, "qvkrt-test:midi_in"
    ASSERT_TRUE (recorder.open ({ false, 0.0, true }, error, false)) << error;

    // A second MIDI output to connect from.
    auto* source = jack_client_open ("qvkrt-keys", JackNoStartServer, nullptr);
    ASSERT_NE (source, nullptr);
    jack_port_register (source, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    // A client without a process callback would hold up every period in a synchronous server.
    jack_set_process_callback (source, [] (jack_nframes_t, void*) { return 0; }, nullptr);
    ASSERT_EQ (jack_activate (source), 0);

    ChildProgram program;
    ASSERT_TRUE (startProgram (program, { "--state", folder.getChildFile ("s.xml").getFullPathName().toStdString(),
                                          "--connect-out", "qvkrt-te.*:midi_.*", "--connect-in", "qvkrt-keys:out",
                                          "--connect-out", "nothing-like-this:.*" },
                               folder, error)) << error;
    auto* in = jack_port_by_name (recorder.getClient(), "QV-KRT_free:midi_in");
    auto* out = jack_port_by_name (recorder.getClient(), "QV-KRT_free:midi_out");
    ASSERT_TRUE (in != nullptr && out != nullptr);

    // JACK tells other clients of new connections a little later.
    for (int i = 0; i < 100 && (jack_port_connected (in) < 1 || jack_port_connected (out) < 1); ++i)
        juce::Thread::sleep (50);
    EXPECT_TRUE (jack_port_connected_to (out, "qvkrt-test:midi_in")) << program.output();
    EXPECT_TRUE (jack_port_connected_to (in, "qvkrt-keys:out"));
    EXPECT_EQ (jack_port_connected (in), 1);
    EXPECT_EQ (jack_port_connected (out), 1);

    recorder.close();
    jack_client_close (source);
    EXPECT_EQ (program.end (SIGTERM), 0);
    EXPECT_TRUE (program.output().contains ("No JACK MIDI port matches \"nothing-like-this:.*\"")) << program.output();
}

// No JACK server: said so, exit code 1, no state file written.
TEST (JackServerTest, NoServerIsReportedAndNothingWritten)
{
    const auto folder = testFolder ("no-server");
    setenv ("JACK_DEFAULT_SERVER", "qvkrt-test-none", 1);
    setenv ("JACK_NO_START_SERVER", "1", 1);
    const auto state = folder.getChildFile ("s.xml");
    ChildProgram program;
    ASSERT_TRUE (program.start ({ QV_KRT_FREE_EXECUTABLE, "--no-gui", "--state", state.getFullPathName().toStdString() },
                                folder, "qv-krt-free"));

    EXPECT_EQ (program.wait (20000), 1) << program.output();
    EXPECT_TRUE (program.output().contains ("Cannot connect to the JACK server")) << program.output();
    EXPECT_FALSE (state.exists());
}

// The server going away is reported and the program ends by itself.
TEST (JackServerTest, ServerGoingAwayEndsTheProgram)
{
    const auto folder = testFolder ("server-gone");
    DummyServer server;
    juce::String error;
    ASSERT_TRUE (server.start (256, folder, error)) << error;
    ChildProgram program;
    ASSERT_TRUE (startProgram (program, { "--state", folder.getChildFile ("s.xml").getFullPathName().toStdString() },
                               folder, error)) << error;
    server.stop();

    EXPECT_EQ (program.wait (10000), 3) << program.output();
    EXPECT_TRUE (program.output().contains ("JACK server has gone away")) << program.output();
    EXPECT_TRUE (folder.getChildFile ("s.xml").existsAsFile()) << "the state was not saved";
}

//==============================================================================
// The window: the transport strip above the editor, at the editor's size
// plus the strip; Ctrl+S saves; a screenshot for a look.
TEST (JackWindowTest, StripAboveTheEditorAndCtrlSSaves)
{
    if (! juce::File ("/usr/bin/xvfb-run").existsAsFile() || ! juce::File ("/usr/bin/xdotool").existsAsFile())
        GTEST_SKIP() << "needs xvfb-run and xdotool";

    const auto folder = testFolder ("window");
    DummyServer server;
    juce::String error;
    ASSERT_TRUE (server.start (256, folder, error)) << error;

    const auto shot = folder.getChildFile ("qv-krt-free-window.png");
    ChildProgram check;
    ASSERT_TRUE (check.start ({ "xvfb-run", "-a", "-s", "-screen 0 1280x900x24",
                                QVKRT_JACK_TEST_SOURCE_DIR "/window_check.sh", QV_KRT_FREE_EXECUTABLE,
                                folder.getChildFile ("state.xml").getFullPathName().toStdString(),
                                shot.getFullPathName().toStdString() },
                              folder, "window-check"));
    EXPECT_EQ (check.wait (60000), 0) << check.output();

    const auto output = check.output();
    EXPECT_TRUE (output.contains ("Geometry: 954x736")) << output;     // the editor's 954 x 702 and the strip's 34
    EXPECT_TRUE (output.contains ("saved on Ctrl+S")) << output;
    EXPECT_TRUE (shot.existsAsFile());
    std::cout << "[ figures  ] window screenshot: " << shot.getFullPathName() << std::endl;
}
