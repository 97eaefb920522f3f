#pragma once

#include <jack/types.h>

/** Follows a JACK timebase master's bar, beat and tick as an anchor, not as
    a clock. Process thread only.

    Masters differ in how well their bar, beat and tick keep up with the
    frames: some count whole ticks and fall behind, some report a stale
    position for the first periods after a start (1|1|41 at frame 0, then
    1|1|61 three times), some arrive a period late or a tick or two off.
    Followed period by period, each of these shifts the grid: a hitch every
    beat, a lost first step, doubled notes. So the position runs with the
    frames at the master's tempo from an anchor, and the master's position
    is taken only

    - at a start and at a relocation (the transport's frame is not where
      the last period left it, nor as far on from there as the server's
      frame time went, as after periods the program was not run for: an
      xrun, or PipeWire skipping a late client), where the frames at the tempo in force
      decide when the master's position agrees with them roughly (so a
      stale or late master cannot move a loop's start off its beat), a
      start at frame 0 is the master's bar and beat, and a position within
      a few ticks of a beat is that beat;
    - when the master's position jumps away from ours by more than the
      tolerance while the frames run on, and stays there the next period
      (a relocation without a jump in frames).

    A change of tempo goes on from where the old tempo had got to, and the
    master's position is then measured against ours afresh: a master that
    recomputes its whole map for the new tempo moves no step. A master that
    slowly drifts away (whole ticks) or jitters is checked and left alone. */
class MasterFollower
{
public:
    void setSampleRate (double rate) noexcept          { sampleRate = rate > 0.0 ? rate : 48000.0; }

    /** The position at the start of a period in beats of the master's meter,
        from the master's position (masterBeat, at the period's start) and
        tempo (beats per minute of the meter's beat); frameTime is the
        server's frame time at the period's start. */
    double follow (bool rolling, jack_nframes_t frame, jack_nframes_t numFrames, double masterBeat, double bpm,
                   jack_nframes_t frameTime) noexcept;

    /** How often the master's position was taken: at starts, relocations
        and jumps of the master's own position. */
    int getTakes() const noexcept                      { return takes; }

    /** Within this of a whole beat (in ticks of 1/1920 beat), a position taken from the master is that beat. */
    static constexpr double snapTicks = 4.0;

private:
    double beatsPerFrame (double bpm) const noexcept   { return bpm / (60.0 * sampleRate); }

    /** Where the frames put a frame, from the last anchor at its tempo. */
    double beatFromAnchor (jack_nframes_t frame) const noexcept
    {
        return anchorBeat + ((double) frame - (double) anchorFrame) * beatsPerFrame (anchorBpm);
    }
    double tolerance (jack_nframes_t numFrames, double bpm) const noexcept;
    double take (jack_nframes_t frame, double beat, double bpm) noexcept;

    double sampleRate = 48000.0;

    // The anchor: the position runs on from here at the tempo. Kept while
    // stopped, to place a relocation by the frames.
    bool mapped = false;
    jack_nframes_t anchorFrame = 0;
    double anchorBeat = 0.0, anchorBpm = 0.0;

    bool running = false;                  // rolling, and the last period was followed
    jack_nframes_t expectedFrame = 0;      // where the next period starts when the transport runs on
    jack_nframes_t expectedFrameTime = 0;  // and the server's frame time then
    double lastBeat = 0.0;                 // our position at the last period, and its length
    jack_nframes_t lastFrames = 0;

    double offset = 0.0;                   // the master's position less ours, as it stood since the last take or tempo change
    bool measureOffset = false;            // measure it at the next period (a tempo change)
    double lastDeviation = 0.0;            // the last period's master less ours less offset
    bool jumpSeen = false;                 // the master jumped away last period: taken if it stays
    double jumpDeviation = 0.0;
    int takes = 0;
};
