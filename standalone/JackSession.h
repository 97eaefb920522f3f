#pragma once

#include "ProgramOptions.h"
#include "JackTransport.h"
#include "MidiPortWriter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>
#include <memory>
#include <vector>

class DararAudioProcessor;

/** The processor as a JACK client: a MIDI input and a MIDI output port, no
    audio ports. JACK's process callback runs the processor once per period
    with the transport as its play head; it never locks, waits or allocates:
    every buffer is sized for JACK's largest period before the client is
    activated. */
class JackSession
{
public:
    explicit JackSession (DararAudioProcessor&);
    ~JackSession();

    /** Opens the client, registers the ports, prepares the processor and
        (unless told otherwise) activates; false with a message when JACK
        cannot be reached. */
    bool open (const ProgramOptions&, juce::String& error, bool activateNow = true);

    /** Starts the process callback (after open (..., false)). */
    bool activate (juce::String& error);

    /** The name the server gave the client: the one asked for, or another
        (e.g. with "-01") when a client of that name already runs. */
    juce::String getClientName() const                   { return client != nullptr ? juce::String (jack_get_client_name (client)) : juce::String(); }

    /** Connects our ports to every port matching the patterns; returns a
        message for each pattern that matched nothing. */
    juce::StringArray connect (const juce::StringArray& inPatterns, const juce::StringArray& outPatterns);

    /** Ends the session: the processor sees the transport stop (its sounding
        note ends), all-notes-off goes out on every channel, then the client
        is closed. Message thread. */
    void close();

    // The transport, from any thread but the process thread.
    void startTransport();
    void stopTransport();
    void setTempo (double bpm) noexcept                  { ownTempo.store (juce::jlimit (1.0, 999.0, bpm), std::memory_order_relaxed); }
    double getOwnTempo() const noexcept                  { return ownTempo.load (std::memory_order_relaxed); }
    bool isLeading() const noexcept                      { return leading; }

    /** What the window shows, published by the process callback. */
    struct Display
    {
        bool rolling = false, masterValid = false;
        double quarterBpm = 120.0, beats = 0.0;
        int beatsPerBar = 4, beatType = 4;
    };

    Display getDisplay() const noexcept;

    /** The watchdog, from the message thread's timer: when JACK has run no
        period for stallMs, asks (on a thread of its own) whether the server
        can still be reached; a server that cannot, or does not answer
        within probeTimeoutMs, has gone away without telling its clients (as
        PipeWire's may). */
    void watch (juce::uint32 nowMs);
    static constexpr juce::uint32 stallMs = 4000, probeTimeoutMs = 3000;

    /** Set (from JACK's thread, or by the watchdog) when the server went
        away; the reason is readable once this is true. */
    bool serverHasGone() const noexcept                  { return serverGone.load (std::memory_order_acquire); }
    juce::String getShutdownReason() const;

    juce::uint32 getXrunCount() const noexcept           { return xruns.load (std::memory_order_relaxed); }
    /** MIDI messages that did not fit into the output port in their period
        (dropped, or note-offs sent a period later). */
    juce::uint32 getFailedMidiWrites() const noexcept    { return writer.getFailedWrites(); }
    jack_client_t* getClient() const noexcept            { return client; }

private:
    static int processCallback (jack_nframes_t, void*);
    static void timebaseCallback (jack_transport_state_t, jack_nframes_t, jack_position_t*, int, void*);
    static void shutdownCallback (jack_status_t, const char*, void*);
    static int xrunCallback (void*);

    int process (jack_nframes_t) noexcept;
    void fillTimebase (jack_position_t&) noexcept;

    DararAudioProcessor& processor;
    jack_client_t* client = nullptr;
    juce::String serverName;
    jack_port_t* midiIn = nullptr;
    jack_port_t* midiOut = nullptr;
    bool leading = false;
    bool active = false;

    static constexpr int maxFrames = 8192;     // JACK's largest period

    JackPlayHead playHead;
    BeatClock leadClock;
    bool wasRolling = false;                   // the last period the processor ran was rolling
    MidiPortWriter writer;
    juce::MidiBuffer midi;
    juce::MidiBuffer held;                     // what came in while the transport was held
    size_t midiCapacity = 0;
    std::vector<float> silence;                // the processor's (silent) audio output
    float* channels[2] {};
    double sampleRate = 48000.0;

    std::atomic<double> ownTempo { 120.0 };
    int beatsPerBar = 4, beatType = 4;

    std::atomic<bool> ending { false };        // the process callback sends notes off
    std::atomic<int> endingPeriods { 0 };      // periods run since ending was set
    std::atomic<bool> serverGone { false };
    std::atomic<juce::uint32> periods { 0 };   // process callbacks run, for the watchdog

    // The watchdog's state (message thread).
    struct Probe;
    std::shared_ptr<Probe> probe;
    juce::uint32 periodsSeen = 0, periodSeenAt = 0;
    bool unreachable = false;                  // gone without a word: the client cannot even be closed
    std::atomic<juce::uint32> xruns { 0 };
    char shutdownText[256] {};

    // Published for the window: single words, written whole.
    std::atomic<bool> showRolling { false }, showMaster { false };
    std::atomic<double> showBpm { 120.0 }, showBeats { 0.0 };
    std::atomic<int> showBeatsPerBar { 4 }, showBeatType { 4 };
};
