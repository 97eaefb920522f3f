#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** What the processor needs from the host's transport for one audio block,
    filled in from whatever the host reported.

    Hosts do not all report the full position in every block: some send it
    only when something changes, some give a sample time and tempo but no
    beat position. The tracker carries on from the last report, advanced by
    the samples played since, and derives a missing beat position from the
    sample time and tempo, consistently from block to block. */
class TransportTracker
{
public:
    struct Block
    {
        bool isPlaying = false;
        bool hasTempo = false;
        double bpm = 120.0;
        bool hasBeatPosition = false;
        double beatPosition = 0.0;
        /** The host kept playing but its position is not where the last
            block and the samples since put it: a loop, a locate, a jump. */
        bool relocated = false;
    };

    /** How far a position may stray from where it should be before it
        counts as a jump: a thousandth of a beat, or two samples. */
    double relocationTolerance (double bpm) const noexcept
    {
        return juce::jmax (1.0e-3, 2.0 * bpm / (60.0 * sampleRate));
    }

    void setSampleRate (double rate) noexcept          { sampleRate = rate > 0.0 ? rate : 44100.0; }
    void reset() noexcept;

    /** No play head at all: the transport counts as stopped. */
    Block updateWithoutPlayHead (int numSamples) noexcept;

    /** A block with or without position news from the play head. */
    Block update (const juce::Optional<juce::AudioPlayHead::PositionInfo>& info, int numSamples) noexcept;

private:
    Block carryOn() const noexcept;
    double beatsFromSamples (juce::int64 samples, double bpm) const noexcept;

    double sampleRate = 44100.0;

    // The last block's view of the transport.
    bool known = false;
    Block last;
    bool lastHasTime = false;
    juce::int64 lastTime = 0;
    int lastNumSamples = 0;
    bool lastBeatDerived = false;
};
