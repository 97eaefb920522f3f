/*
 * Starts and ends child processes whose stdout and stderr go to one log, brings up a dummy jackd
 * under one of four fixed server names, launches the program under test and waits for its MIDI
 * ports, and runs the test client that records the transport and MIDI of each period. The server
 * has to be up before the program or the recorder opens, because every client is opened with
 * JackNoStartServer. The recorder's process thread fills vectors allocated beforehand and
 * publishes their counts with release stores, and collect copies entries up to those counts. play
 * hands a plan to the process thread through the armed flag and waits for the stop that thread
 * makes. analyse lays the rolling periods of a take end to end as run samples and places each
 * event in the period it arrived in.
 */
#include "JackTestSupport.h"

#include <cmath>
#include <iostream>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qvjack
{
//==============================================================================
ChildProgram::~ChildProgram()
{
    // A child that is still running is sent SIGKILL and reaped within 5 s.
    if (pid > 0)
        end (SIGKILL, 5000);
}

bool ChildProgram::start (const std::vector<std::string>& argv, const juce::File& folder, const juce::String& name)
{
    outFile = folder.getChildFile (name + ".log");
    // Removing the old log means output() cannot show an earlier run's text before the child
    // writes.
    outFile.deleteFile();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 1, outFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // fd 1 is opened on the log and fd 2 is duplicated from it, so both streams land in one file
    // in order; stdin reads /dev/null.
    posix_spawn_file_actions_adddup2 (&actions, 1, 2);
    posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);

    std::vector<char*> args;

    for (const auto& a : argv)
        args.push_back (const_cast<char*> (a.c_str()));

    // The pointers point into argv's strings, which outlive the spawn; the nullptr ends the list
    // as exec requires.
    args.push_back (nullptr);
    const int result = posix_spawnp (&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy (&actions);

    // On failure pid is reset, so isRunning and end treat the child as never started.
    if (result != 0)
        pid = -1;

    // Cleared so that an exit code from an earlier child is not reported for this one.
    exitCode = -1;
    return pid > 0;
}

bool ChildProgram::isRunning()
{
    if (pid <= 0)
        return false;

    int status = 0;

    if (waitpid (pid, &status, WNOHANG) == pid)
    {
        // Once the child is reaped, pid becomes -1, so later calls return false and exitCode keeps
        // the result; a death by SIGTERM (15) gives 143.
        exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
        pid = -1;
        return false;
    }

    return true;
}

int ChildProgram::wait (int timeoutMs)
{
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (isRunning())
    {
        // On a time-out the child keeps running and stays unreaped.
        if (juce::Time::getMillisecondCounter() > until)
            return -1;

        juce::Thread::sleep (10);
    }

    return exitCode;
}

void ChildProgram::signal (int sig)
{
    if (pid > 0)
        ::kill (pid, sig);
}

bool ChildProgram::waitForOutput (const juce::String& text, int timeoutMs)
{
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! output().contains (text))
    {
        // The final check catches text the child wrote just before it exited.
        if (! isRunning() || juce::Time::getMillisecondCounter() > until)
            return output().contains (text);

        juce::Thread::sleep (20);
    }

    return true;
}

int ChildProgram::end (int signal, int timeoutMs)
{
    // If no child is running, this returns the code stored when the child was reaped, or -1.
    if (pid <= 0)
        return exitCode;

    ::kill (pid, signal);

    // If the child does not end in time, it is killed and reaped, and the -1 overrides the 137
    // that reaping stored.
    if (wait (timeoutMs) == -1 && pid > 0)
    {
        ::kill (pid, SIGKILL);
        wait (5000);
        exitCode = -1;
    }

    return exitCode;
}

juce::String ChildProgram::output() const
{
    // The whole log is read on every call; waitForOutput reads it again every 20 ms.
    return outFile.loadFileAsString();
}

//==============================================================================
DummyServer::~DummyServer()
{
    stop();
}

namespace
{
    // Swallows JACK's error and info messages.
    void quiet (const char*) {}
}

bool DummyServer::start (int periodFrames, const juce::File& folder, juce::String& error)
{
    // The probes below fail until the server is up; JACK would print each failure.
    jack_set_error_function (quiet);
    jack_set_info_function (quiet);
    // Variables set here are inherited by the children spawned later through environ.
    setenv ("JACK_NO_START_SERVER", "1", 1);
    setenv ("JACK_NO_AUDIO_RESERVATION", "1", 1);
    period = periodFrames;

    // JACK keeps a machine-wide table of a few servers, and an entry of a
    // server that did not end cleanly is taken back only by a server of the
    // same name: a few fixed names, each tried in turn while another test
    // run holds it, keep the table from filling up.
    for (int attempt = 0; attempt < 30; ++attempt)
    {
        for (int slot = 0; slot < 4; ++slot)
        {
            const auto name = "qvkrt-test-" + juce::String (slot);
            // It is set before the probe runs, so the probe, the test clients and the program
            // spawned afterwards all reach this server.
            setenv ("JACK_DEFAULT_SERVER", name.toRawUTF8(), 1);

            if (startServer (name, periodFrames, folder, error))
                return true;

            const auto output = jackd.output();

            // Only a name held by another run or a full table moves on to the next slot; any other
            // failure ends the search at once.
            if (! output.contains ("already active") && ! output.contains ("Too many servers"))
                return false;
        }

        // With all four slots busy it waits a second; after 30 rounds it gives up.
        juce::Thread::sleep (1000);
    }

    return false;
}

bool DummyServer::startServer (const juce::String& name, int periodFrames, const juce::File& folder, juce::String& error)
{
    // Real-time where the machine allows it (elsewhere jackd runs on
    // without), and synchronous: every client runs every period, in order,
    // even when a period runs late on a loaded machine (JACK then counts an
    // xrun, but no client misses a period), with a generous time-out.
    if (! jackd.start ({ "jackd", "-n", name.toStdString(), "-R", "-S", "-t", "5000",
                         "-d", "dummy", "-r", "48000", "-p", std::to_string (periodFrames), "-C", "0", "-P", "0" },
                       folder, "jackd-" + juce::String (periodFrames)))
    {
        error = "cannot start jackd";
        return false;
    }

    // Up to 200 probes 50 ms apart, about 10 s; a client that opens shows the server accepts
    // clients.
    for (int i = 0; i < 200; ++i)
    {
        jack_status_t status {};

        if (auto* probe = jack_client_open ("qvkrt-probe", JackNoStartServer, &status))
        {
            jack_client_close (probe);
            return true;
        }

        if (! jackd.isRunning())
            break;

        juce::Thread::sleep (50);
    }

    // The jackd log goes into the error, and start() reads the same log to decide whether to try
    // another slot.
    jackd.end (SIGTERM, 5000);
    error = "the dummy JACK server did not come up: " + jackd.output();
    return false;
}

void DummyServer::stop()
{
    // Given time to end cleanly: a server killed outright leaves its entry in JACK's table.
    jackd.end (SIGTERM, 30000);
}

bool startProgram (ChildProgram& program, const std::vector<std::string>& extraArgs, const juce::File& folder, juce::String& error)
{
    std::vector<std::string> argv { QV_KRT_FREE_EXECUTABLE, "--no-gui" };
    argv.insert (argv.end(), extraArgs.begin(), extraArgs.end());

    if (! program.start (argv, folder, "qv-krt-free"))
    {
        error = "cannot start " QV_KRT_FREE_EXECUTABLE;
        return false;
    }

    jack_status_t status {};
    // The probe reaches the server named by JACK_DEFAULT_SERVER, the same server the program uses.
    auto* probe = jack_client_open ("qvkrt-port-probe", JackNoStartServer, &status);

    if (probe == nullptr)
    {
        error = "no JACK server";
        return false;
    }

    bool ready = false;

    // Up to 300 checks 50 ms apart, about 15 s, ending early if the program exits.
    for (int i = 0; i < 300 && ! ready && program.isRunning(); ++i)
    {
        ready = jack_port_by_name (probe, "QV-KRT_free:midi_out") != nullptr
             && jack_port_by_name (probe, "QV-KRT_free:midi_in") != nullptr;

        if (! ready)
            juce::Thread::sleep (50);
    }

    jack_client_close (probe);

    if (! ready)
        error = "the program's ports did not appear: " + program.output();

    return ready;
}

//==============================================================================
TransportRecorder::~TransportRecorder()
{
    close();
}

bool TransportRecorder::open (const MasterSettings& s, juce::String& error, bool connectToProgram)
{
    settings = s;
    // The buffers are sized before activation so the process thread never allocates; once they are
    // full, further periods and events are dropped.
    cycles.resize (200000);
    events.resize (200000);
    jack_status_t status {};
    client = jack_client_open ("qvkrt-test", JackNoStartServer, &status);

    if (client == nullptr)
    {
        error = "the test client cannot reach the JACK server";
        return false;
    }

    input = jack_port_register (client, "midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    jack_set_process_callback (client, processCallback, this);
    // A lambda without captures converts to JACK's plain function-pointer callback.
    jack_set_xrun_callback (client, [] (void* arg)
                            {
                                static_cast<TransportRecorder*> (arg)->xruns.fetch_add (1);
                                return 0;
                            }, this);

    // A conditional of 0 takes the timebase unconditionally, even if another client holds it.
    if (settings.master && jack_set_timebase_callback (client, 0, timebaseCallback, this) != 0)
    {
        error = "the test client cannot become timebase master";
        return false;
    }

    if (input == nullptr || jack_activate (client) != 0)
    {
        error = "the test client cannot activate";
        return false;
    }

    // The program's midi_out must already exist, so startProgram has to run before this.
    if (connectToProgram && jack_connect (client, "QV-KRT_free:midi_out", jack_port_name (input)) != 0)
    {
        error = "cannot connect the program's MIDI output to the test client";
        return false;
    }

    return true;
}

void TransportRecorder::close()
{
    if (client == nullptr)
        return;

    if (settings.master)
        jack_release_timebase (client);

    jack_deactivate (client);
    jack_client_close (client);
    client = nullptr;
}

int TransportRecorder::processCallback (jack_nframes_t n, void* arg)
{
    return static_cast<TransportRecorder*> (arg)->process (n);
}

int TransportRecorder::process (jack_nframes_t n)
{
    jack_position_t pos;
    const auto state = jack_transport_query (client, &pos);
    // The frame time of this period's first frame; the cycles and events are stamped with it.
    const auto start = jack_last_frame_time (client);

    // Only the process thread writes the count, so a relaxed load is enough; the release store
    // publishes the filled cycle to collect's acquire load.
    const auto cycleIndex = numCycles.load (std::memory_order_relaxed);

    if (auto c = cycleIndex; c < cycles.size())
    {
        auto& cycle = cycles[c];
        cycle.start = start;
        cycle.frames = n;
        cycle.rolling = state == JackTransportRolling;
        cycle.starting = state == JackTransportStarting;
        cycle.transportFrame = pos.frame;
        cycle.bbt = (pos.valid & JackPositionBBT) != 0;
        cycle.bar = pos.bar;
        cycle.beat = pos.beat;
        cycle.tick = (pos.valid & JackTickDouble) != 0 ? pos.tick_double : (double) pos.tick;
        cycle.ticksPerBeat = pos.ticks_per_beat;
        cycle.bpm = pos.beats_per_minute;
        cycle.beatsPerBar = pos.beats_per_bar;
        cycle.beatType = pos.beat_type;
        numCycles.store (c + 1, std::memory_order_release);
    }

    void* buffer = jack_port_get_buffer (input, n);
    const auto count = jack_midi_get_event_count (buffer);

    for (jack_nframes_t i = 0; i < count; ++i)
    {
        jack_midi_event_t e;
        const auto k = numEvents.load (std::memory_order_relaxed);

        // A full buffer drops the rest of this period's events and every later event.
        if (k >= events.size() || jack_midi_event_get (&e, buffer, i) != 0)
            break;

        auto& event = events[k];
        event.frame = start + e.time;
        // -1 marks a period that did not fit in the cycle buffer.
        event.cycle = cycleIndex < cycles.size() ? (long) cycleIndex : -1;
        // Only the first three bytes are kept, so a system-exclusive message is cut off.
        event.size = (int) juce::jmin ((size_t) 3, e.size);
        std::memcpy (event.bytes, e.buffer, (size_t) event.size);
        numEvents.store (k + 1, std::memory_order_release);
    }

    // The plan: loops and jumps at transport frames, then the stop.
    if (armed.load (std::memory_order_acquire) && state == JackTransportRolling)
    {
        const auto end = pos.frame + n;
        rolled += n;

        // rolled counts the frames of rolling periods since arming, this one included: with
        // rollFrames 24000 and 256-frame periods, the stop is asked for in the 94th rolling
        // period.
        if (plan.rollFrames > 0 && rolled >= plan.rollFrames)
        {
            jack_transport_stop (client);
            armed.store (false);
            stopped.store (true);
        }
        else if (plan.loopEnd > plan.loopStart && pos.frame < plan.loopEnd && end >= plan.loopEnd)
        {
            jack_transport_locate (client, plan.loopStart);
        }
        else
        {
            // At most one jump fires per period, and each jump fires only once; the stop takes
            // precedence over the loop, and the loop over the jumps.
            for (size_t j = 0; j < plan.jumps.size(); ++j)
            {
                if (! jumpDone[j] && pos.frame < plan.jumps[j].first && end >= plan.jumps[j].first)
                {
                    jumpDone[j] = true;
                    jack_transport_locate (client, plan.jumps[j].second);
                    break;
                }
            }
        }
    }

    return 0;
}

TransportRecorder::Take TransportRecorder::collect (size_t fromCycle, size_t fromEvent) const
{
    Take take;
    // Snapshotting the counts means only entries that are complete are copied.
    const auto c = numCycles.load (std::memory_order_acquire), e = numEvents.load (std::memory_order_acquire);
    take.cycles.assign (cycles.begin() + (long) fromCycle, cycles.begin() + (long) c);
    take.events.assign (events.begin() + (long) fromEvent, events.begin() + (long) e);

    // Cycle indices are shifted to index the take's own cycles; -1 stays -1.
    for (auto& event : take.events)
        event.cycle = event.cycle >= 0 ? event.cycle - (long) fromCycle : -1;
    return take;
}

TransportRecorder::Take TransportRecorder::record (int milliseconds)
{
    // The counts are taken before the sleep, so the take holds only what arrived during it.
    const auto c = numCycles.load(), e = numEvents.load();
    juce::Thread::sleep (milliseconds);
    return collect (c, e);
}

bool TransportRecorder::play (const Plan& p, int afterStopPeriods, Take& take, juce::String& error)
{
    const auto period = (int) jack_get_buffer_size (client);
    // The period length in ms is rounded up and is at least 1: 256 frames at 48000 Hz give 5.33,
    // so 6 ms.
    const int periodMs = juce::jmax (1, (int) std::ceil (period * 1000.0 / sampleRate));

    // Each step waits about four periods (44 ms at 6 ms a period), so the program sees a stopped
    // transport at the start frame before it rolls.
    jack_transport_stop (client);
    juce::Thread::sleep (4 * periodMs + 20);
    jack_transport_locate (client, p.startFrame);
    juce::Thread::sleep (4 * periodMs + 20);

    // The plan is written while armed is false, so the process thread does not read it.
    plan = p;
    jumpDone.assign (plan.jumps.size(), false);
    rolled = 0;
    stopped.store (false);
    // The counts are taken after the locate, so the take starts with this run's periods.
    const auto fromCycle = numCycles.load(), fromEvent = numEvents.load();
    const auto xrunsBefore = xruns.load();
    armed.store (true, std::memory_order_release);
    jack_transport_start (client);

    const double seconds = (double) p.rollFrames / sampleRate;
    // The deadline is three times the planned roll plus 10 s: 24000 frames (0.5 s) give 11500 ms.
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) (seconds * 1000.0 * 3.0 + 10000.0);

    // stopped is set only when rollFrames is reached, so a plan with rollFrames 0 always ends in
    // the time-out.
    while (! stopped.load())
    {
        if (juce::Time::getMillisecondCounter() > until)
        {
            armed.store (false);
            jack_transport_stop (client);
            error = "the transport did not roll as planned";
            return false;
        }

        juce::Thread::sleep (5);
    }

    // Two periods more than asked for also catch events the program sends just after the stop.
    juce::Thread::sleep ((afterStopPeriods + 2) * periodMs + 20);
    take = collect (fromCycle, fromEvent);
    take.xruns = xruns.load() - xrunsBefore;
    return true;
}

//==============================================================================
Played analyse (const TransportRecorder::Take& take, double beatsPerFrame)
{
    Played played;
    size_t first = 0;

    // Leading periods that are not rolling are skipped; if no period rolls, the result has any
    // false and nothing else.
    while (first < take.cycles.size() && ! take.cycles[first].rolling)
        ++first;

    if (first == take.cycles.size())
        return played;

    played.any = true;
    played.firstRolling = take.cycles[first].start;

    // Run samples, as a plug-in host counts them: the frames of the rolling
    // periods one after the other. A relocation while rolling makes JACK
    // wait a period or more in its starting state; those periods do not
    // count (the program holds still in them), and the periods from the stop
    // on follow the last rolling one.
    struct Placed { const Cycle* cycle; juce::int64 runStart; };
    std::vector<Placed> placed;
    const Cycle* previous = nullptr;
    size_t i = first;

    for (; i < take.cycles.size(); ++i)
    {
        const auto& c = take.cycles[i];

        // Starting periods are not placed, so events that arrive in them are left out.
        if (c.starting)
            continue;

        // The first stopped period ends the run.
        if (! c.rolling)
            break;

        const double b = c.beats();
        // A period continues the stretch when its position equals the previous period's start plus
        // that period's length: 256 frames at 1/24000 beat per frame add 0.010667 beats.
        const bool continues = previous != nullptr
                               && std::abs (b - (previous->beats() + previous->frames * beatsPerFrame)) < 1.0e-6;

        if (! continues)
        {
            // The relocation is recorded as the beat the previous period ended at and the beat
            // this one starts at, and a new stretch opens at the current run sample.
            if (previous != nullptr)
                played.relocations.emplace_back (previous->beats() + previous->frames * beatsPerFrame, b);

            played.stretches.push_back ({ played.rollingFrames, played.rollingFrames, b, b });
        }

        placed.push_back ({ &c, played.rollingFrames });
        played.rollingFrames += c.frames;
        played.stretches.back().toFrame = played.rollingFrames;
        played.stretches.back().toBeat = b + c.frames * beatsPerFrame;
        previous = &c;
    }

    // The stopped periods after the run.
    if (i < take.cycles.size())
    {
        const auto stopStart = take.cycles[i].start;

        for (; i < take.cycles.size(); ++i)
            placed.push_back ({ &take.cycles[i], played.rollingFrames + (juce::int64) (juce::int32) (take.cycles[i].start - stopStart) });
    }

    for (const auto& e : take.events)
    {
        if (e.size < 1)
            continue;

        for (const auto& p : placed)
        {
            // With unsigned subtraction, an event before the period's start wraps to a large
            // value, so one comparison checks both ends; an event that falls in no placed period
            // is dropped.
            if (e.frame - p.cycle->start < p.cycle->frames)
            {
                PlayedEvent event;
                event.frame = p.runStart + (juce::int64) (e.frame - p.cycle->start);
                // The period's bar, beat and tick position plus the offset within the period at
                // beatsPerFrame.
                event.beats = p.cycle->beats() + (double) (e.frame - p.cycle->start) * beatsPerFrame;
                event.status = e.bytes[0];
                event.data1 = e.size > 1 ? e.bytes[1] : 0;
                event.data2 = e.size > 2 ? e.bytes[2] : 0;
                played.events.push_back (event);
                break;
            }
        }
    }

    return played;
}
}
