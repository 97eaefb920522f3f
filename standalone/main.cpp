// qv-krt-free: the step sequencer as a JACK program, from the same processor
// and editor as the plug-in formats.

#include "JackMainWindow.h"
#include "ProgramOptions.h"
#include "JackSession.h"
#include "StateFile.h"

#include "plugin/DararAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <csignal>
#include <iostream>

namespace
{
    std::atomic<int> endSignal { 0 };

    extern "C" void onEndSignal (int sig)
    {
        endSignal.store (sig);
    }

    /** The signals that end the program as its close button does: the
        sounding note ends, all notes off go out, the state is saved. SIGHUP
        comes when the terminal or the SSH session closes, SIGQUIT from
        Ctrl+\. */
    constexpr int endSignals[] = { SIGINT, SIGTERM, SIGHUP, SIGQUIT };

    void installEndSignals()
    {
        struct sigaction action {};
        action.sa_handler = onEndSignal;
        sigemptyset (&action.sa_mask);

        for (const int sig : endSignals)
            sigaction (sig, &action, nullptr);

        // With the terminal gone, a message written to a closed pipe must
        // not end the program before it has saved.
        signal (SIGPIPE, SIG_IGN);
    }

    const char* signalName (int sig)
    {
        switch (sig)
        {
            case SIGINT:  return "SIGINT";
            case SIGTERM: return "SIGTERM";
            case SIGHUP:  return "SIGHUP";
            case SIGQUIT: return "SIGQUIT";
            default:      return "a signal";
        }
    }
}

class QvJackApplication : public juce::JUCEApplication,
                          private juce::Timer
{
public:
    const juce::String getApplicationName() override       { return "QV-KRT_free"; }
    const juce::String getApplicationVersion() override    { return JucePlugin_VersionString; }   // the project's version, from CMake
    bool moreThanOneInstanceAllowed() override             { return true; }

    void initialise (const juce::String&) override
    {
        juce::String error;

        if (! options.parse (getCommandLineParameterArray(), error))
        {
            std::cerr << "qv-krt-free: " << error << std::endl;
            end (2);
            return;
        }

        if (options.showHelp || options.showVersion)
        {
            std::cout << (options.showHelp ? ProgramOptions::helpText() : "qv-krt-free " + getApplicationVersion() + "\n");
            end (0);
            return;
        }

        // Before anything can take long: a signal from now on ends the program cleanly.
        installEndSignals();

        processor = std::make_unique<DararAudioProcessor>();
        session = std::make_unique<JackSession> (*processor);

        if (! session->open (options, error, false))
        {
            std::cerr << "qv-krt-free: " << error << std::endl;
            session.reset();
            end (1);
            return;
        }

        // The state before the process callback runs; the default file is
        // the client's own, by the name the server gave it, so that two
        // instances never save over each other.
        stateFile = std::make_unique<StateFile> (options.stateFile == juce::File()
                                                     ? ProgramOptions::defaultStateFile (session->getClientName())
                                                     : options.stateFile);
        juce::String stateMessage;
        const auto loaded = stateFile->load (*processor, stateMessage);

        if (loaded == StateFile::LoadResult::damaged)
            std::cerr << "qv-krt-free: " << stateMessage << std::endl;
        else if (loaded == StateFile::LoadResult::loaded)
            std::cout << "qv-krt-free: state loaded from " << stateFile->getFile().getFullPathName() << std::endl;

        if (stateMessage.isNotEmpty() && loaded == StateFile::LoadResult::loaded)
            std::cerr << "qv-krt-free: " << stateMessage << std::endl;

        if (! session->activate (error))
        {
            std::cerr << "qv-krt-free: " << error << std::endl;
            session.reset();
            end (1);
            return;
        }

        sessionRan = true;

        for (const auto& problem : session->connect (options.connectIn, options.connectOut))
            std::cerr << "qv-krt-free: " << problem << std::endl;

        if (options.play)
            session->startTransport();
        else if (options.stop)
            session->stopTransport();

        std::cout << "qv-krt-free: running as JACK client \"" << jack_get_client_name (session->getClient()) << "\", "
                  << (session->isLeading() ? "leading the transport" : "following the transport") << std::endl;

        if (! options.noGui)
        {
            window = std::make_unique<JackMainWindow> (*processor, *session, [this] { return saveState(); });

            if (loaded == StateFile::LoadResult::damaged || stateMessage.isNotEmpty())
                juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "QV-KRT_free", stateMessage);
        }

        startTimer (50);
    }

    void shutdown() override
    {
        stopTimer();

        // Notes off while the editor and the processor are still there, then the state.
        if (session != nullptr)
        {
            session->close();
            reportFailedWrites (true);
        }

        // Saved only after a session: a program that could not reach JACK
        // changed nothing and writes nothing.
        if (sessionRan)
        {
            const auto message = saveState();
            std::cout << "qv-krt-free: " << message << std::endl;
        }

        window.reset();
        session.reset();
        processor.reset();
    }

    void systemRequestedQuit() override    { quit(); }
    void anotherInstanceStarted (const juce::String&) override {}

private:
    void end (int code)
    {
        setApplicationReturnValue (code);
        quit();
    }

    juce::String saveState()
    {
        juce::String message;
        stateFile->save (*processor, message);
        return message;
    }

    void timerCallback() override
    {
        if (session != nullptr)
            session->watch (juce::Time::getMillisecondCounter());

        if (const int sig = endSignal.exchange (0); sig != 0)
        {
            std::cout << "qv-krt-free: " << signalName (sig) << ", ending" << std::endl;
            stopTimer();
            quit();
        }
        else if (session != nullptr && session->serverHasGone())
        {
            const auto reason = session->getShutdownReason();
            std::cerr << "qv-krt-free: the JACK server has gone away"
                      << (reason.isNotEmpty() ? " (" + reason + ")" : juce::String()) << "; ending" << std::endl;
            stopTimer();
            end (3);
        }
        else if (session != nullptr)
        {
            reportFailedWrites (false);
        }
    }

    /** Says (at most every few seconds while it goes on, and at the end)
        that MIDI messages did not fit into the output port. */
    void reportFailedWrites (bool atEnd)
    {
        const auto failed = session->getFailedMidiWrites();
        const auto now = juce::Time::getMillisecondCounter();

        if (failed == failedWritesReported || (! atEnd && now - failedWritesReportedAt < 5000))
            return;

        std::cerr << "qv-krt-free: " << failed << " MIDI message" << (failed == 1 ? "" : "s")
                  << " did not fit into the JACK output port's buffer in their period"
                     " (note-offs went out a period later, other messages were dropped)" << std::endl;
        failedWritesReported = failed;
        failedWritesReportedAt = now;
    }

    ProgramOptions options;
    std::unique_ptr<DararAudioProcessor> processor;
    std::unique_ptr<StateFile> stateFile;
    std::unique_ptr<JackSession> session;
    std::unique_ptr<JackMainWindow> window;
    bool sessionRan = false;
    juce::uint32 failedWritesReported = 0, failedWritesReportedAt = 0;
};

START_JUCE_APPLICATION (QvJackApplication)
