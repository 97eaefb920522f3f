#pragma once

#include "MasterFollower.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <jack/transport.h>

/** A musical position that runs with the frames at a tempo: frame 0 is beat
    0, and a change of tempo goes on from where the old tempo had got to, so
    the position never jumps when the tempo changes. Beats are those of the
    meter's beat type. Used on one thread only (JACK's process thread). */
class BeatClock
{
public:
    void setSampleRate (double rate) noexcept       { sampleRate = rate > 0.0 ? rate : 48000.0; }

    /** The beat at a frame, at the tempo given now. */
    double beatAt (jack_nframes_t frame, double bpm) noexcept;

private:
    double sampleRate = 48000.0;
    double anchorBeat = 0.0, anchorBpm = 0.0;
    jack_nframes_t anchorFrame = 0, lastFrame = 0;
};

/** Fills a JACK position's bar, beat and tick fields from a beat count
    (timebase master). ticks per beat 1920; the tick also in double resolution. */
void fillBarBeatTick (jack_position_t&, double beats, double bpm, int beatsPerBar, int beatType) noexcept;

/** The play head the processor reads in the JACK program: the JACK transport
    of the current period, turned into the beat position (in quarter notes)
    and tempo a plug-in host reports.

    With a timebase master, tempo and meter come from the master and the
    position from a MasterFollower: the master's bar, beat and tick anchor
    the position at starts and relocations, and the frames carry it on.
    Without a master, and when the program leads (it gives the position,
    and what it reads back may come late), the position is the frame at the
    program's own tempo (BeatClock). */
class JackPlayHead : public juce::AudioPlayHead
{
public:
    struct Own
    {
        double bpm = 120.0;
        int beatsPerBar = 4, beatType = 4;
    };

    void setSampleRate (double rate) noexcept;

    /** The start of a period: reads the transport. With ownClock (the
        program leads) any master's position is not read. frameTime is the
        server's frame time at the period's start (jack_last_frame_time):
        where the transport ran on with it through periods the program was
        not run for, that is no relocation. Process thread. */
    void update (jack_transport_state_t, const jack_position_t&, jack_nframes_t numFrames, const Own&,
                 bool ownClock = false, jack_nframes_t frameTime = 0) noexcept;

    /** The processor must see the transport stopped from now on (the
        program is ending): its sounding note ends at once. */
    void forceStopped (bool stopped) noexcept          { forcedStop = stopped; }

    juce::Optional<PositionInfo> getPosition() const override    { return info; }

    // What the window shows, from the last update.
    bool isRolling() const noexcept                    { return rolling; }
    bool hasMaster() const noexcept                    { return masterValid; }
    /** How often the master's position was taken (starts, relocations). */
    int getMasterTakes() const noexcept                { return follower.getTakes(); }
    double getQuarterBpm() const noexcept              { return quarterBpm; }
    double getBeats() const noexcept                   { return beats; }           // in beats of the meter
    int getBeatsPerBar() const noexcept                { return beatsPerBar; }
    int getBeatType() const noexcept                   { return beatType; }

private:
    double sampleRate = 48000.0;
    PositionInfo info;
    BeatClock ownClock;
    bool forcedStop = false;

    bool rolling = false, masterValid = false;
    double quarterBpm = 120.0, beats = 0.0;
    int beatsPerBar = 4, beatType = 4;

    MasterFollower follower;
};
