/*
 * Turns JACK frame positions into beat counts, and beat counts into JACK's bar, beat and tick
 * fields. BeatClock counts beats at a tempo that may change, rebasing at the last frame it saw.
 * fillBarBeatTick writes those fields when this client is the timebase master.
 * JackPlayHead::update either takes a valid master's bar, beat and tick through the follower or
 * uses its own clock, then fills JUCE's position in quarter notes.
 */
#include "JackTransport.h"

#include <cmath>

double BeatClock::beatAt (jack_nframes_t frame, double bpm) noexcept
{
    const auto beatsPerFrame = [this] (double tempo) { return tempo / (60.0 * sampleRate); };

    // On the first call no tempo is anchored yet, so the given tempo is taken as is and nothing is
    // rebased.
    if (anchorBpm <= 0.0)
        anchorBpm = bpm;

    if (bpm != anchorBpm)
    {
        // Go on from where the old tempo got to at the last frame seen.
        anchorBeat += ((double) lastFrame - (double) anchorFrame) * beatsPerFrame (anchorBpm);
        anchorFrame = lastFrame;
        anchorBpm = bpm;
    }

    if (frame == 0)
    {
        // The start of the timeline is always the first beat.
        anchorFrame = 0;
        anchorBeat = 0.0;
    }

    lastFrame = frame;
    return anchorBeat + ((double) frame - (double) anchorFrame) * beatsPerFrame (bpm);
}

void fillBarBeatTick (jack_position_t& pos, double beatCount, double bpm, int perBar, int type) noexcept
{
    constexpr double ticksPerBeat = 1920.0;
    // A frame before the anchor can give a negative count; it is clamped, so it reads as bar 1,
    // beat 1.
    const double b = juce::jmax (0.0, beatCount);
    const double wholeBeats = std::floor (b);
    // In 4/4, 9.5 beats gives 2 whole bars: bar 3, beat 2, tick 960, and the bar starts at tick
    // 15360.
    const auto bars = (juce::int64) std::floor (wholeBeats / perBar);

    pos.valid = (jack_position_bits_t) (JackPositionBBT | JackTickDouble);
    pos.bar = (int32_t) (bars + 1);
    pos.beat = (int32_t) (wholeBeats - (double) bars * perBar) + 1;
    pos.tick_double = (b - wholeBeats) * ticksPerBeat;
    pos.tick = juce::jlimit (0, 1919, (int) pos.tick_double);
    pos.bar_start_tick = (double) bars * perBar * ticksPerBeat;
    pos.beats_per_bar = (float) perBar;
    pos.beat_type = (float) type;
    pos.ticks_per_beat = ticksPerBeat;
    pos.beats_per_minute = bpm;
}

void JackPlayHead::setSampleRate (double rate) noexcept
{
    sampleRate = rate > 0.0 ? rate : 48000.0;
    ownClock.setSampleRate (sampleRate);
    follower.setSampleRate (sampleRate);
}

void JackPlayHead::update (jack_transport_state_t state, const jack_position_t& pos, jack_nframes_t numFrames, const Own& own,
                           bool useOwnClock, jack_nframes_t frameTime) noexcept
{
    rolling = state == JackTransportRolling;
    // The master's fields are ignored when this client leads, because what comes back is its own
    // timebase.
    masterValid = ! useOwnClock && (pos.valid & JackPositionBBT) != 0
                  && std::isfinite (pos.beats_per_minute)
                  && ((pos.valid & JackTickDouble) == 0 || std::isfinite (pos.tick_double))
                  && pos.beats_per_minute > 0.0 && pos.beat_type > 0.0f && pos.beats_per_bar > 0.0f
                  && pos.ticks_per_beat > 0.0 && pos.bar >= 1 && pos.beat >= 1;

    double toQuarters = 1.0;

    if (masterValid)
    {
        const bool exactTick = (pos.valid & JackTickDouble) != 0;
        const double tick = exactTick ? pos.tick_double : (double) pos.tick;
        // In 4/4, bar 3, beat 2 and tick 960 of 1920 give 8 + 1 + 0.5 = 9.5 beats.
        double masterBeat = ((double) pos.bar - 1.0) * (double) pos.beats_per_bar + ((double) pos.beat - 1.0) + tick / pos.ticks_per_beat;

        // Bar, beat and tick may describe a moment a few frames before the period.
        if ((pos.valid & JackBBTFrameOffset) != 0)
            masterBeat += (double) pos.bbt_offset * pos.beats_per_minute / (60.0 * sampleRate);

        beatsPerBar = juce::jmax (1, (int) std::lround (pos.beats_per_bar));
        beatType = juce::jmax (1, (int) std::lround (pos.beat_type));
        // Turns beats of the beat type into quarter notes: in 6/8 a beat is half a quarter, so 120
        // eighth-note bpm becomes 60 quarter bpm.
        toQuarters = 4.0 / (double) beatType;
        quarterBpm = pos.beats_per_minute * toQuarters;
        beats = follower.follow (rolling, pos.frame, numFrames, masterBeat, pos.beats_per_minute, frameTime);
    }
    else
    {
        beatsPerBar = own.beatsPerBar;
        beatType = own.beatType;
        toQuarters = 4.0 / (double) own.beatType;
        quarterBpm = own.bpm * toQuarters;
        beats = ownClock.beatAt (pos.frame, own.bpm);
        follower.follow (false, pos.frame, numFrames, beats, own.bpm, frameTime);   // a master that comes later starts afresh
    }

    const double quarterPosition = beats * toQuarters;
    // The small epsilon keeps a count that lands just under a bar line through rounding in the new
    // bar.
    const double barStart = std::floor (beats / beatsPerBar + 1.0e-9) * beatsPerBar * toQuarters;

    info = PositionInfo();
    // A forced stop shows the processor a stopped transport even while JACK is still rolling.
    info.setIsPlaying (rolling && ! forcedStop);
    info.setBpm (quarterBpm);
    info.setTimeInSamples ((juce::int64) pos.frame);
    info.setTimeInSeconds ((double) pos.frame / sampleRate);
    info.setPpqPosition (quarterPosition);
    info.setPpqPositionOfLastBarStart (barStart);
    info.setTimeSignature (TimeSignature { beatsPerBar, beatType });
    info.setBarCount ((juce::int64) std::floor (beats / beatsPerBar + 1.0e-9));
}
