// How the JACK program ends and where it keeps its state: every ending
// signal (a closed terminal sends SIGHUP) ends the sounding note and sends
// all notes off and saves; two instances keep a default state file each,
// in $XDG_CONFIG_HOME; values a state file should not hold are corrected
// and reported; a server that stops running the program without a word is
// noticed and the program ends as when the server goes away.

#include "JackGridChecks.h"

#include <gtest/gtest.h>

#include <csignal>
#include <iostream>
#include <set>
#include <thread>

using namespace qvjack;

namespace
{
    struct EndSignal { int sig; const char* name; };

    const EndSignal endSignals[] = {
        { SIGHUP, "SIGHUP" }, { SIGQUIT, "SIGQUIT" }, { SIGTERM, "SIGTERM" }, { SIGINT, "SIGINT" },
    };

    std::vector<int> noteOnsOf (const TransportRecorder::Take& take)
    {
        std::vector<int> notes;

        for (const auto& e : take.events)
            if (e.size == 3 && (e.bytes[0] & 0xf0) == 0x90 && e.bytes[2] > 0)
                notes.push_back (e.bytes[1]);

        return notes;
    }
}

TEST (JackLifecycleTest, EveryEndingSignalEndsTheNoteSendsAllNotesOffAndSaves)
{
    const auto folder = testFolder ("signals");
    DummyServer server;
    juce::String error;
    ASSERT_TRUE (server.start (256, folder, error)) << error;

    for (const auto& s : endSignals)
    {
        SCOPED_TRACE (s.name);
        const auto state = folder.getChildFile (juce::String (s.name) + ".xml");
        ChildProgram program;
        ASSERT_TRUE (startProgram (program, { "--state", state.getFullPathName().toStdString() }, folder, error)) << error;
        TransportRecorder recorder;
        ASSERT_TRUE (recorder.open ({ true, 120.0, true }, error)) << error;

        // Rolling, a note sounding (each step's note lasts most of the step), then the signal.
        jack_transport_locate (recorder.getClient(), 0);
        jack_transport_start (recorder.getClient());
        int exitCode = -2;
        std::thread ender ([&]
        {
            juce::Thread::sleep (700);
            exitCode = program.end (s.sig);
        });
        const auto take = recorder.record (2500);
        ender.join();
        jack_transport_stop (recorder.getClient());
        recorder.close();

        EXPECT_EQ (exitCode, 0) << program.output();
        EXPECT_TRUE (program.output().contains (juce::String (s.name) + ", ending")) << program.output();
        EXPECT_TRUE (state.existsAsFile()) << "the state was not saved";

        // After the last note-on: its note-off on its channel, then controller 123 on all 16 channels.
        ASSERT_FALSE (noteOnsOf (take).empty());
        size_t lastOn = 0;

        for (size_t i = 0; i < take.events.size(); ++i)
            if ((take.events[i].bytes[0] & 0xf0) == 0x90 && take.events[i].bytes[2] > 0)
                lastOn = i;

        const auto& on = take.events[lastOn];
        bool noteOff = false;
        std::set<int> allNotesOff;

        for (size_t i = lastOn + 1; i < take.events.size(); ++i)
        {
            const auto& e = take.events[i];

            if (e.bytes[1] == on.bytes[1] && (e.bytes[0] == (0x80 | (on.bytes[0] & 0x0f)) || (e.bytes[0] == on.bytes[0] && e.bytes[2] == 0)))
                noteOff = true;

            if ((e.bytes[0] & 0xf0) == 0xb0 && e.bytes[1] == 123)
                allNotesOff.insert (e.bytes[0] & 0x0f);
        }

        EXPECT_TRUE (noteOff) << "the sounding note was not ended";
        EXPECT_EQ (allNotesOff.size(), 16u) << "all notes off did not go out on every channel";
    }
}

//==============================================================================
// Two instances without --state: JACK names the second "QV-KRT_free-01", and
// each keeps its own file in $XDG_CONFIG_HOME/ZO-Revirid, whichever quits last.
TEST (JackLifecycleTest, TwoInstancesKeepAStateFileEach)
{
    const auto folder = testFolder ("two-instances");
    const auto config = folder.getChildFile ("config");
    setenv ("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);
    DummyServer server;
    juce::String error;
    ASSERT_TRUE (server.start (256, folder, error)) << error;

    const auto first = config.getChildFile ("ZO-Revirid/QV-KRT_free.jackstate");
    const auto second = config.getChildFile ("ZO-Revirid/QV-KRT_free-01.jackstate");

    auto runBoth = [&] (juce::String& firstOutput, juce::String& secondOutput)
    {
        ChildProgram a, b;
        ASSERT_TRUE (startProgram (a, {}, folder, error)) << error;
        ASSERT_TRUE (b.start ({ QV_KRT_FREE_EXECUTABLE, "--no-gui" }, folder, "second"));
        ASSERT_TRUE (b.waitForOutput ("running as JACK client \"QV-KRT_free-01\"", 20000)) << b.output();

        // The first quits first: the second's save must not touch its file.
        EXPECT_EQ (a.end (SIGTERM), 0);
        EXPECT_EQ (b.end (SIGTERM), 0);
        firstOutput = a.output();
        secondOutput = b.output();
    };

    juce::String out1, out2;
    runBoth (out1, out2);
    ASSERT_TRUE (first.existsAsFile()) << out1;
    ASSERT_TRUE (second.existsAsFile()) << out2;
    EXPECT_TRUE (out1.contains ("Saved " + first.getFullPathName())) << out1;
    EXPECT_TRUE (out2.contains ("Saved " + second.getFullPathName())) << out2;

    // Each file with a transposition of its own, and both run again: each
    // loads its own and saves it back.
    for (const auto& [file, value] : { std::make_pair (first, 17.0 / 24.0), std::make_pair (second, 5.0 / 24.0) })
    {
        auto xml = juce::parseXML (file);
        ASSERT_NE (xml, nullptr);
        xml->setAttribute ("krt_transp", value);
        ASSERT_TRUE (xml->writeTo (file));
    }

    runBoth (out1, out2);
    EXPECT_TRUE (out1.contains ("state loaded from " + first.getFullPathName())) << out1;
    EXPECT_TRUE (out2.contains ("state loaded from " + second.getFullPathName())) << out2;
    EXPECT_NEAR (juce::parseXML (first)->getDoubleAttribute ("krt_transp"), 17.0 / 24.0, 1.0e-6);
    EXPECT_NEAR (juce::parseXML (second)->getDoubleAttribute ("krt_transp"), 5.0 / 24.0, 1.0e-6);
}

//==============================================================================
// A state file of the right kind whose numbers are no numbers or far out of
// range: said at start, the pattern plays, and it is saved corrected.
TEST (JackLifecycleTest, ValuesOutOfRangeAreCorrectedReportedAndSavedSo)
{
    const auto folder = testFolder ("corrected");
    const auto stateFile = folder.getChildFile ("state.xml");
    DummyServer server;
    juce::String error;
    ASSERT_TRUE (server.start (256, folder, error)) << error;

    // A sound state first, as the program saves it.
    {
        ChildProgram program;
        ASSERT_TRUE (startProgram (program, { "--state", stateFile.getFullPathName().toStdString() }, folder, error)) << error;
        EXPECT_EQ (program.end (SIGTERM), 0);
    }

    auto xml = juce::parseXML (stateFile);
    ASSERT_NE (xml, nullptr);
    xml->setAttribute ("krt_transp", "nan");
    xml->setAttribute ("block1_pitch_step1", "-1e9");
    xml->setAttribute ("block1_velo_step1", "1e308");
    ASSERT_TRUE (xml->writeTo (stateFile));

    ChildProgram program;
    ASSERT_TRUE (startProgram (program, { "--state", stateFile.getFullPathName().toStdString() }, folder, error)) << error;
    TransportRecorder recorder;
    ASSERT_TRUE (recorder.open ({ true, 120.0, true }, error)) << error;
    TransportRecorder::Take take;
    ASSERT_TRUE (recorder.play ({ 0, frames (2.0) }, 4, take, error)) << error;
    recorder.close();
    EXPECT_EQ (program.end (SIGTERM), 0);

    EXPECT_TRUE (program.output().contains ("Corrected 3 values in the state file " + stateFile.getFullPathName())) << program.output();
    EXPECT_GE (noteOnsOf (take).size(), 8u) << "the corrected pattern does not play";

    const auto saved = stateFile.loadFileAsString();

    for (const char* damage : { "\"nan\"", "1e308", "-1e9" })
        EXPECT_FALSE (saved.contains (damage)) << damage << " saved back";
}

//==============================================================================
// A server that stops running the program's periods and no longer answers
// (here a jackd stopped with SIGSTOP; PipeWire's server killed looks the
// same to its clients): the watchdog notices, the program says so, saves
// and ends, as when the server tells it that it goes away.
TEST (JackLifecycleTest, AServerThatStopsAnsweringEndsTheProgram)
{
    const auto folder = testFolder ("server-silent");
    const auto state = folder.getChildFile ("s.xml");
    DummyServer server;
    juce::String error;
    ASSERT_TRUE (server.start (256, folder, error)) << error;
    ChildProgram program;
    ASSERT_TRUE (startProgram (program, { "--state", state.getFullPathName().toStdString() }, folder, error)) << error;

    juce::Thread::sleep (300);
    server.signal (SIGSTOP);
    const auto stoppedAt = juce::Time::getMillisecondCounter();
    const auto exitCode = program.wait (20000);
    const auto endedAfter = juce::Time::getMillisecondCounter() - stoppedAt;
    server.signal (SIGCONT);
    std::cout << "[ figures  ] the program ended " << endedAfter << " ms after the server stopped" << std::endl;

    EXPECT_EQ (exitCode, 3) << program.output();
    EXPECT_TRUE (program.output().contains ("JACK server has gone away")) << program.output();
    EXPECT_TRUE (state.existsAsFile()) << "the state was not saved";

    // Woken, jackd waits for the client it lost for most of a minute before
    // it can end; its entry in JACK's table goes back to the next server of
    // its name.
    server.signal (SIGKILL);
}
