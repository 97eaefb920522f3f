#include "MasterFollower.h"

#include <cmath>

namespace
{
    constexpr double ticksPerBeat = 1920.0;

    /** Two periods agree on a jump of the master's position to within this (in beats). */
    constexpr double sameJump = 16.0 / ticksPerBeat;
}

double MasterFollower::tolerance (jack_nframes_t numFrames, double bpm) const noexcept
{
    // A sixteenth of a beat, and a period and a half of lateness on top:
    // more than any imprecise master is off, less than a step.
    return 1.0 / 16.0 + 1.5 * (double) numFrames * beatsPerFrame (bpm);
}

double MasterFollower::take (jack_nframes_t frame, double beat, double bpm) noexcept
{
    const double nearest = std::round (beat);

    if (std::abs (beat - nearest) <= snapTicks / ticksPerBeat)
        beat = nearest;

    mapped = true;
    anchorFrame = frame;
    anchorBeat = beat;
    anchorBpm = bpm;
    offset = 0.0;
    measureOffset = false;
    lastDeviation = 0.0;
    jumpSeen = false;
    ++takes;
    return beat;
}

double MasterFollower::follow (bool rolling, jack_nframes_t frame, jack_nframes_t numFrames, double masterBeat, double bpm,
                               jack_nframes_t frameTime) noexcept
{
    if (! rolling)
    {
        // Nothing plays: the master's position is shown as it is.
        running = false;
        return masterBeat;
    }

    const double tol = tolerance (numFrames, bpm);
    double beat = 0.0;

    // The frames further on than where the last period left them by as much
    // as the server's frame time: the transport ran on through periods this
    // client was not run for (an xrun; PipeWire skips a late client), no
    // relocation. (Unsigned differences: a frame counter that wraps too.)
    const auto ranOn = frame - expectedFrame;
    const bool ranOnThroughMissedPeriods = ranOn != 0 && ranOn < 0x80000000u && ranOn == frameTime - expectedFrameTime;

    if (running && mapped && (frame == expectedFrame || ranOnThroughMissedPeriods))
    {
        if (bpm != anchorBpm)
        {
            // On from where the old tempo got to; the master's position is
            // measured against ours afresh, whatever it did with its map.
            anchorBeat = beatFromAnchor (frame);
            anchorFrame = frame;
            anchorBpm = bpm;
            measureOffset = true;
            jumpSeen = false;
        }

        beat = beatFromAnchor (frame);

        if (measureOffset)
        {
            offset = masterBeat - beat;
            lastDeviation = 0.0;
            measureOffset = false;
        }
        else
        {
            const double deviation = masterBeat - beat - offset;

            if (jumpSeen && std::abs (deviation - jumpDeviation) <= sameJump)
            {
                // The master moved and stays moved: a relocation without a jump in frames.
                beat = take (frame, masterBeat, bpm);
            }
            else
            {
                jumpSeen = std::abs (deviation) > tol && std::abs (deviation - lastDeviation) > tol;
                jumpDeviation = deviation;
                lastDeviation = deviation;
            }
        }
    }
    else
    {
        // A start or a relocation. Where the frames at the tempo in force
        // put it, when the master roughly agrees; so too when the master
        // still reports where the transport would have run on to (it has
        // not caught up with the relocation yet).
        const double byFrames = mapped && anchorBpm == bpm ? beatFromAnchor (frame)
                                                           : (double) frame * beatsPerFrame (bpm);
        const double ranOnTo = lastBeat + (double) lastFrames * beatsPerFrame (bpm);
        double chosen = masterBeat;

        if (std::abs (masterBeat - byFrames) <= tol || (running && std::abs (masterBeat - ranOnTo) <= tol))
            chosen = byFrames;
        else if (frame == 0)
            chosen = std::floor (masterBeat + snapTicks / ticksPerBeat);   // the master's bar and beat

        beat = take (frame, chosen, bpm);
    }

    running = true;
    expectedFrame = frame + numFrames;
    expectedFrameTime = frameTime + numFrames;
    lastBeat = beat;
    lastFrames = numFrames;
    return beat;
}
