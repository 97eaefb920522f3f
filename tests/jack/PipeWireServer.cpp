/*
 * Brings up a private D-Bus session bus, PipeWire and WirePlumber under a given folder, pointing
 * this process's environment (and so its children's) at them. start succeeds only once a JACK
 * client really gets process callbacks; it returns an empty string on success or the reason, after
 * one retry from scratch. JackTransportTool runs jack_transport with its input from a FIFO, sends
 * it "master", and waits until a probe client sees bar, beat and tick in the position. Closing
 * that FIFO is what ends the tool.
 */
#include "PipeWireServer.h"

#include <csignal>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvjack
{
// Asks the dynamic linker which shared object supplies jack_client_open; true only if that file's
// path contains "pipewire".
bool jackIsPipeWires()
{
    Dl_info info {};
    return dladdr (reinterpret_cast<void*> (&jack_client_open), &info) != 0 && info.dli_fname != nullptr
        && juce::String (info.dli_fname).contains ("pipewire");
}

namespace
{
    void quiet (const char*) {}

    // Polls every 20 ms. Gives up early when the child exits or the deadline passes, but still
    // reports whether the file showed up by then.
    bool waitForFile (const juce::File& file, ChildProgram& owner, int timeoutMs)
    {
        const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (! file.exists())
        {
            if (! owner.isRunning() || juce::Time::getMillisecondCounter() > until)
                return file.exists();

            juce::Thread::sleep (20);
        }

        return true;
    }

    /** A client that counts the periods it runs. */
    bool aClientRunsItsPeriods (int timeoutMs)
    {
        jack_status_t status {};
        // JackNoStartServer keeps the probe from spawning a JACK server of its own when none is
        // reachable.
        auto* client = jack_client_open ("qvkrt-pipewire-probe", JackNoStartServer, &status);

        if (client == nullptr)
            return false;

        std::atomic<int> periods { 0 };
        // The lambda captures nothing, so it converts to the plain callback pointer; the counter
        // goes through arg and stays alive because the client is deactivated before this function
        // returns.
        jack_set_process_callback (client, [] (jack_nframes_t, void* arg)
                                   {
                                       static_cast<std::atomic<int>*> (arg)->fetch_add (1);
                                       return 0;
                                   }, &periods);
        bool ran = false;

        if (jack_activate (client) == 0)
        {
            const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

            // More than eight callbacks counts as running. ran is set inside the condition, so a
            // deadline exit still leaves the last check as the result.
            while (! (ran = periods.load() > 8) && juce::Time::getMillisecondCounter() < until)
                juce::Thread::sleep (20);

            jack_deactivate (client);
        }

        jack_client_close (client);
        return ran;
    }
}

PipeWireServer::~PipeWireServer()
{
    stop();
}

juce::String PipeWireServer::start (const juce::File& folder, int periodFrames)
{
    jack_set_error_function (quiet);
    jack_set_info_function (quiet);

    runtimeFolder = folder.getChildFile ("run");
    runtimeFolder.createDirectory();
    // XDG runtime directories are expected to be readable by their owner only.
    chmod (runtimeFolder.getFullPathName().toRawUTF8(), 0700);
    const auto busSocket = runtimeFolder.getChildFile ("bus");

    // Every client of this process and its children finds this server.
    setenv ("XDG_RUNTIME_DIR", runtimeFolder.getFullPathName().toRawUTF8(), 1);
    setenv ("PIPEWIRE_RUNTIME_DIR", runtimeFolder.getFullPathName().toRawUTF8(), 1);
    setenv ("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + busSocket.getFullPathName()).toRawUTF8(), 1);
    // The quantum is given as frames over rate, e.g. 256 gives "256/48000".
    setenv ("PIPEWIRE_QUANTUM", (juce::String (periodFrames) + "/48000").toRawUTF8(), 1);
    setenv ("JACK_NO_START_SERVER", "1", 1);
    // Without this, clients could try a remote named by the surrounding environment instead of
    // this server.
    unsetenv ("PIPEWIRE_REMOTE");
    // The session manager's remembered state is the server's own too.
    const auto stateFolder = folder.getChildFile ("state");
    stateFolder.createDirectory();
    setenv ("XDG_STATE_HOME", stateFolder.getFullPathName().toRawUTF8(), 1);

    // Once more from scratch when it does not come up the first time.
    juce::String whyNot;

    for (int attempt = 0; attempt < 2; ++attempt)
    {
        whyNot = startOnce (folder, busSocket);

        if (whyNot.isEmpty())
            break;

        // Ends whatever this attempt started before waiting and trying again.
        stop();
        juce::Thread::sleep (500);
    }

    return whyNot;
}

juce::String PipeWireServer::startOnce (const juce::File& folder, const juce::File& busSocket)
{
    // Sockets and locks left by an earlier attempt would make waitForFile see a server as ready
    // too soon.
    busSocket.deleteFile();
    runtimeFolder.getChildFile ("pipewire-0").deleteFile();
    runtimeFolder.getChildFile ("pipewire-0.lock").deleteFile();

    // --nofork keeps the daemon itself as the child, so isRunning and end apply to it.
    if (! bus.start ({ "dbus-daemon", "--session", "--nofork", "--nopidfile",
                       ("--address=unix:path=" + busSocket.getFullPathName()).toStdString() }, folder, "dbus")
        || ! waitForFile (busSocket, bus, 10000))
        return "no session bus: " + bus.output();

    if (! pipewire.start ({ "pipewire" }, folder, "pipewire")
        || ! waitForFile (runtimeFolder.getChildFile ("pipewire-0"), pipewire, 10000))
        return "PipeWire did not start: " + pipewire.output();

    if (! sessionManager.start ({ "wireplumber" }, folder, "wireplumber"))
        return "WirePlumber did not start";

    if (! aClientRunsItsPeriods (10000))
        return "no JACK client runs on PipeWire: " + pipewire.output() + sessionManager.output();

    return {};
}

void PipeWireServer::kill()
{
    // Only PipeWire is killed, abruptly; the bus and WirePlumber keep running.
    pipewire.end (SIGKILL);
}

void PipeWireServer::stop()
{
    // Ends the children in the reverse order of their start.
    sessionManager.end (SIGTERM, 5000);
    pipewire.end (SIGTERM, 5000);
    bus.end (SIGTERM, 5000);
}

//==============================================================================
JackTransportTool::~JackTransportTool()
{
    stop();
}

bool JackTransportTool::start (const juce::File& folder, juce::String& error)
{
    const auto fifo = folder.getChildFile ("jack_transport.commands");
    fifo.deleteFile();

    if (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600) != 0
        || ! tool.start ({ "sh", "-c", ("exec jack_transport < '" + fifo.getFullPathName() + "'").toStdString() },
                         folder, "jack_transport"))
    {
        error = "cannot start jack_transport";
        return false;
    }

    // Opening blocks until the shell opens the other end.
    commands = ::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY);
    // The write leaves out the array's terminating null.
    const char command[] = "master\n";

    if (commands < 0 || ::write (commands, command, sizeof (command) - 1) != (ssize_t) (sizeof (command) - 1))
    {
        error = "cannot give jack_transport its commands";
        return false;
    }

    // Master once the transport's position carries bar, beat and tick.
    jack_status_t status {};
    auto* probe = jack_client_open ("qvkrt-master-probe", JackNoStartServer, &status);

    if (probe == nullptr)
    {
        error = "no JACK server";
        return false;
    }

    bool master = false;
    jack_activate (probe);

    // Up to 200 tries of 50 ms, about ten seconds, stopping early if the tool exits. Each try
    // relocates to frame 0 so the transport publishes a fresh position.
    for (int i = 0; i < 200 && ! master && tool.isRunning(); ++i)
    {
        jack_transport_locate (probe, 0);
        juce::Thread::sleep (50);
        jack_position_t pos;
        jack_transport_query (probe, &pos);
        master = (pos.valid & JackPositionBBT) != 0;
    }

    jack_deactivate (probe);
    jack_client_close (probe);

    if (! master)
        error = "jack_transport did not become timebase master: " + tool.output();

    return master;
}

void JackTransportTool::stop()
{
    if (commands >= 0)
    {
        ::close (commands);     // the end of its input: it quits
        commands = -1;
    }

    // Waits up to three seconds for it to quit from the end of its input; a result of -1 leads to
    // SIGTERM.
    if (tool.wait (3000) == -1)
        tool.end (SIGTERM);
}
}
