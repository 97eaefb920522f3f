// The program's view of the JACK transport, period by period: the position
// a plug-in host would report, from a timebase master's bar, beat and tick
// or from the frame at the program's own tempo.

#include "standalone/JackTransport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
    constexpr double rate = 48000.0;

    jack_position_t masterAt (double beats, double bpm, int perBar, int type)
    {
        jack_position_t pos {};
        pos.frame_rate = (jack_nframes_t) rate;
        pos.frame = (jack_nframes_t) std::llround (beats * 60.0 * rate / bpm);   // a constant tempo from frame 0
        fillBarBeatTick (pos, beats, bpm, perBar, type);

        return pos;
    }

    double ppqOf (const JackPlayHead& head)    { return *head.getPosition()->getPpqPosition(); }
}

TEST (BeatClockTest, TempoChangesGoOnFromWhereTheOldTempoGotTo)
{
    BeatClock clock;
    clock.setSampleRate (rate);
    EXPECT_DOUBLE_EQ (clock.beatAt (0, 120.0), 0.0);
    EXPECT_DOUBLE_EQ (clock.beatAt (48000, 120.0), 2.0);
    // From 60 BPM on: no jump, then half the pace.
    EXPECT_DOUBLE_EQ (clock.beatAt (48000, 60.0), 2.0);
    EXPECT_DOUBLE_EQ (clock.beatAt (96000, 60.0), 3.0);
    // Frame 0 is always the first beat.
    EXPECT_DOUBLE_EQ (clock.beatAt (0, 60.0), 0.0);
    EXPECT_DOUBLE_EQ (clock.beatAt (48000, 60.0), 1.0);
}

TEST (JackPlayHeadTest, MasterPositionsInQuarterNotes)
{
    JackPlayHead head;
    head.setSampleRate (rate);

    struct Case { double beats, bpm; int perBar, type; double ppq, quarterBpm, barStart; };
    const Case cases[] = {
        { 5.5,  120.0, 4, 4, 5.5,  120.0, 4.0 },
        { 7.25,  90.0, 3, 4, 7.25,  90.0, 6.0 },
        { 7.0,  120.0, 6, 8, 3.5,   60.0, 3.0 },     // eighths: half a quarter each
    };

    for (const auto& c : cases)
    {
        head.update (JackTransportRolling, masterAt (c.beats, c.bpm, c.perBar, c.type), 256, {});
        const auto info = head.getPosition();
        ASSERT_TRUE (info.hasValue());
        EXPECT_TRUE (info->getIsPlaying());
        EXPECT_NEAR (*info->getPpqPosition(), c.ppq, 1.0e-9);
        EXPECT_DOUBLE_EQ (*info->getBpm(), c.quarterBpm);
        EXPECT_NEAR (*info->getPpqPositionOfLastBarStart(), c.barStart, 1.0e-9);
        EXPECT_EQ (info->getTimeSignature()->numerator, c.perBar);
        EXPECT_EQ (info->getTimeSignature()->denominator, c.type);
    }
}

//==============================================================================
// Imprecise masters, imitated period by period: the position runs with the
// frames at the master's tempo whatever the master's bar, beat and tick do
// between starts and relocations; a start or loop start on a beat stays on
// it; a relocation without a jump in frames is taken once it holds.
namespace
{
    enum class Fault
    {
        none,
        wholeTicks,     // counts whole ticks per period from the start, falling behind (2.3 % at 256 frames)
        late,           // the position of the period before, a relocation a period late
        lossy,          // a tick or two either way
        staleStart,     // after every start: 41 ticks ahead, then 61 ticks three times, then exact
        remapsTempo     // a tempo change recomputes the whole map from frame 0
    };

    struct FollowCase
    {
        const char* name;
        Fault fault;
        double startBeat;
        double loopStart, loopEnd;      // loopEnd 0: no loop
        double tempoChangeBeat;         // 0: none; from 120 to 150 BPM there
    };

    const FollowCase followCases[] = {
        { "exact from bar 1",             Fault::none,       0.0, 0.0, 0.0, 0.0 },
        { "exact loop",                   Fault::none,       0.0, 1.0, 4.5, 0.0 },
        { "whole ticks from bar 1",       Fault::wholeTicks, 0.0, 0.0, 0.0, 0.0 },
        { "whole ticks within a beat",    Fault::wholeTicks, 2.3, 0.0, 0.0, 0.0 },
        { "whole ticks loop",             Fault::wholeTicks, 0.0, 0.0, 3.5, 0.0 },
        { "late loop",                    Fault::late,       0.0, 0.0, 3.5, 0.0 },
        { "late loop from beat 2",        Fault::late,       0.0, 2.0, 5.5, 0.0 },
        { "lossy loop",                   Fault::lossy,      0.0, 1.0, 4.5, 0.0 },
        { "stale start from bar 1",       Fault::staleStart, 0.0, 0.0, 0.0, 0.0 },
        { "stale start loop",             Fault::staleStart, 0.0, 0.0, 3.5, 0.0 },
        { "stale start loop from beat 2", Fault::staleStart, 0.0, 2.0, 5.5, 0.0 },
        { "tempo change",                 Fault::none,       0.0, 0.0, 0.0, 5.3 },
        { "tempo change remapped",        Fault::remapsTempo, 0.0, 0.0, 0.0, 5.3 },
    };

    constexpr double framesPerBeat120 = 24000.0;
}

TEST (JackPlayHeadTest, ImpreciseMastersFollowedByTheFrames)
{
    for (const jack_nframes_t period : { 64u, 256u, 2048u })
    {
        for (const auto& c : followCases)
        {
            SCOPED_TRACE (std::string (c.name) + ", period " + std::to_string (period));
            JackPlayHead head;
            head.setSampleRate (rate);

            // The master gives a tempo a period: it changes at the first period from the beat on.
            const auto changeFrame = (jack_nframes_t) (std::ceil (c.tempoChangeBeat * framesPerBeat120 / period) * period);
            const double bpmAfter = c.tempoChangeBeat > 0.0 ? 150.0 : 120.0;

            // The true position of a frame: 120 BPM, then bpmAfter from the change on.
            auto trueBeat = [&] (jack_nframes_t f)
            {
                if (c.tempoChangeBeat <= 0.0 || f < changeFrame)
                    return (double) f / framesPerBeat120;

                return (double) changeFrame / framesPerBeat120 + (double) (f - changeFrame) * bpmAfter / (60.0 * rate);
            };

            auto frameOf = [] (double beat) { return (jack_nframes_t) std::llround (beat * framesPerBeat120); };

            jack_nframes_t frame = frameOf (c.startBeat);
            double previousMaster = trueBeat (frame), countedTicks = 0.0;
            int sinceStart = 0, loops = 0;
            double staleBase = 0.0;
            const auto rollUntil = frameOf (16.0);
            int periods = 0;

            for (jack_nframes_t rolled = 0; rolled < rollUntil; rolled += period, ++periods)
            {
                const double bpm = c.tempoChangeBeat > 0.0 && frame >= changeFrame ? bpmAfter : 120.0;
                const double exact = trueBeat (frame);
                double master = exact;

                switch (c.fault)
                {
                    case Fault::none:        break;
                    case Fault::wholeTicks:
                        if (sinceStart == 0)
                            countedTicks = std::floor (exact * 1920.0);
                        master = countedTicks / 1920.0;
                        countedTicks += std::floor ((double) period * 1920.0 * bpm / (60.0 * rate));
                        break;
                    case Fault::late:        master = previousMaster; previousMaster = exact; break;
                    case Fault::lossy:       master = exact + (double) ((periods * 7) % 5 - 2) / 1920.0; break;
                    case Fault::staleStart:
                        if (sinceStart == 0)
                            staleBase = exact;
                        if (sinceStart < 4)
                            master = staleBase + (sinceStart == 0 ? 41.0 : 61.0) / 1920.0;
                        break;
                    case Fault::remapsTempo: master = (double) frame * bpm / (60.0 * rate); break;
                }

                jack_position_t pos {};
                pos.frame = frame;
                pos.frame_rate = (jack_nframes_t) rate;
                fillBarBeatTick (pos, master, bpm, 4, 4);

                if (c.fault == Fault::wholeTicks)
                    pos.valid = JackPositionBBT;

                head.update (JackTransportRolling, pos, period, {});
                ASSERT_NEAR (ppqOf (head), exact, 1.0e-9) << "period " << periods << ", frame " << frame << ", the master at " << master;

                ++sinceStart;
                frame += period;

                if (c.loopEnd > 0.0 && frame >= frameOf (c.loopEnd))
                {
                    frame = frameOf (c.loopStart);
                    sinceStart = 0;
                    ++loops;
                }
            }

            EXPECT_EQ (head.getMasterTakes(), 1 + loops) << "the master's position was taken outside starts and relocations";
        }
    }
}

// A master that moves its position while the frames run on is followed once
// it stays there; a jump back to where it was before is a blip, not a move.
TEST (JackPlayHeadTest, MasterJumpWithoutFramesTakenWhenItHolds)
{
    JackPlayHead head;
    head.setSampleRate (rate);
    const jack_nframes_t period = 256;
    const double perPeriod = period / framesPerBeat120;
    jack_nframes_t frame = 0;
    double ours = 0.0, master = 0.0;

    auto step = [&] (double masterNow)
    {
        jack_position_t pos {};
        pos.frame = frame;
        fillBarBeatTick (pos, masterNow, 120.0, 4, 4);
        head.update (JackTransportRolling, pos, period, {});
        frame += period;
    };

    for (int i = 0; i < 20; ++i, ours += perPeriod, master += perPeriod)
    {
        step (master);
        ASSERT_NEAR (ppqOf (head), ours, 1.0e-9);
    }

    // One period two beats ahead, then back: a blip.
    step (master + 2.0);
    EXPECT_NEAR (ppqOf (head), ours, 1.0e-9);
    ours += perPeriod; master += perPeriod;
    step (master);
    EXPECT_NEAR (ppqOf (head), ours, 1.0e-9);
    ours += perPeriod; master += perPeriod;

    // Two beats ahead and staying there: taken at the second period.
    master += 2.0;
    step (master);
    EXPECT_NEAR (ppqOf (head), ours, 1.0e-9);
    ours += perPeriod; master += perPeriod;
    step (master);
    EXPECT_NEAR (ppqOf (head), master, 1.0e-9);
    EXPECT_EQ (head.getMasterTakes(), 2);
}

TEST (JackPlayHeadTest, WithoutMasterFramesAtTheOwnTempoAndStoppedWhenEnding)
{
    JackPlayHead head;
    head.setSampleRate (rate);
    jack_position_t pos {};
    pos.frame = 36000;
    JackPlayHead::Own own;
    own.bpm = 90.0;

    head.update (JackTransportRolling, pos, 256, own);
    EXPECT_FALSE (head.hasMaster());
    EXPECT_NEAR (ppqOf (head), 36000.0 * 90.0 / (60.0 * rate), 1.0e-9);
    EXPECT_TRUE (head.getPosition()->getIsPlaying());

    head.forceStopped (true);
    head.update (JackTransportRolling, pos, 256, own);
    EXPECT_FALSE (head.getPosition()->getIsPlaying());

    head.forceStopped (false);
    head.update (JackTransportStarting, pos, 256, own);
    EXPECT_FALSE (head.getPosition()->getIsPlaying());
}
