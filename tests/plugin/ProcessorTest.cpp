#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using Lane = ParamIndex::Lane;

namespace
{
    constexpr int samplesPerBeat = 24000;   // 120 BPM at 48 kHz

    /** Gives every step of a block one pitch, so its notes show which block plays. */
    void setBlockPitch (ProcessorHarness& h, int block, float pitch)
    {
        for (int s = 0; s < 8; ++s)
            h.setReal (ParamIndex::stepParam (block, Lane::pitch, s), pitch);
    }

    bool isSweep (const std::vector<LoggedEvent>& events, juce::int64 blockStart)
    {
        if (events.size() != 128)
            return false;

        for (int k = 0; k < 128; ++k)
        {
            const auto& e = events[(size_t) k];

            if (! e.isNoteOff() || e.note() != k || e.channel() != 1 || e.sample != blockStart + k)
                return false;
        }

        return true;
    }
}

//==============================================================================
TEST (ProcessorTimingTest, DefaultPatternFromBeatZero)
{
    ProcessorHarness h;
    setBlockPitch (h, 1, 2.0f);
    setBlockPitch (h, 2, 4.0f);
    h.playUntil (4 * samplesPerBeat + 1000);

    const auto ons = h.log.noteOns();
    ASSERT_EQ (ons.size(), 17u);

    // Within a beat the step clock lands on exact multiples of 6000 samples.
    // Each chain step is due 0.0007 beats (16.8 samples) after the host's
    // beat and comes at the 16th sample after it (the beat clock counts the
    // sample it runs on), every beat, because the chainer is re-phased from
    // the host's position in the first block after each chain step.
    const std::vector<juce::int64> expected {
        0, 6000, 12000, 18000,
        24016, 30016, 36016, 42016,
        48016, 54016, 60016, 66016,
        72016, 78016, 84016, 90016,
        96016
    };
    EXPECT_EQ (h.log.noteOnSamples(), expected);

    EXPECT_EQ (h.log.noteOnNotes(), (std::vector<int> { 48, 48, 48, 48, 50, 50, 50, 50,
                                                         52, 52, 52, 52, 48, 48, 48, 48, 48 }))
        << "blocks 1, 2, 3, 1, one per beat";

    const auto offs = h.log.noteOffs();
    ASSERT_EQ (offs.size(), 16u) << "the last note still sounds";
    ASSERT_EQ (h.engine().getHeldNote(), 48);

    for (size_t i = 0; i < offs.size(); ++i)
    {
        EXPECT_EQ (offs[i].sample - ons[i].sample, 3000) << "note " << i;
        EXPECT_EQ (offs[i].note(), ons[i].note());
        EXPECT_EQ (ons[i].velocityByte(), 102);
        EXPECT_EQ (ons[i].channel(), 1);
    }
}

TEST (ProcessorTimingTest, HostStartingMidBeatStartsJustAfterTheNextBeat)
{
    // Whatever the block size, the first note comes at the sample just
    // after the host's next beat plus the chain offset, as every chain step does.
    const double offset = (double) BlockChainer::stepLength - 1.0;

    for (double start : { 0.3, 0.95, 2.5, 3.9999 })
    {
        juce::int64 first = -1;

        for (int blockSize : { 1, 64, 512, 4096, 8192 })
        {
            ProcessorHarness h (48000.0, blockSize);
            h.startAt (start);
            h.playUntil (3 * samplesPerBeat);

            const auto ons = h.log.noteOns();
            ASSERT_FALSE (ons.empty());
            const auto what = "start " + std::to_string (start) + ", blocks of " + std::to_string (blockSize);
            EXPECT_EQ (h.log.all().front().sample, ons[0].sample) << what << ": nothing before it";

            // The beat clock counts the sample it is on, as at every chain step.
            const double next = std::ceil (start);
            EXPECT_NEAR (h.beatAt (ons[0].sample), next + offset, 1.01 / samplesPerBeat) << what;

            if (first < 0)
                first = ons[0].sample;

            EXPECT_EQ (ons[0].sample, first) << what << ": not the sample of other block sizes";

            // The chain begins at its first position: block 1, step 1.
            EXPECT_EQ (ons[0].note(), h.proc().getEngine().mapNote (48)) << what;

            // The next chain step follows one beat later.
            const auto nextBeat = h.log.where ([&] (const auto& e)
            {
                return e.isNoteOn() && h.beatAt (e.sample) > next + 1.0;
            });
            ASSERT_FALSE (nextBeat.empty());
            EXPECT_NEAR (h.beatAt (nextBeat[0].sample), next + 1.0007, 0.0001) << what;
        }
    }
}

TEST (ProcessorTimingTest, HostStartingOnABeatPlaysAtOnce)
{
    // Within half a sample of a beat counts as on it: a host whose position
    // carries a rounding error must not lose the first beat.
    for (double start : { 0.0, 3.0, 3.0 + 1.0e-7, 3.0 - 1.0e-7 })
    {
        ProcessorHarness h (48000.0, 256);
        h.startAt (start);
        h.play (10);

        const auto ons = h.log.noteOns();
        ASSERT_FALSE (ons.empty()) << "start " << start;
        EXPECT_LE (ons[0].sample, 1) << "start " << start;
    }
}

TEST (ProcessorTimingTest, EachBeatStartsJustAfterTheHostBeatAtAnyRateAndTempo)
{
    // Every chain step is due 0.0007 beats after the host's beat. The beat
    // clock adds a tiny increment per sample; the sum must stay exact enough
    // that the first note of a beat never comes before the beat, even at
    // high sample rates and slow tempi.
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        for (double bpm : { 40.0, 60.0, 90.0, 120.0, 174.0, 300.0 })
        {
            ProcessorHarness h (rate, 512);
            h.bpm = bpm;
            const double samplesPerHostBeat = 60.0 * rate / bpm;
            h.playUntil ((juce::int64) (samplesPerHostBeat * 8.5));

            int beatsSeen = 0;

            for (const auto& e : h.log.noteOns())
            {
                const double beat = h.beatAt (e.sample);
                const double offset = (beat - std::round (beat)) * samplesPerHostBeat;

                if (e.sample == 0 || std::abs (offset) > 0.01 * samplesPerHostBeat)
                    continue;   // not the first note of a beat

                ++beatsSeen;
                EXPECT_GE (offset, 0.0) << rate << " Hz, " << bpm << " BPM, beat " << beat;
                EXPECT_LE (offset, 0.0007 * samplesPerHostBeat + 1.0) << rate << " Hz, " << bpm << " BPM, beat " << beat;
            }

            EXPECT_EQ (beatsSeen, 8) << rate << " Hz, " << bpm << " BPM";
        }
    }
}

TEST (ProcessorTimingTest, BeatsStayExactFarIntoALongSession)
{
    // Hours into a session the host's beat position is a large number; the
    // position within the beat must still place each chain step just after
    // the host's beat.
    for (double start : { 1000.5, 20000.5, 70000.5 })
    {
        ProcessorHarness h;
        h.startAt (start);
        h.playUntil (10 * samplesPerBeat);

        int beatsSeen = 0;

        for (const auto& e : h.log.noteOns())
        {
            const double beat = h.beatAt (e.sample);
            const double offset = (beat - std::round (beat)) * samplesPerBeat;

            if (std::abs (offset) < 240.0)
            {
                ++beatsSeen;
                EXPECT_GE (offset, 0.0) << "start " << start << ", beat " << beat;
                EXPECT_LE (offset, 17.0) << "start " << start << ", beat " << beat;
            }
        }

        // Started within a beat, the first chain step too comes just after a beat.
        EXPECT_EQ (beatsSeen, 10) << "start " << start;
    }
}

TEST (ProcessorTimingTest, NegativeBeatPositionsDoNotSync)
{
    ProcessorHarness h;
    h.startAt (-1.96);   // pre-roll: the fraction of -1.96 is 0.04
    h.play (300);

    const auto ons = h.log.noteOns();
    ASSERT_FALSE (ons.empty());
    EXPECT_GE (h.beatAt (ons[0].sample), 0.0);
    EXPECT_LT (h.beatAt (ons[0].sample), 0.1);
}

TEST (ProcessorTimingTest, TempoChangeReachesTheEngineOnlyWhenItsFloatValueChanges)
{
    ProcessorHarness h;
    h.play (2);
    h.engine().setTempo (90.0f);

    h.bpm = 120.000001;    // the same float as before
    h.play (1);
    EXPECT_EQ (h.engine().getTempo(), 90.0f);

    h.bpm = 0.0;           // never passed on
    h.play (1);
    EXPECT_EQ (h.engine().getTempo(), 90.0f);

    h.bpm = 121.0;
    h.play (1);
    EXPECT_EQ (h.engine().getTempo(), 121.0f);
}

TEST (ProcessorTimingTest, SlowerHostTempoStretchesTheSteps)
{
    ProcessorHarness h;
    h.bpm = 60.0;
    h.playUntil (2 * 48000 + 1000);

    // Each beat starts within 0.0007 beats (33.6 samples) after the host's
    // beat; its steps follow every 12000 samples, give or take the float
    // step clock's error of a couple of samples.
    const auto ons = h.log.noteOnSamples();
    ASSERT_EQ (ons.size(), 9u);

    for (size_t i = 0; i < ons.size(); ++i)
    {
        const auto beatStart = ons[i - i % 4];
        const auto beat = (juce::int64) (i / 4);
        EXPECT_GE (beatStart, beat * 48000) << i;
        EXPECT_LE (beatStart, beat * 48000 + 34) << i;
        EXPECT_NEAR ((double) (ons[i] - beatStart), (double) (i % 4) * 12000.0, 3.0) << i;
    }
}

//==============================================================================
TEST (ProcessorStopTest, StopEndsTheNoteAtOnceAndSweepsOnceAfterFiftyBlocks)
{
    ProcessorHarness h;
    h.play (12);                       // a note sounds from sample 6000
    ASSERT_EQ (h.engine().getHeldNote(), 48);
    const auto stopAt = h.now;

    h.stop (1);
    ASSERT_EQ (h.log.between (stopAt, h.now).size(), 1u);
    const auto off = h.log.between (stopAt, h.now)[0];
    EXPECT_TRUE (off.isNoteOff());
    EXPECT_EQ (off.sample, stopAt) << "at sample 0 of the first stopped block";
    EXPECT_EQ (off.note(), 48);

    h.stop (48);
    EXPECT_TRUE (h.log.between (stopAt + 1, h.now).empty()) << "blocks 2 to 49 stay quiet";

    h.stop (1);                        // the 50th stopped block
    EXPECT_TRUE (isSweep (h.log.between (h.blockStartSample, h.now), h.blockStartSample));

    const auto afterSweep = h.now;
    h.stop (200);
    EXPECT_TRUE (h.log.between (afterSweep, h.now).empty()) << "once per stop";

    // Playing again and stopping again sweeps again.
    h.play (20);
    const auto secondStop = h.now;
    h.stop (50);
    EXPECT_TRUE (h.log.between (secondStop + 1, h.blockStartSample).empty());
    EXPECT_TRUE (isSweep (h.log.between (h.blockStartSample, h.now), h.blockStartSample));
}

TEST (ProcessorStopTest, NoSweepWhenTheFiftiethStoppedBlockIsShort)
{
    ProcessorHarness h;
    h.play (10);
    h.playing = false;

    for (int i = 0; i < 49; ++i)
        h.runBlock (512);

    h.runBlock (100);                  // the 50th: shorter than 128 samples
    const auto shortBlock = h.blockStartSample;

    for (int i = 0; i < 100; ++i)
        h.runBlock (512);

    EXPECT_TRUE (h.log.between (shortBlock, h.now).empty());
}

TEST (ProcessorStopTest, StoppingResetsTheChainToItsFirstPosition)
{
    ProcessorHarness h;
    setBlockPitch (h, 1, 2.0f);
    h.playUntil (samplesPerBeat + 4000);         // block 2 plays
    ASSERT_EQ (h.engine().getCurrentBlockIndex(), 1);

    h.stop (3);
    EXPECT_EQ (h.engine().getChainPosition(), 0);

    h.startAt (8.0);
    const auto restart = h.now;
    h.play (4);
    const auto ons = h.log.where ([&] (const auto& e) { return e.isNoteOn() && e.sample >= restart; });
    ASSERT_FALSE (ons.empty());
    EXPECT_EQ (ons[0].sample, restart);
    EXPECT_EQ (ons[0].note(), 48);
}

TEST (ProcessorStopTest, NoPlayHeadBehavesAsAStoppedHost)
{
    ProcessorHarness h;
    h.withPlayHead = false;
    h.play (60);

    const auto events = h.log.all();
    ASSERT_EQ (events.size(), 128u);
    EXPECT_TRUE (isSweep (events, 49 * 512));
    EXPECT_TRUE (h.log.noteOns().empty());
}

TEST (ProcessorStopTest, PlayingHostWithoutBeatPositionOrTimeNeverStarts)
{
    ProcessorHarness h;
    h.reporting = { false, false, false, true };
    h.play (1);
    ASSERT_EQ (h.log.size(), 0u);
    h.play (60);
    EXPECT_TRUE (h.log.noteOns().empty());
}

//==============================================================================
TEST (ProcessorChunkTest, FreshChunkWritesTwentySignificantDigits)
{
    DararAudioProcessor processor;
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    ASSERT_NE (xml, nullptr);

    // Normalised values are 32-bit floats written as doubles: 3/7 is not
    // written as 0.42857142857142854764 (the double 3/7) but as the float's value.
    struct Case { const char* attribute; const char* text; };
    const Case cases[] = {
        { "pluginVersion",      "1.1000000000000000888" },
        { "block1_seq_size",    "0.42857143282890319824" },
        { "blockchainer_step2", "0.14285714924335479736" },
        { "block3_velo_step8",  "0.80000001192092895508" },
        { "krt_goct",           "0.5" },
        { "transponoff",        "1" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (xml->getStringAttribute (c.attribute).toStdString(), c.text) << c.attribute;

    // The chunk restores into another instance value for value.
    DararAudioProcessor other;
    other.setParamValueAt (ParamIndex::root, 1.0f);
    other.setStateInformation (chunk.getData(), (int) chunk.getSize());

    for (int i = 0; i < 216; ++i)
        EXPECT_EQ (other.getParamValueAt (i), processor.getParamValueAt (i)) << i;
}
