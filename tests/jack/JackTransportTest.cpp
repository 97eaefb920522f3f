// The program's view of the JACK transport, period by period: the position
// a plug-in host would report, from a timebase master's bar, beat and tick
// or from the frame at the program's own tempo.

#include "standalone/JackTransport.h"

#include <gtest/gtest.h>

namespace
{
    constexpr double rate = 48000.0;

    jack_position_t masterAt (double beats, double bpm, int perBar, int type, bool doubleTicks)
    {
        jack_position_t pos {};
        pos.frame_rate = (jack_nframes_t) rate;
        fillBarBeatTick (pos, beats, bpm, perBar, type);

        if (! doubleTicks)
            pos.valid = JackPositionBBT;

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
        head.update (JackTransportRolling, masterAt (c.beats, c.bpm, c.perBar, c.type, true), 256, {});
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

// A master with whole ticks (1/1920 beat) runs on from the last period while
// it agrees to within a tick; a relocation still comes through.
TEST (JackPlayHeadTest, WholeTicksRunOnUntilTheMasterJumps)
{
    JackPlayHead head;
    head.setSampleRate (rate);
    const double perPeriod = 256.0 / 24000.0;   // beats of a 256-frame period at 120 BPM
    double exact = 1.3;

    head.update (JackTransportRolling, masterAt (exact, 120.0, 4, 4, false), 256, {});
    EXPECT_NEAR (ppqOf (head), 1.3, 1.0 / 1920.0);

    const double start = ppqOf (head);

    for (int i = 1; i <= 50; ++i)
    {
        exact += perPeriod;
        head.update (JackTransportRolling, masterAt (exact, 120.0, 4, 4, false), 256, {});
        EXPECT_NEAR (ppqOf (head), start + i * perPeriod, 1.0e-9) << "period " << i;
    }

    head.update (JackTransportRolling, masterAt (0.5, 120.0, 4, 4, false), 256, {});
    EXPECT_NEAR (ppqOf (head), 0.5, 1.0e-9);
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
