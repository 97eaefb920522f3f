#pragma once

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/transport.h>

#include <juce_core/juce_core.h>

#include <atomic>
#include <string>
#include <sys/types.h>
#include <vector>

/** A dummy JACK server, the program under test and a test client that
    drives and records the JACK transport, for the JACK program's tests. */
namespace qvjack
{
    constexpr double sampleRate = 48000.0;

    /** A child process with its output in files; ended by a signal. */
    class ChildProgram
    {
    public:
        ChildProgram() = default;
        ~ChildProgram();

        bool start (const std::vector<std::string>& argv, const juce::File& outputFolder, const juce::String& name);
        bool isRunning();
        /** Sends the signal and waits (at most timeoutMs); returns the exit
            code, -1 if it did not end and had to be killed, 128+N for signal N. */
        int end (int signal, int timeoutMs = 10000);
        /** Waits for the process to end by itself; -1 on timeout. */
        int wait (int timeoutMs);
        /** Sends a signal and returns at once. */
        void signal (int sig);
        /** Waits until the output holds the text; false when the process ended or the time ran out. */
        bool waitForOutput (const juce::String& text, int timeoutMs);
        juce::String output() const;     // stdout and stderr

    private:
        pid_t pid = -1;
        int exitCode = -1;
        juce::File outFile;
    };

    /** jackd -d dummy with a name of its own (JACK_DEFAULT_SERVER is set for
        every client of this process and its children). */
    class DummyServer
    {
    public:
        ~DummyServer();
        bool start (int periodFrames, const juce::File& folder, juce::String& error);
        void stop();
        int getPeriod() const noexcept { return period; }
        /** Sends a signal to jackd (SIGSTOP: the server stops running its clients). */
        void signal (int sig)          { jackd.signal (sig); }

    private:
        bool startServer (const juce::String& name, int periodFrames, const juce::File& folder, juce::String& error);

        ChildProgram jackd;
        int period = 0;
    };

    /** Runs the built program (QV_KRT_FREE_EXECUTABLE) and waits for its ports. */
    bool startProgram (ChildProgram&, const std::vector<std::string>& extraArgs, const juce::File& folder,
                       juce::String& error);

    //==============================================================================
    struct Cycle
    {
        jack_nframes_t start = 0;       // frame time of the period's first frame
        jack_nframes_t frames = 0;
        bool rolling = false;
        bool starting = false;          // JACK waits for its clients after a start or relocation
        jack_nframes_t transportFrame = 0;
        bool bbt = false;
        int bar = 0, beat = 0;
        double tick = 0.0, ticksPerBeat = 0.0, bpm = 0.0;
        float beatsPerBar = 0.0f, beatType = 0.0f;

        /** The musical position at the period's start, in beats of the meter. */
        double beats() const noexcept
        {
            return ((double) bar - 1.0) * beatsPerBar + ((double) beat - 1.0) + tick / ticksPerBeat;
        }
    };

    struct Event
    {
        jack_nframes_t frame = 0;       // frame time
        juce::uint8 bytes[3] {};
        int size = 0;
        long cycle = -1;                // the period it came in, in its take's cycles
    };

    /** The test client: records the transport of every period and the MIDI
        it receives from the program, at frame times; as timebase master it
        gives bar, beat and tick from the frame at its tempo (4/4), and it
        can loop, jump and stop the transport at frames. */
    class TransportRecorder
    {
    public:
        ~TransportRecorder();

        /** Faults of real masters, imitated. */
        enum class Fault
        {
            none,
            wholeTicksCounted,  // counts whole ticks a period from each start or relocation, falling behind
            lateAndLossy,       // the position of the period before, a tick or two off
            staleStart          // after every start: 41 ticks ahead, then 61 ticks for three periods
        };

        struct MasterSettings
        {
            bool master = false;
            double bpm = 120.0;
            bool doubleTicks = true;    // false: whole ticks only, as some masters give
            Fault fault = Fault::none;
            /** From this transport frame on (0: never) the tempo is bpmAfter;
                remapTempo: the position is then recomputed from frame 0 at
                the new tempo, as a master changing its first tempo does. */
            jack_nframes_t tempoChangeFrame = 0;
            double bpmAfter = 120.0;
            bool remapTempo = false;

            /** The true position of a transport frame, in beats. */
            double beatAt (jack_nframes_t frame) const noexcept;
            double bpmAt (jack_nframes_t frame) const noexcept;
        };

        /** Opens the client "qvkrt-test" with its input "midi_in", connected
            from the program's output unless told otherwise. */
        bool open (const MasterSettings&, juce::String& error, bool connectToProgram = true);
        void close();

        struct Plan
        {
            Plan() = default;
            Plan (jack_nframes_t start, jack_nframes_t roll, jack_nframes_t fromLoop = 0, jack_nframes_t toLoop = 0,
                  std::vector<std::pair<jack_nframes_t, jack_nframes_t>> jumpList = {})
                : startFrame (start), rollFrames (roll), loopStart (fromLoop), loopEnd (toLoop), jumps (std::move (jumpList)) {}

            jack_nframes_t startFrame = 0;
            jack_nframes_t rollFrames = 0;      // stop after rolling this long
            jack_nframes_t loopStart = 0, loopEnd = 0;   // loopEnd 0: no loop
            std::vector<std::pair<jack_nframes_t, jack_nframes_t>> jumps;   // at, to: each once
        };

        struct Take
        {
            std::vector<Cycle> cycles;
            std::vector<Event> events;
            int xruns = 0;              // JACK's xruns while it played
        };

        /** Locates to the start, rolls the transport as planned, stops, waits
            for `afterStopPeriods` more periods; returns what was recorded from
            the start on. False on a time-out. */
        bool play (const Plan&, int afterStopPeriods, Take&, juce::String& error);

        /** Records for a while without touching the transport. */
        Take record (int milliseconds);

        jack_client_t* getClient() const noexcept { return client; }

    private:
        static int processCallback (jack_nframes_t, void*);
        static void timebaseCallback (jack_transport_state_t, jack_nframes_t, jack_position_t*, int, void*);
        void fillPosition (jack_transport_state_t, jack_nframes_t, jack_position_t&, bool newPosition);
        int process (jack_nframes_t);
        Take collect (size_t fromCycle, size_t fromEvent) const;

        jack_client_t* client = nullptr;
        jack_port_t* input = nullptr;
        MasterSettings settings;

        std::vector<Cycle> cycles;
        std::vector<Event> events;
        std::atomic<size_t> numCycles { 0 }, numEvents { 0 };

        // The plan, set while the process thread does not read it (armed false).
        Plan plan;
        std::vector<bool> jumpDone;
        std::atomic<bool> armed { false };
        std::atomic<bool> stopped { false };
        std::atomic<int> xruns { 0 };
        jack_nframes_t rolled = 0;

        // The imitated faults' memory (timebase callback, process thread).
        jack_transport_state_t lastMasterState = JackTransportStopped;
        int periodsSinceStart = 0;
        double countedTicks = 0.0, previousBeat = 0.0, staleBase = 0.0;
        juce::uint32 lossySeed = 1;
    };

    //==============================================================================
    /** A note or other message at a frame, relative to a reference frame,
        with the position the transport gave it. */
    struct PlayedEvent
    {
        juce::int64 frame = 0;          // run sample: from the first rolling period, rolling periods only
        double beats = 0.0;             // the transport's position (beats of the meter)
        int status = 0, data1 = 0, data2 = 0;

        bool isNoteOn() const noexcept  { return (status & 0xf0) == 0x90 && data2 > 0; }
        bool isNoteOff() const noexcept { return (status & 0xf0) == 0x80 || ((status & 0xf0) == 0x90 && data2 == 0); }
    };

    /** A stretch of rolling periods without a relocation. */
    struct Stretch
    {
        juce::int64 fromFrame = 0, toFrame = 0;     // relative, as PlayedEvent
        double fromBeat = 0.0, toBeat = 0.0;
    };

    struct Played
    {
        bool any = false;
        jack_nframes_t firstRolling = 0;            // frame time of the first rolling period
        juce::int64 rollingFrames = 0;
        std::vector<PlayedEvent> events;            // from the first rolling period on
        std::vector<Stretch> stretches;
        /** Relocations as (beat reached, beat gone to), in order. */
        std::vector<std::pair<double, double>> relocations;
    };

    /** Puts the take on the transport's timeline; positions from bar, beat
        and tick at beatsPerFrame. */
    Played analyse (const TransportRecorder::Take&, double beatsPerFrame);
}
