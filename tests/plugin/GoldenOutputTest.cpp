// Recorded output of the processor for a table of patterns, tempi, sample
// rates, block layouts, parameter changes, trigger keys and restarts. Any
// change to the clocks or the way a block is walked must reproduce these
// event lists exactly: the same messages at the same samples.
//
// The lists live in tests/data/golden/, one file per case. Setting
// QVKRT_RECORD_GOLDEN=1 writes them anew instead of comparing (only after a
// change of behaviour that is meant).

#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <vector>

using Lane = ParamIndex::Lane;

namespace
{
    // One parameter value for the start of a run: `index` is a parameter index and `real` its
    // plain value, handed to `h.setReal` in list order before the first block.
    struct Setting
    {
        int index;
        float real;
    };

    /** Something the host does before the block that begins at `beat`. */
    struct Action
    {
        // A `set` changes one parameter. A `stop` runs `value` beats of blocks with `playing` off.
        // A `restartAt` calls `h.startAt` with `value` as the new host beat. `noteOn` and
        // `noteOff` put a key event for note `index` at sample 0 of the next block.
        enum Kind { set, stop, restartAt, noteOn, noteOff };

        // Compared through `sampleOf` with `h.now`. `h.now` keeps counting through stopped
        // stretches and relocations, so this beat is time since the run began, not the host
        // position.
        double beat;            // host beats from the start of the run (the run's own clock)
        Kind kind;
        int index = 0;          // set: parameter; noteOn/noteOff: note
        // Held as a float, so a stop length or restart beat passes through float precision before
        // `sampleOf` or `startAt` sees it.
        float value = 0.0f;     // set: real value; stop: beats stopped; restartAt: host beat
    };

    // One row of the table: the name also names the golden file and the test, `beats` is the run's
    // length on its own clock, and `startBeat` is the host beat the run starts from (0 unless
    // given).
    struct GoldenCase
    {
        const char* name;
        double sampleRate;
        double bpm;
        double beats;
        std::vector<Setting> settings;
        // Called with a block counter that only grows, shared by stopped and playing blocks. Its
        // result is then cut short by the run's end and by the next action.
        std::function<int (int)> blockSize;    // by block number
        std::vector<Action> actions;
        double startBeat = 0.0;
    };

    // The block number is ignored: every block asks for `n` samples.
    std::function<int (int)> fixed (int n)     { return [n] (int) { return n; }; }

    // The `juce::Random` sits behind a `shared_ptr` because the lambda is not `mutable`. Its
    // captures are const, so only a pointer lets `nextInt` advance the generator between calls.
    // Sizes run from 1 to `maxSize`, since `nextInt (maxSize)` gives 0 to `maxSize - 1`.
    std::function<int (int)> randomSizes (juce::int64 seed, int maxSize)
    {
        auto rng = std::make_shared<juce::Random> (seed);
        return [rng, maxSize] (int) { return 1 + rng->nextInt (maxSize); };
    }

    // Joins two setting lists. Settings are applied in list order, so if both lists set one index,
    // the right-hand value wins.
    std::vector<Setting> operator+ (std::vector<Setting> a, const std::vector<Setting>& b)
    {
        a.insert (a.end(), b.begin(), b.end());
        return a;
    }

    // The `seqSize` parameter holds the length minus one, so `sizes (4, 3, 5)` writes 3, 2 and 4
    // to the three blocks.
    std::vector<Setting> sizes (int a, int b, int c)
    {
        return { { ParamIndex::blockBase (0) + ParamIndex::seqSize, (float) (a - 1) },
                 { ParamIndex::blockBase (1) + ParamIndex::seqSize, (float) (b - 1) },
                 { ParamIndex::blockBase (2) + ParamIndex::seqSize, (float) (c - 1) } };
    }

    /** Distinct pitches and octaves, a few steps off, mixed gates and velocities. */
    std::vector<Setting> melody()
    {
        // Step `k` counts 0 to 23 across all three blocks. For example, `k` = 3 gives pitch 15 %
        // 12 = 3, octave 3, velocity 0.5, gate 9/10 = 0.9 and aux 21 % 9 / 8 = 0.375.
        std::vector<Setting> s;

        for (int block = 0; block < 3; ++block)
        {
            for (int step = 0; step < 8; ++step)
            {
                const int k = block * 8 + step;
                s.push_back ({ ParamIndex::stepParam (block, Lane::pitch, step), (float) ((k * 5) % 12) });
                s.push_back ({ ParamIndex::stepParam (block, Lane::oct, step), (float) (k % 5) });
                s.push_back ({ ParamIndex::stepParam (block, Lane::velo, step), 0.2f + 0.1f * (float) (k % 8) });
                s.push_back ({ ParamIndex::stepParam (block, Lane::gate, step), (float) ((k * 3) % 11) / 10.0f });
                s.push_back ({ ParamIndex::stepParam (block, Lane::aux, step), (float) ((k * 7) % 9) / 8.0f });
            }
        }

        // One step per block is switched off: step 2 of block 0, step 5 of block 1 and step 0 of
        // block 2.
        s.push_back ({ ParamIndex::stepParam (0, Lane::onoff, 2), 0.0f });
        s.push_back ({ ParamIndex::stepParam (1, Lane::onoff, 5), 0.0f });
        s.push_back ({ ParamIndex::stepParam (2, Lane::onoff, 0), 0.0f });
        return s;
    }

    // The same gate value for all 24 steps of the three blocks.
    std::vector<Setting> allGates (float g)
    {
        std::vector<Setting> s;

        for (int block = 0; block < 3; ++block)
            for (int step = 0; step < 8; ++step)
                s.push_back ({ ParamIndex::stepParam (block, Lane::gate, step), g });

        return s;
    }

    // `chainerStepSize` holds the length minus two, so a length of 2 writes 0 and a length of 16
    // writes 14. `steps` fill consecutive indices from `chainerFirstStep`, and an empty list
    // leaves the chain's steps as they were.
    std::vector<Setting> chain (int direction, int length, std::vector<int> steps = {})
    {
        std::vector<Setting> s { { ParamIndex::chainerSeqDir, (float) direction },
                                 { ParamIndex::chainerStepSize, (float) (length - 2) } };

        for (size_t k = 0; k < steps.size(); ++k)
            s.push_back ({ ParamIndex::chainerFirstStep + (int) k, (float) steps[k] });

        return s;
    }

    // Sets each block's `seqDir` to the given value.
    std::vector<Setting> dirs (int a, int b, int c)
    {
        return { { ParamIndex::blockBase (0) + ParamIndex::seqDir, (float) a },
                 { ParamIndex::blockBase (1) + ParamIndex::seqDir, (float) b },
                 { ParamIndex::blockBase (2) + ParamIndex::seqDir, (float) c } };
    }

    Setting swing (float x)                 { return { ParamIndex::swing, x }; }

    // The sub-parameter follows the target: 1 uses `auxTargetSubSeq`, 2 uses `auxTargetSubMidi`,
    // and any other value uses `auxTargetSubCC`. So `aux (3, 75)` writes 3 to `auxTarget` and 75
    // to `auxTargetSubCC`.
    std::vector<Setting> aux (int target, int sub)
    {
        const int subIndex = target == 1 ? ParamIndex::auxTargetSubSeq
                           : target == 2 ? ParamIndex::auxTargetSubMidi
                                         : ParamIndex::auxTargetSubCC;
        return { { ParamIndex::auxTarget, (float) target }, { subIndex, (float) sub } };
    }

    // `stopAt` and `restartAt` carry their beat count in `value`. The key helpers keep `value` at
    // 0 and put the note in `index`.
    Action setAt (double beat, int index, float real)   { return { beat, Action::set, index, real }; }
    Action stopAt (double beat, double beatsStopped)    { return { beat, Action::stop, 0, (float) beatsStopped }; }
    Action restartAt (double beat, double hostBeat)     { return { beat, Action::restartAt, 0, (float) hostBeat }; }
    Action keyDown (double beat, int note)              { return { beat, Action::noteOn, note }; }
    Action keyUp (double beat, int note)                { return { beat, Action::noteOff, note }; }

    // The table is built once. Each row gives name, sample rate, BPM, run length in beats,
    // settings, block sizes, actions and, optionally, the start beat.
    const std::vector<GoldenCase>& goldenCases()
    {
        static const std::vector<GoldenCase> cases {
            { "DefaultPattern",            48000.0, 120.0, 12.0, {}, fixed (256), {} },
            { "DefaultBlocksOfOne",        48000.0, 120.0,  6.0, {}, fixed (1), {} },
            { "DefaultBlocksOf8192",       48000.0, 120.0, 16.0, {}, fixed (8192), {} },
            { "DefaultRandomBlocks",       44100.0, 133.0, 12.0, {}, randomSizes (1, 8192), {} },
            { "DefaultFarIntoTheSong",     48000.0, 127.0, 10.0, {}, fixed (512), {}, 20000.0 },
            { "Sizes123",                  48000.0, 120.0, 12.0, sizes (1, 2, 3) + melody(), fixed (256), {} },
            { "Sizes456",                  44100.0, 97.0,  12.0, sizes (4, 5, 6) + melody(), fixed (333), {} },
            { "Sizes781",                  96000.0, 174.0, 12.0, sizes (7, 8, 1) + melody(), fixed (1024), {} },
            { "Sizes888Rate192k",          192000.0, 300.0, 16.0, sizes (8, 8, 8) + melody(), fixed (4096), {} },
            { "Sizes352Tempo40",           44100.0, 40.0,   6.0, sizes (3, 5, 2) + melody(), randomSizes (2, 2048), {} },
            { "ReverseAndForward",         48000.0, 140.0, 12.0, sizes (5, 3, 8) + dirs (1, 0, 1) + melody(), fixed (128), {} },
            { "DirectionOutOfRange",       48000.0, 120.0,  8.0, sizes (4, 6, 7) + dirs (1, 1, 0) + melody(), fixed (64), {} },
            { "Swing03",                   48000.0, 120.0, 12.0, sizes (4, 6, 8) + melody() + std::vector<Setting> { swing (0.3f) }, fixed (256), {} },
            { "Swing06",                   44100.0, 151.0, 12.0, sizes (2, 5, 8) + melody() + std::vector<Setting> { swing (0.6f) }, fixed (100), {} },
            { "Swing09",                   88200.0, 88.0,  12.0, sizes (3, 4, 7) + melody() + std::vector<Setting> { swing (0.9f) }, randomSizes (3, 1000), {} },
            { "SwingExtremes",             48000.0, 120.0, 12.0, sizes (8, 2, 4) + melody(), fixed (480),
              { setAt (4.0, ParamIndex::swing, 0.0f), setAt (8.0, ParamIndex::swing, 1.0f) } },
            { "GateZero",                  48000.0, 120.0,  8.0, sizes (4, 7, 3) + allGates (0.0f), fixed (256), {} },
            { "GateLegato",                48000.0, 120.0,  8.0, sizes (4, 7, 3) + allGates (1.0f) + std::vector<Setting> { swing (0.8f) }, fixed (256), {} },
            { "ChainForward2",             48000.0, 120.0,  8.0, melody() + chain (0, 2, { 2, 1 }), fixed (256), {} },
            { "ChainReverse5",             48000.0, 110.0, 12.0, sizes (3, 4, 5) + melody() + chain (1, 5, { 0, 1, 2, 1, 0 }), fixed (256), {} },
            { "ChainPingPong7",            48000.0, 130.0, 16.0, sizes (3, 4, 5) + melody() + chain (2, 7, { 0, 1, 2, 2, 1, 0, 1 }), fixed (512), {} },
            { "ChainPingPongEnds16",       44100.0, 200.0, 36.0, sizes (2, 4, 6) + melody() + chain (3, 16, { 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 1 }), fixed (2048), {} },
            { "ChainPingPong2",            48000.0, 120.0,  8.0, melody() + chain (2, 2, { 1, 2 }), fixed (256), {} },
            { "AuxDelay",                  48000.0, 120.0, 12.0, sizes (4, 3, 8) + melody() + aux (1, 1), fixed (256), {} },
            { "AuxDelaySwing",             44100.0, 123.0, 12.0, sizes (2, 5, 6) + melody() + aux (1, 1) + std::vector<Setting> { swing (0.75f) }, randomSizes (4, 700), {} },
            { "ModWheel",                  48000.0, 120.0,  8.0, sizes (4, 3, 5) + melody() + aux (2, 1), fixed (256),
              { stopAt (6.0, 0.5), restartAt (6.0, 6.0) } },
            { "PitchBend",                 48000.0, 120.0,  8.0, sizes (4, 3, 5) + melody() + aux (2, 2), fixed (256),
              { setAt (4.0, ParamIndex::auxTargetSubMidi, 1.0f) } },
            { "ControllerCC",              48000.0, 120.0,  8.0, sizes (6, 3, 5) + melody() + aux (3, 75), fixed (300),
              { setAt (5.0, ParamIndex::auxTargetSubCC, 0.0f) } },
            { "PitchMapping",              48000.0, 120.0,  8.0,
              sizes (8, 3, 5) + melody() + std::vector<Setting> { { ParamIndex::scale, 9.0f }, { ParamIndex::root, 3.0f },
                                                                 { ParamIndex::globalOctave, 3.0f }, { ParamIndex::transposition, 17.0f } },
              fixed (256), { setAt (4.0, ParamIndex::transpositionOnOff, 0.0f), setAt (6.0, ParamIndex::scale, 13.0f) } },
            { "MuteAndChannel",            48000.0, 120.0, 10.0, sizes (4, 3, 5) + melody() + aux (2, 1), fixed (256),
              { setAt (2.1, ParamIndex::midiOutMute, 1.0f), setAt (4.6, ParamIndex::midiOutMute, 0.0f),
                setAt (6.3, ParamIndex::midiOutChannel, 9.0f), setAt (8.2, ParamIndex::midiOutChannel, 15.0f) } },
            { "ChangesWhilePlaying",       48000.0, 120.0, 12.0, melody(), fixed (200),
              { setAt (2.2, ParamIndex::blockBase (0) + ParamIndex::seqSize, 6.0f),
                setAt (3.7, ParamIndex::blockBase (1) + ParamIndex::seqDir, 1.0f),
                setAt (5.5, ParamIndex::chainerSeqDir, 2.0f),
                setAt (7.05, ParamIndex::chainerFirstStep, 2.0f),
                setAt (8.4, ParamIndex::blockBase (2) + ParamIndex::seqSnapshot, 3.0f),
                setAt (9.3, ParamIndex::auxTarget, 1.0f), setAt (9.3, ParamIndex::auxTargetSubSeq, 1.0f) } },
            { "TriggerMidi1",              48000.0, 120.0, 10.0, sizes (4, 3, 5) + melody() + std::vector<Setting> { { ParamIndex::trigMode, 1.0f } },
              fixed (256), { keyDown (2.37, 60), keyUp (3.1, 60) } },
            { "TriggerMidi1LateInBeat",    48000.0, 120.0, 10.0, sizes (4, 3, 5) + melody() + std::vector<Setting> { { ParamIndex::trigMode, 1.0f } },
              fixed (128), { keyDown (2.81, 64) } },
            { "TriggerMidi2",              44100.0, 131.0, 12.0, sizes (4, 6, 2) + melody() + std::vector<Setting> { { ParamIndex::trigMode, 2.0f } },
              fixed (256), { keyDown (1.2, 60), keyUp (3.9, 60), keyDown (5.6, 62), keyUp (6.2, 62), keyDown (7.0, 65), keyUp (11.0, 65) } },
            { "TriggerMidi2LateKeys",      48000.0, 120.0, 12.0, sizes (4, 6, 2) + melody() + std::vector<Setting> { { ParamIndex::trigMode, 2.0f } },
              fixed (64), { keyDown (1.7, 60), keyUp (4.55, 60), keyDown (5.9, 62), keyUp (9.2, 62) } },
            { "StopAndRestartOnBeats",     48000.0, 120.0, 14.0, sizes (4, 3, 8) + melody(), fixed (256),
              { stopAt (3.6, 1.0), restartAt (3.6, 8.0), stopAt (7.25, 0.3), restartAt (7.25, 2.0) } },
            { "StopLongEnoughForTheSweep", 48000.0, 120.0, 10.0, melody(), fixed (64),
              { stopAt (3.3, 2.0), restartAt (3.3, 0.0) } },
            { "TempoExtremesSmallBlocks",  44100.0, 300.0, 16.0, sizes (8, 7, 6) + melody() + chain (0, 3, { 0, 1, 2 }),
              fixed (7), {} },

            // The transport's decisions: where a run starts, relocations, the
            // stop sweep and the trigger gates.
            { "StartOffBeat",              48000.0, 120.0, 10.0, sizes (4, 3, 5) + melody(), fixed (256), {}, 3.37 },
            { "StartHalfSampleBeforeBeat", 48000.0, 120.0,  8.0, sizes (4, 3, 5) + melody(), fixed (300), {}, 5.0 - 1.0e-5 },
            { "StartInCountIn",            44100.0, 97.0,   8.0, sizes (4, 3, 5) + melody(), fixed (512), {}, -1.3 },
            { "RelocateWhilePlaying",      48000.0, 120.0, 14.0, sizes (4, 6, 2) + melody() + chain (0, 5, { 0, 1, 2, 1, 0 }), fixed (256),
              { restartAt (3.3, 1.6), restartAt (6.1, 12.0), restartAt (9.45, 20.93) } },
            { "RelocateIntoCountIn",       48000.0, 120.0, 10.0, sizes (4, 3, 5) + melody(), fixed (200),
              { restartAt (4.4, -0.7) } },
            { "RelocateBeforeFirstStep",   48000.0, 120.0, 10.0, sizes (4, 3, 5) + melody(), fixed (128),
              { restartAt (0.2, 7.3) }, 2.6 },
            { "StopShortThenLong",         48000.0, 120.0, 12.0, sizes (4, 3, 5) + melody() + aux (2, 1), fixed (256),
              { stopAt (2.6, 0.2), restartAt (2.6, 2.6), stopAt (6.2, 3.0), restartAt (6.2, 1.5) } },
            { "TriggerMidi1StopClearsLatch", 48000.0, 120.0, 12.0, sizes (4, 3, 5) + melody() + std::vector<Setting> { { ParamIndex::trigMode, 1.0f } },
              fixed (256), { keyDown (1.5, 60), keyUp (1.7, 60), stopAt (4.0, 0.5), restartAt (4.0, 4.0), keyDown (6.3, 61),
                             restartAt (8.2, 3.1) } },
            { "TriggerMidi1WaitsOverRelocation", 48000.0, 120.0, 10.0, sizes (4, 3, 5) + melody() + std::vector<Setting> { { ParamIndex::trigMode, 1.0f } },
              fixed (256), { restartAt (1.3, 0.55), keyDown (3.4, 60) }, 1.6 },
            { "TriggerMidi2ModeSwitches",  48000.0, 120.0, 12.0, sizes (4, 3, 5) + melody() + std::vector<Setting> { { ParamIndex::trigMode, 2.0f } },
              fixed (256), { setAt (2.3, ParamIndex::trigMode, 0.0f), setAt (5.2, ParamIndex::trigMode, 2.0f),
                             keyDown (6.6, 60), setAt (7.7, ParamIndex::trigMode, 1.0f), setAt (8.8, ParamIndex::trigMode, 2.0f),
                             keyUp (9.5, 60), setAt (10.1, ParamIndex::trigMode, 0.0f) } },
            { "TriggerMidi2StartOffBeat",  48000.0, 120.0, 10.0, sizes (4, 3, 5) + melody() + std::vector<Setting> { { ParamIndex::trigMode, 2.0f } },
              fixed (256), { keyDown (1.3, 60), keyUp (3.2, 60), restartAt (4.0, 9.6), keyDown (5.1, 60), keyUp (7.0, 60) }, 2.45 },
            { "TriggerMidi2ChainChangesWhileUp", 48000.0, 120.0, 14.0, sizes (4, 3, 5) + melody() + chain (1, 5, { 0, 1, 2, 1, 0 })
                                                                       + std::vector<Setting> { { ParamIndex::trigMode, 2.0f } },
              fixed (256), { keyDown (1.0, 60), keyUp (2.6, 60),
                             setAt (3.1, ParamIndex::chainerSeqDir, 0.0f), setAt (3.3, ParamIndex::chainerFirstStep, 2.0f),
                             keyDown (4.3, 62), keyUp (6.4, 62),
                             setAt (6.9, ParamIndex::chainerSnapshot, 2.0f), setAt (7.2, ParamIndex::chainerSeqDir, 1.0f),
                             setAt (7.4, ParamIndex::chainerStepSize, 1.0f),
                             keyDown (8.2, 64), keyUp (10.0, 64), stopAt (10.5, 0.4), setAt (10.6, ParamIndex::chainerSeqDir, 0.0f),
                             restartAt (10.5, 10.5), keyDown (11.3, 65) } },
            { "TriggerMidi2RestartsWithinABeatWhileUp", 48000.0, 120.0, 12.0, sizes (4, 3, 5) + melody() + std::vector<Setting> { { ParamIndex::trigMode, 2.0f } },
              fixed (256), { keyDown (1.0, 60), keyUp (2.2, 60), stopAt (3.0, 0.3), restartAt (3.0, 7.6), keyDown (4.9, 62), keyUp (6.5, 62),
                             stopAt (7.0, 4.0), restartAt (7.0, 13.35), keyDown (9.2, 64) } },
            { "TriggerMidi2RelocatedBeforeTheStartWhileUp", 48000.0, 120.0, 10.0, sizes (4, 3, 5) + melody() + std::vector<Setting> { { ParamIndex::trigMode, 2.0f } },
              fixed (256), { restartAt (0.5, 4.3), keyDown (2.0, 60), keyUp (5.0, 60) }, -3.0 },
            { "TriggerMidi2RelocateWhileHeld", 44100.0, 133.0, 12.0, sizes (5, 3, 7) + melody() + std::vector<Setting> { { ParamIndex::trigMode, 2.0f } },
              fixed (333), { keyDown (1.2, 60), restartAt (3.7, 0.4), keyUp (5.5, 60), restartAt (6.1, 2.7), keyDown (7.3, 60),
                             restartAt (9.0, -0.5) } },
        };
        // The same vector is returned on every call.
        return cases;
    }

    /** The messages of a run, a line each: absolute sample and the bytes in hex. */
    std::string playCase (const GoldenCase& c)
    {
        // The harness runs at the case's rate. 8192 is the largest block any row can ask for:
        // `fixed (8192)` and `randomSizes (…, 8192)`.
        ProcessorHarness h (c.sampleRate, 8192);
        h.bpm = c.bpm;
        h.startAt (c.startBeat);

        for (const auto& s : c.settings)
            h.setReal (s.index, s.real);

        // For example, 48 kHz at 120 BPM gives 24000 samples a beat, so `sampleOf (2.37)` is 56880
        // and a 12-beat run ends at sample 288000.
        const double samplesPerBeat = 60.0 * c.sampleRate / c.bpm;
        auto sampleOf = [&] (double beat) { return (juce::int64) std::llround (beat * samplesPerBeat); };
        const auto total = sampleOf (c.beats);

        auto actions = c.actions;
        // `stable_sort` keeps list order among actions on the same beat. So `stopAt (3.6, 1.0)`
        // still runs before `restartAt (3.6, 8.0)`, and rows may list actions out of beat order.
        std::stable_sort (actions.begin(), actions.end(), [] (const auto& a, const auto& b) { return a.beat < b.beat; });
        size_t next = 0;
        int block = 0;
        juce::MidiBuffer input;

        while (h.now < total)
        {
            // Cleared for every block, so each key event is sent once.
            input.clear();

            // Fires every action whose sample has arrived. Blocks are cut at the next action's
            // sample, so an action normally fires at its exact sample. After a stop, `h.now` has
            // moved on by the stopped time. For example, after `stopAt (3.6, 1.0)` the clock reads
            // 4.6 beats, so a `restartAt` at 3.6 fires right away in the same pass.
            for (; next < actions.size() && sampleOf (actions[next].beat) <= h.now; ++next)
            {
                const auto& a = actions[next];

                switch (a.kind)
                {
                    case Action::set:
                        h.setReal (a.index, a.value);
                        break;
                    case Action::stop:
                    {
                        // The stopped stretch ends at a set sample. For example, 0.5 beats at
                        // 24000 samples a beat ends 12000 samples later.
                        const auto until = h.now + sampleOf (a.value);
                        h.playing = false;

                        // Each stopped block is cut at `until`, so the stretch ends on that
                        // sample. `block++` keeps the block-size sequence going through the stop.
                        while (h.now < until)
                            h.runBlock ((int) juce::jmin ((juce::int64) c.blockSize (block++), until - h.now));

                        // Playing resumes straight after the stretch, in the same pass, so later
                        // actions that are already due still fire before the next block.
                        h.playing = true;
                        break;
                    }
                    case Action::restartAt:
                        h.startAt (a.value);
                        break;
                    case Action::noteOn:
                        // Channel 1, velocity 100, at sample 0 of the block. Because the block
                        // starts at the action's sample, the key lands on it.
                        input.addEvent (juce::MidiMessage::noteOn (1, a.index, (juce::uint8) 100), 0);
                        break;
                    case Action::noteOff:
                        input.addEvent (juce::MidiMessage::noteOff (1, a.index), 0);
                        break;
                }
            }

            // The next block is never longer than what is left of the run.
            auto n = juce::jmin ((juce::int64) c.blockSize (block++), total - h.now);

            // The block also ends where the next action is due, so that action fires at the start
            // of the following block.
            if (next < actions.size())
                n = juce::jmin (n, sampleOf (actions[next].beat) - h.now);

            // At least one sample per block, so `h.now` always moves forward and the loop ends.
            h.runBlock ((int) juce::jmax ((juce::int64) 1, n), input);
        }

        // The run ends with `h.stop`, so anything it logs is part of the list too.
        h.stop (60);

        std::ostringstream out;

        // Each line is the absolute sample in decimal, then each byte in unpadded hex. For
        // example, a note-on at sample 24000 of note 60 with velocity 100 reads `24000 90 3c 64`.
        // `std::dec` resets the stream so the next sample prints in decimal.
        for (const auto& e : h.log.all())
        {
            out << e.sample;

            for (int i = 0; i < e.message.getRawDataSize(); ++i)
                out << ' ' << std::hex << (int) e.message.getRawData()[i] << std::dec;

            out << '\n';
        }

        return out.str();
    }

    juce::File goldenFile (const GoldenCase& c)
    {
        // The path is `<QVKRT_TEST_DATA_DIR>/golden/<case name>.txt`.
        return juce::File (QVKRT_TEST_DATA_DIR).getChildFile ("golden").getChildFile (juce::String (c.name) + ".txt");
    }

    // A parameterised fixture: the single test runs once per row of `goldenCases`.
    class GoldenOutput : public ::testing::TestWithParam<GoldenCase> {};

    // gtest calls this to print the parameter, so failures show the case's name instead of a dump
    // of the struct's bytes.
    void PrintTo (const GoldenCase& c, std::ostream* os)     { *os << c.name; }
}

TEST_P (GoldenOutput, SameMessagesAtTheSameSamples)
{
    const auto& c = GetParam();
    const auto actual = playCase (c);
    const auto file = goldenFile (c);

    // Only whether the variable exists is checked, so any value, even `0`, switches to recording.
    if (std::getenv ("QVKRT_RECORD_GOLDEN") != nullptr)
    {
        file.getParentDirectory().createDirectory();
        // Plain text with no byte-order mark and `\n` line ends, so the saved file loads back as
        // exactly the string that was built.
        ASSERT_TRUE (file.replaceWithText (actual, false, false, "\n"));
        return;
    }

    // A case with no golden file fails and prints the path it looked for.
    ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();
    const auto expected = file.loadFileAsString().toStdString();
    // A golden list of 20 lines or fewer is refused, so a run that sends almost nothing cannot
    // pass by matching an almost empty recording.
    ASSERT_GT (std::count (expected.begin(), expected.end(), '\n'), 20) << "a golden list with hardly any events";

    if (actual == expected)
        return;

    // Name the first line that differs.
    std::istringstream a (actual), e (expected);
    // `std::getline` clears its string before reading, so when one list runs out, its side
    // compares as an empty line.
    std::string la, le;

    // Walks both lists in step. `ASSERT_EQ` ends the test at the first line that differs and
    // reports its number.
    for (int line = 1;; ++line)
    {
        const bool moreA = (bool) std::getline (a, la);
        const bool moreE = (bool) std::getline (e, le);

        if (! moreA && ! moreE)
            break;

        ASSERT_EQ (la, le) << "first difference at event " << line;
    }
}

// Test names come from the case names, so each name must be unique and made only of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P (Cases, GoldenOutput, ::testing::ValuesIn (goldenCases()),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
