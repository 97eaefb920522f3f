// The follower on its own, fed period by period as the process callback
// feeds it: periods the program is not run for (an xrun, or PipeWire
// skipping a late client), through which the transport runs on with the
// server's clock, leave the grid where the frames put it, also under a
// master whose bar, beat and tick fall behind the frames; a relocation is
// still taken.

#include "standalone/MasterFollower.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    constexpr jack_nframes_t period = 256;
    constexpr double framesPerBeat = 24000.0;     // 120 BPM at 48 kHz

    /** A master that counts 20 whole ticks a period from frame 0 (1920 a beat): 2.3 % slow. */
    double wholeTickMasterBeat (jack_nframes_t frame)
    {
        return (double) (frame / period) * 20.0 / 1920.0;
    }
}

TEST (MasterFollowerTest, MissedPeriodsAreNoRelocation)
{
    for (const jack_nframes_t missed : { 1u, 2u, 4u })
    {
        SCOPED_TRACE (std::to_string (missed) + " period(s) missed");
        MasterFollower follower;
        follower.setSampleRate (48000.0);
        jack_nframes_t frame = 0, frameTime = 1234567;

        for (int i = 0; i < 600; ++i)
        {
            if (i == 450)      // beat 4.8, where the master is 0.1 beat behind
            {
                frame += missed * period;      // the transport ran on meanwhile, with the server's clock
                frameTime += missed * period;
            }

            const double beat = follower.follow (true, frame, period, wholeTickMasterBeat (frame), 120.0, frameTime);
            ASSERT_NEAR (beat, (double) frame / framesPerBeat, 1.0e-9) << "period " << i << ", frame " << frame;
            frame += period;
            frameTime += period;
        }

        EXPECT_EQ (follower.getTakes(), 1) << "only the start takes the master's position";
    }
}

TEST (MasterFollowerTest, ALoopBackIsTakenAsARelocation)
{
    MasterFollower follower;
    follower.setSampleRate (48000.0);
    jack_nframes_t frame = 0, frameTime = 1234567;

    for (int i = 0; i < 330; ++i, frame += period, frameTime += period)
        follower.follow (true, frame, period, wholeTickMasterBeat (frame), 120.0, frameTime);

    // Back to the loop's start, then on by two periods where the server's
    // clock ran on by one, to where the master puts beat 6: relocations.
    EXPECT_DOUBLE_EQ (follower.follow (true, 0, period, 0.0, 120.0, frameTime), 0.0);
    frameTime += period;
    EXPECT_DOUBLE_EQ (follower.follow (true, 2 * period, period, 6.0, 120.0, frameTime), 6.0);
    EXPECT_EQ (follower.getTakes(), 3);
}
