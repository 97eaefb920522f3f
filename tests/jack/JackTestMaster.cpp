// The test client as timebase master: bar, beat and tick from the frame at
// its tempo, or as the imitated imprecise masters give them.

#include "JackTestSupport.h"

#include <cmath>

namespace qvjack
{
double TransportRecorder::MasterSettings::beatAt (jack_nframes_t frame) const noexcept
{
    // Before the tempo change, or with none, the beat is frame × bpm / (60 × sampleRate): frame
    // 24000 at 120 bpm and 48000 Hz gives 1.0 beat.
    if (tempoChangeFrame == 0 || frame < tempoChangeFrame)
        return (double) frame * bpm / (60.0 * sampleRate);

    // Remapping recomputes from frame 0 at the new tempo, so the position jumps at the change
    // frame instead of carrying on from where it was.
    if (remapTempo)
        return (double) frame * bpmAfter / (60.0 * sampleRate);

    // The beats reached at the change frame at the old tempo, plus the frames since then at the
    // new tempo, so the position stays continuous.
    return (double) tempoChangeFrame * bpm / (60.0 * sampleRate) + (double) (frame - tempoChangeFrame) * bpmAfter / (60.0 * sampleRate);
}

double TransportRecorder::MasterSettings::bpmAt (jack_nframes_t frame) const noexcept
{
    return tempoChangeFrame != 0 && frame >= tempoChangeFrame ? bpmAfter : bpm;
}

void TransportRecorder::timebaseCallback (jack_transport_state_t state, jack_nframes_t n, jack_position_t* pos, int newPosition, void* arg)
{
    static_cast<TransportRecorder*> (arg)->fillPosition (state, n, *pos, newPosition != 0);
}

void TransportRecorder::fillPosition (jack_transport_state_t state, jack_nframes_t n, jack_position_t& pos, bool newPosition)
{
    const auto& s = settings;
    const double bpmNow = s.bpmAt (pos.frame);
    const double exact = s.beatAt (pos.frame);
    double b = exact;
    bool wholeTicks = ! s.doubleTicks;
    // A start is a rolling period after a non-rolling callback, or a relocation while rolling;
    // either one restarts the period count the faults use.
    const bool started = state == JackTransportRolling && (lastMasterState != JackTransportRolling || newPosition);

    if (started || newPosition)
        periodsSinceStart = 0;

    switch (s.fault)
    {
        case Fault::none:
            break;

        case Fault::wholeTicksCounted:
            // Whole ticks counted from the last start or relocation on.
            if (periodsSinceStart == 0)
                countedTicks = std::floor (exact * 1920.0);
            else if (state == JackTransportRolling)
                countedTicks += std::floor ((double) n * 1920.0 * bpmNow / (60.0 * sampleRate));

            b = countedTicks / 1920.0;
            wholeTicks = true;
            break;

        case Fault::lateAndLossy:
        {
            // A linear congruential step; its top three bits (0 to 7) minus 4, halved, give the
            // jitter in half ticks.
            lossySeed = lossySeed * 1664525u + 1013904223u;
            const double jitter = (double) ((int) (lossySeed >> 29) - 4) * 0.5;   // -2 to +1.5 ticks
            // The previous callback's true beat plus the jitter, floored at 0; the true beat is
            // then kept for the next callback.
            b = juce::jmax (0.0, previousBeat + jitter / 1920.0);
            previousBeat = exact;
            break;
        }

        case Fault::staleStart:
            if (periodsSinceStart == 0)
                staleBase = exact;

            // The first rolling period after a start reads 41 ticks past the start's beat and the
            // next three read 61 ticks past it; from the fifth period on the exact beat is given.
            if (state == JackTransportRolling && periodsSinceStart < 4)
                b = staleBase + (periodsSinceStart == 0 ? 41.0 : 61.0) / 1920.0;
            break;
    }

    if (state == JackTransportRolling)
        ++periodsSinceStart;

    lastMasterState = state;

    const double whole = std::floor (b);
    const auto bars = (int) std::floor (whole / 4.0);
    pos.valid = wholeTicks ? JackPositionBBT : (jack_position_bits_t) (JackPositionBBT | JackTickDouble);
    pos.bar = bars + 1;
    pos.beat = (int) (whole - bars * 4.0) + 1;
    pos.ticks_per_beat = 1920.0;
    pos.tick_double = (b - whole) * 1920.0;
    // The small epsilon keeps a tick_double that falls just below a whole tick through rounding
    // from being floored one tick short.
    pos.tick = (int32_t) std::floor (pos.tick_double + 1.0e-9);
    pos.bar_start_tick = bars * 4.0 * 1920.0;
    pos.beats_per_bar = 4.0f;
    pos.beat_type = 4.0f;
    pos.beats_per_minute = bpmNow;
}
}
