#include "TransportDecisions.h"

#include "engine/SequencerEngine.h"
#include "MidiAllNoteOffGenerator.h"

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
