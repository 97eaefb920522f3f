#include "TransportDecisions.h"

#include "engine/PlayModes.h"
#include "engine/SequencerEngine.h"
#include "MidiAllNoteOffGenerator.h"

TransportDecisions::Block TransportDecisions::nextBlock (const TransportTracker::Block& host, int numSamples,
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

void TransportDecisions::decideStart (Block& b, double p) noexcept
{
    // Where the sequence starts. On a beat (to within half a sample): there,
    // as it always has. Before the song's start: on beat 0. Anywhere within
    // a beat: at once, with the chain waiting for the host's next beat, so
    // that its first step comes exactly where every later one comes, just
    // after that beat. Either way the same sample for any block layout.
    const double halfSample = 0.5 * b.beatsPerSample;
    const double fraction = p - std::floor (p);
    startBeatKnown = true;

    if (p < -halfSample)
        startBeat = 0.0;
    else if (fraction < halfSample)
        startBeat = p;
    else if (fraction > 1.0 - halfSample)
        startBeat = std::ceil (p);
    else
    {
        startBeat = p;
        b.startWithinBeat = true;
    }
}

TransportDecisions::Gate TransportDecisions::decideGate (int triggerMode) noexcept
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

bool TransportDecisions::bypassBlock() noexcept
{
    if (bypassed)
        return false;

    bypassed = true;
    stopped = true;
    synced = false;
    startBeatKnown = false;
    sweepSent = false;
    stopCountdown = stopCountdownBlocks;
    return true;
}

int TransportDecisions::firstSampleAtBeat (double blockStartBeat, double beatsPerSample, double beat, int numSamples) noexcept
{
    // The same expression the engine uses for the host's position at a sample,
    // and the engine's allowance for rounding when it takes a position as a beat.
    auto at = [&] (int pos) { return blockStartBeat + (double) pos * beatsPerSample + SequencerEngine::beatRounding; };

    if (at (0) >= beat)
        return 0;

    if (! (beatsPerSample > 0.0))
        return numSamples;

    const double estimate = std::ceil ((beat - blockStartBeat) / beatsPerSample);

    if (! (estimate < (double) numSamples + 2.0))
        return numSamples;

    int pos = juce::jmax (0, (int) estimate);

    while (pos > 0 && at (pos - 1) >= beat)
        --pos;

    while (pos < numSamples && at (pos) < beat)
        ++pos;

    return juce::jmin (pos, numSamples);
}
