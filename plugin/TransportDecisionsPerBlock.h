#pragma once

// The decisions made in every audio block, defined where the processor's
// block (and the tests) can inline them: they run once a block, and called
// across files they cost more than the decisions themselves.

#include "MidiAllNoteOffGenerator.h"
#include "TransportDecisions.h"
#include "engine/PlayModes.h"

inline TransportDecisions::Block TransportDecisions::nextBlock (const TransportTracker::Block& host, int numSamples,
                                                         int triggerMode) noexcept
{
    Block b;
    b.playing = host.isPlaying;
    bypassed = false;

    if (host.isPlaying)
    {
        if (host.hasTempo && (float) host.bpm != tempo && host.bpm > 0.0)
        {
            tempo = (float) host.bpm;
            b.tempoChanged = true;
        }

        b.tempo = tempo;

        if (host.hasBeatPosition)
        {
            // Positions are taken in double precision: a float beat position
            // has lost too much of its fraction after a few thousand beats.
            // The engine re-phases its chainer from the host's position at
            // the sample after each chain step, not at block starts, so that
            // the output is the same for every block size.
            const double p = host.beatPosition;
            const double bpm = host.hasTempo && host.bpm > 0.0 ? host.bpm : (double) tempo;
            b.hostBeatKnown = true;
            b.beatAtStart = p;
            b.beatsPerSample = bpm / (60.0 * sampleRate);

            if (synced && host.relocated)
            {
                b.relocationBeat = p;

                if (p >= 0.0)
                {
                    b.relocation = Relocation::jump;
                }
                else
                {
                    // Back into the count-in: start over at the song's start.
                    b.relocation = Relocation::backToSongStart;
                    synced = false;
                }
            }

            if (! synced)
            {
                if (! startBeatKnown || host.relocated)
                    decideStart (b, p);

                b.runFrom = firstSampleAtBeat (p, b.beatsPerSample, startBeat, numSamples);
                synced = b.runFrom < numSamples;
            }
        }

        if (stopped)
        {
            b.transportStarted = true;
            stopped = false;
            sweepSent = false;
            stopCountdown = stopCountdownBlocks;
        }
    }
    else if (! stopped)
    {
        b.transportStopped = true;
        stopped = true;
        synced = false;
        startBeatKnown = false;
        triggerLatch = false;
        gateHeld = false;
    }

    b.synced = synced;
    b.runsEngine = ! sweepSent;

    if (b.runsEngine)
        b.gate = decideGate (triggerMode);

    if (! host.isPlaying && ! sweepSent && --stopCountdown <= 0)
    {
        b.sweep = numSamples >= MidiAllNoteOffGenerator::sweepLength;
        sweepSent = true;
    }

    return b;
}

inline TransportDecisions::Gate TransportDecisions::decideGate (int triggerMode) noexcept
{
    // The trigger flags as they stood before this block's MIDI.
    const bool midi2Closed = triggerMode == TriggerMode::midi2 && ! gateHeld;
    const bool wasClosed = gateClosed;
    gateClosed = midi2Closed;

    switch (triggerMode)
    {
        case TriggerMode::midi1: return triggerLatch ? Gate::open : Gate::waiting;
        case TriggerMode::midi2: return gateHeld ? Gate::open : (wasClosed ? Gate::closed : Gate::closing);
        default:                 return Gate::open;
    }
}
