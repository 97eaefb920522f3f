// What hosts do with blocks and positions must not change what is played:
// any block size, sizes changing every block, offline rendering with huge
// blocks, a new sample rate while playing, and loop or relocation jumps.

#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

using Lane = ParamIndex::Lane;

namespace
{
    // A parameter index with a real (not normalised) value; play() applies it through
    // ProcessorHarness::setReal before the first block.
    struct Setting
    {
        int index;
        float real;
    };

    /** Deterministic settings (every probability 100 %, no random
        direction) that move notes off the plain grid: blocks of 8, 3 and 5
        steps, swing, a ping-pong chain over five positions, long, short and
        missing notes, distinct pitches. */
    std::vector<Setting> busyPattern()
    {
        // Real values: seqSize 7, 2 and 4 give blocks of 8, 3 and 5 steps. chainerSeqDir 2 and
        // chainerStepSize 3 shape the chain. Gate 1, 0 and 0.93 make long, short and near-full
        // notes. OnOff 0 silences step 4 of the first block.
        std::vector<Setting> s {
            { ParamIndex::blockBase (0) + ParamIndex::seqSize, 7.0f },
            { ParamIndex::blockBase (1) + ParamIndex::seqSize, 2.0f },
            { ParamIndex::blockBase (2) + ParamIndex::seqSize, 4.0f },
            { ParamIndex::swing, 0.8f },
            { ParamIndex::chainerSeqDir, 2.0f },
            { ParamIndex::chainerStepSize, 3.0f },
            { ParamIndex::stepParam (0, Lane::gate, 1), 1.0f },
            { ParamIndex::stepParam (1, Lane::gate, 0), 0.0f },
            { ParamIndex::stepParam (2, Lane::gate, 2), 0.93f },
            { ParamIndex::stepParam (0, Lane::onoff, 3), 0.0f },
        };

        // Pitch (block × 3 + step) % 12 differs between neighbouring steps, so a note played at
        // the wrong step changes the compared bytes; for example, block 1 step 2 gets 5.
        for (int block = 0; block < 3; ++block)
            for (int step = 0; step < 8; ++step)
                s.push_back ({ ParamIndex::stepParam (block, Lane::pitch, step), (float) ((block * 3 + step) % 12) });

        return s;
    }

    /** The aux lane delays each step's note by aux × 0.5 step. */
    std::vector<Setting> auxDelayPattern()
    {
        auto s = busyPattern();
        // Aux target 1 with sub-target 1 selects the delay described above.
        s.push_back ({ ParamIndex::auxTarget, 1.0f });
        s.push_back ({ ParamIndex::auxTargetSubSeq, 1.0f });

        // Aux values are in eighths, e.g. block 0 step 1 gets 5 / 8, a delay of 0.3125 step. The
        // values vary by step and block, so delayed notes fall at different offsets within host
        // blocks.
        for (int block = 0; block < 3; ++block)
            for (int step = 0; step < 8; ++step)
                s.push_back ({ ParamIndex::stepParam (block, Lane::aux, step), (float) ((step * 5 + block) % 8) / 8.0f });

        return s;
    }

    using BlockSizes = std::function<int (int blockIndex)>;

    // Block size providers are called with the index of each block that play() runs.
    BlockSizes fixedSize (int n)                  { return [n] (int) { return n; }; }

    BlockSizes cycledSizes (std::vector<int> sizes)
    {
        // The list wraps around, so { 8192, 1 } alternates 8192, 1, 8192, 1.
        return [sizes] (int i) { return sizes[(size_t) i % sizes.size()]; };
    }

    BlockSizes randomSizes (juce::int64 seed, int maxSize)
    {
        // Each copy of the function shares one generator, so each call advances the same sequence.
        // The fixed seed repeats the sizes from run to run, each in 1..maxSize.
        auto rng = std::make_shared<juce::Random> (seed);
        return [rng, maxSize] (int) { return 1 + rng->nextInt (maxSize); };
    }

    // By default a run is 12 beats at 120 BPM and 48 kHz from beat 0, in 256-sample blocks.
    // maxBlockSize becomes the harness's preparation size, which is never below 8192.
    struct HostRun
    {
        double sampleRate = 48000.0;
        double bpm = 120.0;
        double startBeat = 0.0;
        double beats = 12.0;
        std::vector<Setting> settings;
        BlockSizes sizes = fixedSize (256);
        int maxBlockSize = 8192;
        bool nonRealtime = false;
    };

    struct Output
    {
        std::vector<juce::int64> samples;
        std::vector<std::vector<juce::uint8>> messages;
    };

    // Each run builds a fresh harness, so every run starts from the same processor state.
    Output play (const HostRun& run)
    {
        ProcessorHarness h (run.sampleRate, run.maxBlockSize);
        h.bpm = run.bpm;
        h.startAt (run.startBeat);
        h.proc().setNonRealtime (run.nonRealtime);

        for (const auto& s : run.settings)
            h.setReal (s.index, s.real);

        // Length in samples, e.g. 12 beats × 60 × 48000 / 120 = 288000.
        const auto total = (juce::int64) std::llround (run.beats * 60.0 * run.sampleRate / run.bpm);
        h.playing = true;

        // The last block is cut to what is left, so every run ends on the same sample whatever its
        // block sizes.
        for (int block = 0; h.now < total; ++block)
            h.runBlock ((int) juce::jmin ((juce::int64) run.sizes (block), total - h.now));

        Output out;

        for (const auto& e : h.log.all())
        {
            out.samples.push_back (e.sample);
            // Raw MIDI bytes are kept, so channel, note, velocity and message type all take part
            // in the comparison.
            out.messages.emplace_back (e.message.getRawData(), e.message.getRawData() + e.message.getRawDataSize());
        }

        return out;
    }

    void expectSameOutput (const Output& reference, const Output& other, const std::string& what)
    {
        // ASSERT stops at the first mismatch instead of reporting every later event that is
        // shifted by it.
        ASSERT_EQ (other.samples.size(), reference.samples.size()) << what;

        for (size_t i = 0; i < reference.samples.size(); ++i)
        {
            ASSERT_EQ (other.samples[i], reference.samples[i]) << what << ", event " << i;
            ASSERT_EQ (other.messages[i], reference.messages[i]) << what << ", event " << i;
        }
    }

    //==============================================================================
    struct SizeScheme
    {
        const char* name;
        std::function<BlockSizes()> make;
        int maxBlockSize;
    };

    const SizeScheme sizeSchemes[] = {
        { "One",                [] { return fixedSize (1); },                           8192 },
        { "Seven",              [] { return fixedSize (7); },                           8192 },
        { "Odd333",             [] { return fixedSize (333); },                         8192 },
        { "Large8192",          [] { return fixedSize (8192); },                        8192 },
        { "Cycled",             [] { return cycledSizes ({ 1, 7, 256, 8192, 3000 }); }, 8192 },
        { "ExtremesAlternate",  [] { return cycledSizes ({ 8192, 1 }); },               8192 },
        { "RandomEveryBlock",   [] { return randomSizes (11, 8192); },                  8192 },
        { "RandomSmall",        [] { return randomSizes (12, 64); },                    8192 },
    };

    struct TimingCase
    {
        double sampleRate, bpm, startBeat;
    };

    // These cases cover different beat lengths, e.g. 44100 samples a beat at 60 BPM and a
    // fractional length at 96 kHz and 97.3 BPM. The last case starts at host beat 20000, far from
    // zero.
    const TimingCase timingCases[] = {
        { 48000.0, 120.0, 0.0 },
        { 44100.0, 174.0, 0.0 },    // an 8192-sample block is more than half a beat
        { 96000.0, 97.3, 0.0 },
        { 44100.0, 60.0, 0.0 },
        { 48000.0, 133.3, 20000.0 },
    };

    class BlockSizeIndependence : public ::testing::TestWithParam<SizeScheme> {};
}

TEST_P (BlockSizeIndependence, SameMessagesAtTheSameSamplesAsFixed256SampleBlocks)
{
    const auto& scheme = GetParam();

    for (const auto& pattern : { busyPattern(), auxDelayPattern() })
    {
        for (const auto& t : timingCases)
        {
            // The aux pattern is recognised by being longer than busyPattern, by 26 entries.
            const auto what = std::to_string (t.sampleRate) + " Hz, " + std::to_string (t.bpm) + " BPM from beat "
                            + std::to_string (t.startBeat) + (pattern.size() > busyPattern().size() ? ", aux delay" : "");
            HostRun run;
            run.sampleRate = t.sampleRate;
            run.bpm = t.bpm;
            run.startBeat = t.startBeat;
            run.settings = pattern;

            // The reference is the same run in fixed 256-sample blocks; more than 60 events shows
            // the pattern really played.
            const auto reference = play (run);
            ASSERT_GT (reference.samples.size(), 60u) << what;

            // Only the block sizes and the preparation size differ from the reference run.
            run.sizes = scheme.make();
            run.maxBlockSize = scheme.maxBlockSize;
            expectSameOutput (reference, play (run), what);
        }
    }
}

// Each instance is named after its scheme, e.g.
// Schemes/BlockSizeIndependence.SameMessagesAtTheSameSamplesAsFixed256SampleBlocks/Cycled.
INSTANTIATE_TEST_SUITE_P (Schemes, BlockSizeIndependence, ::testing::ValuesIn (sizeSchemes),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

//==============================================================================
TEST (OfflineRendering, HugeBlocksGiveExactlyTheRealTimeOutput)
{
    // 24 beats in 64-sample blocks is 576000 samples over 9000 blocks.
    HostRun realtime;
    realtime.settings = busyPattern();
    realtime.beats = 24.0;
    realtime.sizes = fixedSize (64);
    const auto reference = play (realtime);

    for (const int size : { 8192, 32768, 65536 })
    {
        HostRun offline = realtime;
        offline.nonRealtime = true;
        offline.sizes = fixedSize (size);
        // The processor is prepared for the whole block size, which goes up to 65536, beyond the
        // harness's minimum of 8192.
        offline.maxBlockSize = size;
        expectSameOutput (reference, play (offline), "offline, blocks of " + std::to_string (size));
    }

}

//==============================================================================
TEST (SampleRateChange, TempoIsRightFromTheNextBlock)
{
    // 120 BPM: 24000 samples a beat at 48 kHz, 48000 at 96 kHz. The default
    // pattern plays four steps a beat.
    ProcessorHarness h (48000.0, 480);
    h.play (100);                                   // 2 beats at 48 kHz

    // The harness advances its host beat with its own sampleRate, so it changes together with the
    // processor. From now on a 960-sample block moves 0.02 beat.
    h.sampleRate = 96000.0;
    h.proc().setRateAndBufferSizeDetails (96000.0, 960);
    h.proc().prepareToPlay (96000.0, 960);
    const auto changeSample = h.now;
    const auto changeBeat = h.beat;
    ASSERT_DOUBLE_EQ (changeBeat, 2.0);
    h.log.clear();

    // 4 × 48000 samples is four beats at 96 kHz.
    while (h.now < changeSample + 4 * 48000)
        h.runBlock (960);

    const auto ons = h.log.noteOnSamples();
    ASSERT_EQ (ons.size(), 16u);

    for (size_t i = 0; i < ons.size(); ++i)
    {
        // Note i belongs to beat i / 4 and step i % 4. For example, note 6 is expected near
        // changeSample + 48000 + 2 × 12000 + 34.
        const auto beatStart = changeSample + (juce::int64) (i / 4) * 48000;
        const auto offset = ons[i] - beatStart - (juce::int64) (i % 4) * 12000;

        // Each beat starts 0.0007 beat (33.6 samples) after the host's beat;
        // its steps follow every 12000 samples.
        EXPECT_GE (offset, 33) << "note " << i;
        EXPECT_LE (offset, 35) << "note " << i;
    }

    // Notes last half a step at the new rate.
    ASSERT_TRUE (h.log[0].isNoteOn());
    const auto offs = h.log.noteOffs();
    ASSERT_GE (offs.size(), 15u);
    // The default gate of 0.5 gives half of a 12000-sample step.
    EXPECT_EQ (offs[0].sample - ons[0], 6000);
}

//==============================================================================
namespace
{
    /** Follows the output: at most one note at a time, every note ended on
        its channel within a bound. */
    struct NoteWatch
    {
        // Keyed by channel and note, so a note-off ends only the matching note; note-offs with no
        // sounding match are ignored.
        std::map<std::pair<int, int>, juce::int64> sounding;   // (channel, note) -> start
        juce::int64 longest = 0;
        int noteOns = 0;

        void feed (const LoggedEvent& e)
        {
            const auto key = std::make_pair (e.channel(), e.note());

            if (e.isNoteOn())
            {
                // Checked before the insert, so any overlap fails, even between different keys.
                EXPECT_TRUE (sounding.empty()) << "a note started while another sounds: " << e;
                sounding[key] = e.sample;
                ++noteOns;
            }
            else if (e.isNoteOff())
            {
                if (auto it = sounding.find (key); it != sounding.end())
                {
                    longest = juce::jmax (longest, e.sample - it->second);
                    sounding.erase (it);
                }
            }
        }
    };

    struct Jump
    {
        // at is the host beat where the transport jumps; to is where it carries on.
        double at, to;      // host beats
    };

    struct JumpCase
    {
        const char* name;
        std::vector<Jump> jumps;
        int blockSize;
    };

    // gtest prints the parameter through this, as the case name only.
    void PrintTo (const JumpCase& c, std::ostream* os)    { *os << c.name; }

    // The repeated entry plays from 1.0 to 2.75 again after each jump back. In LargeBlocks an
    // 8192-sample block is 8192 / 24000 ≈ 0.34 beat.
    const JumpCase jumpCases[] = {
        { "LoopBackOnTheBeat",      { { 4.0, 0.0 }, { 8.0, 4.0 } },            256 },
        { "LoopBackFromMidBeat",    { { 3.5, 0.0 } },                          256 },
        { "LoopBackToMidBeat",      { { 5.0, 2.6 } },                          300 },
        { "ForwardToMidBeat",       { { 1.3, 9.8 } },                          256 },
        { "ForwardOnTheBeat",       { { 2.0, 7.0 } },                          128 },
        { "ShortLoopAgainAndAgain", { { 2.75, 1.0 }, { 2.75, 1.0 }, { 2.75, 1.0 } }, 64 },
        { "LargeBlocks",            { { 3.5, 0.25 } },                         8192 },
    };

    class HostJumpTest : public ::testing::TestWithParam<JumpCase> {};
}

TEST_P (HostJumpTest, NoNoteSticksAndTheBeatsFollowTheHostAgain)
{
    const auto& c = GetParam();
    ProcessorHarness h (48000.0, c.blockSize);
    h.setReal (ParamIndex::stepParam (0, Lane::gate, 0), 1.0f);   // notes up to the next step

    // Where each block began on the host's timeline.
    std::vector<std::pair<juce::int64, double>> blockStarts;
    // blockStarts is in increasing sample order. upper_bound finds the first block that starts
    // after the sample, the one before it holds the sample, and the beat is extrapolated from that
    // block's start at the current tempo. The sample must not precede the first recorded block.
    auto hostBeatAt = [&] (juce::int64 sample)
    {
        auto it = std::upper_bound (blockStarts.begin(), blockStarts.end(), sample,
                                    [] (juce::int64 s, const auto& b) { return s < b.first; });
        --it;
        return it->second + (double) (sample - it->first) * h.bpm / (60.0 * h.sampleRate);
    };

    auto runTo = [&] (double hostBeat)
    {
        // Blocks are limited to the samples left, so the last block ends exactly at hostBeat. For
        // example, from 3.5 to 4.0 there are 12000 samples: 46 blocks of 256, then 224. The
        // tolerance stops rounding from forcing an extra 1-sample block.
        while (h.beat < hostBeat - 1.0e-9)
        {
            const auto left = (juce::int64) std::llround ((hostBeat - h.beat) * 60.0 * h.sampleRate / h.bpm);
            // Recorded before the block runs, with the beat the block starts at.
            blockStarts.emplace_back (h.now, h.beat);
            h.runBlock ((int) juce::jlimit ((juce::int64) 1, (juce::int64) h.blockSize, left));
        }
    };

    juce::int64 lastJumpSample = 0;
    double lastJumpTarget = 0.0;

    for (const auto& j : c.jumps)
    {
        runTo (j.at);
        h.startAt (j.to);   // the host carries on from there with the next block
        // The first sample played after the jump; notes before it belong to earlier passes over
        // the same host beats.
        lastJumpSample = h.now;
        lastJumpTarget = j.to;
    }

    // Plays 7 beats past the last target, then three stopped blocks so the last note can end
    // before the check.
    runTo (lastJumpTarget + 7.0);
    h.stop (3);

    NoteWatch watch;

    for (const auto& e : h.log.all())
        watch.feed (e);

    EXPECT_TRUE (watch.sounding.empty()) << "a note still sounds after the stop";
    // 24000 samples is one beat at 120 BPM and 48 kHz.
    EXPECT_LE (watch.longest, 24000) << "a note outlasted a beat";
    EXPECT_GT (watch.noteOns, 20);

    // From two beats after the last jump on, every beat begins 0.0007 beat
    // (16.8 samples) after the host's beat and plays four steps 6000 samples apart.
    const double firstWholeBeat = std::ceil (lastJumpTarget) + 2.0;

    // Two beats are left for settling. For example, a target of 2.6 checks beats 5, 6, 7 and 8,
    // since 9 is not below 8.6.
    for (double beat = firstWholeBeat; beat < lastJumpTarget + 6.0; beat += 1.0)
    {
        SCOPED_TRACE ("host beat " + std::to_string (beat));
        std::vector<juce::int64> ons;

        for (const auto& e : h.log.noteOns())
        {
            const auto b = hostBeatAt (e.sample);

            // Loops and jumps revisit host beats, so only notes at or after the last jump are
            // counted.
            if (e.sample >= lastJumpSample && b >= beat && b < beat + 1.0)
                ons.push_back (e.sample);
        }

        ASSERT_EQ (ons.size(), 4u);
        // Converts beats to samples at 24000 per beat: 0.0007 × 24000 = 16.8. The bounds allow for
        // rounding to whole samples.
        const auto delay = (hostBeatAt (ons[0]) - beat) * 24000.0;
        EXPECT_GE (delay, 15.99);
        EXPECT_LE (delay, 17.01);

        // 6000 samples is a quarter beat, one step.
        for (size_t i = 1; i < ons.size(); ++i)
            EXPECT_EQ (ons[i] - ons[0], (juce::int64) i * 6000);
    }
}

INSTANTIATE_TEST_SUITE_P (Jumps, HostJumpTest, ::testing::ValuesIn (jumpCases),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
