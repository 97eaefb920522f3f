/*
 * Turns each audio block's play-head information into a Block holding play state, tempo, beat
 * position and a relocation flag. The previous block's result (last), sample time and size are
 * kept so that gaps can be filled: a missing beat position is derived from the sample time and
 * tempo, or carried on from the last block. A position that differs from the extrapolated one by
 * more than the tolerance is flagged as relocated. Call update or updateWithoutPlayHead once per
 * block in order; reset forgets the history.
 */
#include "TransportTracker.h"

void TransportTracker::reset() noexcept
{
    known = false;
    last = {};
    lastHasTime = false;
    lastTime = 0;
    lastNumSamples = 0;
    lastBeatDerived = false;
}

double TransportTracker::beatsFromSamples (juce::int64 samples, double bpm) const noexcept
{
    // Example: 44100 samples at 120 bpm and a rate of 44100 give 2 beats.
    return (double) samples * bpm / (60.0 * sampleRate);
}

TransportTracker::Block TransportTracker::carryOn() const noexcept
{
    Block b = last;
    b.relocated = false;

    // Extrapolates the last position by the last block's length, only while playing and at the
    // last tempo.
    if (b.isPlaying && b.hasBeatPosition)
        b.beatPosition += beatsFromSamples (lastNumSamples, b.bpm);

    return b;
}

// Only the tempo survives; known becomes false, so the next update flags no relocation.
TransportTracker::Block TransportTracker::updateWithoutPlayHead (int numSamples) noexcept
{
    Block b;
    b.bpm = last.bpm;
    b.hasTempo = last.hasTempo;
    reset();
    last.bpm = b.bpm;
    last.hasTempo = b.hasTempo;
    lastNumSamples = numSamples;
    return b;
}

TransportTracker::Block TransportTracker::update (const juce::Optional<juce::AudioPlayHead::PositionInfo>& info,
                                                  int numSamples) noexcept
{
    Block b;
    // A stopped host is expected to stay at the same sample time.
    const auto expectedTime = lastTime + (last.isPlaying ? lastNumSamples : 0);

    if (! info.hasValue())
    {
        // Before any position has been known, the default Block, not playing, is returned.
        if (! known)
        {
            lastNumSamples = numSamples;
            return b;
        }

        b = carryOn();

        if (lastHasTime)
            lastTime = expectedTime;
    }
    else
    {
        b.isPlaying = info->getIsPlaying();

        if (const auto bpm = info->getBpm(); bpm.hasValue() && *bpm > 0.0)
        {
            b.bpm = *bpm;
            b.hasTempo = true;
        }
        else
        {
            b.bpm = last.bpm;
            b.hasTempo = last.hasTempo;
        }

        const auto time = info->getTimeInSamples();
        bool derived = false;

        if (const auto ppq = info->getPpqPosition())
        {
            b.beatPosition = *ppq;
            b.hasBeatPosition = true;
        }
        else if (time.hasValue() && b.hasTempo)
        {
            // When the host advances by exactly the samples played, the position is carried on at
            // the last block's tempo.
            if (known && last.hasBeatPosition && lastHasTime && *time == expectedTime)
            {
                // The host moved on by exactly the samples played: keep counting
                // beats at the tempo that was in force, so tempo changes never
                // make the position jump.
                b.beatPosition = carryOn().beatPosition;
            }
            else
            {
                b.beatPosition = beatsFromSamples (*time, b.bpm);

                // The bar count and time signature, when given, place the beat
                // inside the right bar even if the tempo has changed earlier on.
                const auto bar = info->getBarCount();
                const auto sig = info->getTimeSignature();

                if (bar.hasValue() && sig.hasValue() && sig->numerator > 0 && sig->denominator > 0)
                {
                    // The bar length is in quarter beats: 4/4 gives 4 and 6/8 gives 3.
                    const double barLength = sig->numerator * 4.0 / sig->denominator;
                    const double barStart = (double) *bar * barLength;

                    // Example: bar 2 in 4/4 starts at beat 8. A derived position of 13 lies
                    // outside 8..12, and fmod (13, 4) = 1 moves it to 9.
                    if (b.beatPosition < barStart || b.beatPosition >= barStart + barLength)
                        b.beatPosition = barStart + std::fmod (b.beatPosition, barLength);
                }
            }

            b.hasBeatPosition = true;
            derived = true;
        }
        else if (known && last.hasBeatPosition && lastBeatDerived)
        {
            b.beatPosition = carryOn().beatPosition;
            b.hasBeatPosition = true;
            derived = true;
        }

        if (time.hasValue())
        {
            lastHasTime = true;
            lastTime = *time;
        }
        else if (lastHasTime)
        {
            lastTime = expectedTime;
        }

        lastBeatDerived = derived;
    }

    // A relocation is judged only between two playing blocks that both have positions, against the
    // extrapolated beat.
    if (known && last.isPlaying && last.hasBeatPosition && b.isPlaying && b.hasBeatPosition)
        b.relocated = std::abs (b.beatPosition - carryOn().beatPosition) > relocationTolerance (last.bpm);

    known = true;
    last = b;
    lastNumSamples = numSamples;
    return b;
}
