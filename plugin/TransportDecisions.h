#pragma once

#include "TransportTracker.h"

/** The processor's decisions about the host's transport, one audio block at
    a time: where a run starts, what a relocation does, when the stop sweep
    goes out and whether the trigger mode lets the sequence run.

    It only decides. `nextBlock` returns what the block does; the processor
    carries it out on the engine in the order of the fields. Incoming keys
    (keyDown, keyUp) count from the next block on: the trigger gate of a
    block is the one that stood before its MIDI. Audio thread only. */
class TransportDecisions
{
public:
    /** The stopped blocks before the note-off sweep, counting the first. */
    static constexpr int stopCountdownBlocks = 50;

    /** What a relocation of the running transport does. */
    enum class Relocation
    {
        none,
        jump,               // the engine follows the host to relocationBeat
        backToSongStart     // into the count-in: the run starts over at the song's start
    };

    /** What the trigger gate asks of the engine in a block. */
    enum class Gate
    {
        open,               // run
        closing,            // stop running and go back to the start ("Midi 2": the key went up)
        closed,             // stay at the start, not running
        waiting             // not running, staying where it is ("Midi 1" before the first key)
    };

    struct Block
    {
        bool playing = false;

        bool tempoChanged = false;
        float tempo = 120.0f;

        bool hostBeatKnown = false;          // the engine's host position for this block
        double beatAtStart = 0.0;
        double beatsPerSample = 0.0;

        Relocation relocation = Relocation::none;
        double relocationBeat = 0.0;

        /** The run starts within a beat: the chain waits for the host's next beat. */
        bool startWithinBeat = false;

        bool transportStarted = false;       // playing again after a stop or bypass
        bool transportStopped = false;       // the first stopped block: the playback resets

        /** The engine runs and incoming MIDI is read; false once the sweep went out. */
        bool runsEngine = false;
        Gate gate = Gate::open;
        int runFrom = 0;                     // the first sample the sequence may run at
        bool synced = false;                 // the host has reached the run's start beat

        /** The note-off sweep goes out at the start of this block. */
        bool sweep = false;
    };

    void setSampleRate (double rate) noexcept             { sampleRate = rate > 0.0 ? rate : 44100.0; }

    /** The decisions for the coming block of numSamples samples, from the
        host's transport and the trigger mode ("krt_trigmode"). Defined in
        TransportDecisionsPerBlock.h, for the callers to inline. */
    Block nextBlock (const TransportTracker::Block& host, int numSamples, int triggerMode) noexcept;

    /** Incoming keys, any channel: they set the trigger flags for the next block. */
    void keyDown() noexcept                               { triggerLatch = gateHeld = true; }
    void keyUp() noexcept                                 { gateHeld = false; }

    /** A bypassed block; true for the first of a run of them, in which the
        engine ends its note. Leaving bypass starts over as a transport start
        does: the sequence waits for the next beat. */
    bool bypassBlock() noexcept;

    /** The first sample of a block at which the host reaches `beat`, or
        numSamples when it does not within the block. */
    static int firstSampleAtBeat (double blockStartBeat, double beatsPerSample, double beat, int numSamples) noexcept;

private:
    void decideStart (Block&, double beat) noexcept;
    Gate decideGate (int triggerMode) noexcept;

    double sampleRate = 44100.0;     // the rate the host's positions advance at
    float tempo = 120.0f;

    bool synced = false;             // the sequence may run: the host reached the start beat
    bool startBeatKnown = false;
    double startBeat = 0.0;          // the host beat the sequence starts on
    bool stopped = false;            // the transport was stopped (or the plug-in bypassed)
    bool sweepSent = false;
    int stopCountdown = stopCountdownBlocks;
    bool bypassed = false;

    bool triggerLatch = false;       // "Midi 1": a key came since the transport started
    bool gateHeld = false;           // "Midi 2": the last key event was a key down
    bool gateClosed = false;         // "Midi 2": the playback went back to the start at the last close
};
