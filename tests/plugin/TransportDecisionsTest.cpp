// The processor's transport decisions, block by block, without an engine:
// where a run starts, relocations, the stop sweep's countdown, the trigger
// gates and bypass. The golden output cases check the same decisions
// carried out by the processor.

#include "plugin/TransportDecisionsPerBlock.h"

#include "engine/PlayModes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    using Gate = TransportDecisions::Gate;
    using Relocation = TransportDecisions::Relocation;

    constexpr double rate = 48000.0;
    // 120 / (60 * 48000) is 1/24000 of a beat per sample, so a 512-sample block advances about
    // 0.02133 beats. The test expects the decisions to report exactly this value on every playing
    // block.
    constexpr double beatsPerSample = 120.0 / (60.0 * rate);

    /** One block: what the host reports, the keys before it, and what must be decided. */
    struct Step
    {
        bool playing = true;
        double beat = 0.0;
        bool relocated = false;
        int numSamples = 512;
        int mode = TriggerMode::normal;
        std::string keys;                // 'd' key down, 'u' key up, 'b' a bypassed block, before the block

        // Expected.
        Gate gate = Gate::open;
        // The first sample of the block from which the engine runs. It is 0 when the start beat
        // lies at or before the block, and numSamples when the beat is not reached within the
        // block.
        int runFrom = 0;
        // Stopped blocks reset this to false, and the test checks it is false on every stopped
        // block.
        bool synced = true;
        Relocation relocation = Relocation::none;
        bool startWithinBeat = false;
        bool started = false;
        bool stopped = false;
        // Only the block after the sweep expects false, and the gate is then left unchecked.
        bool runsEngine = true;
        bool sweep = false;
    };

    struct DecisionCase
    {
        const char* name;
        std::vector<Step> steps;
    };

    // A playing block at the given beat, expecting an open gate, a run from sample 0, sync and no
    // relocation.
    Step at (double beat)                   { Step s; s.beat = beat; return s; }
    Step stoppedBlock (int numSamples = 512)
    {
        Step s;
        s.playing = false;
        s.numSamples = numSamples;
        s.synced = false;
        return s;
    }

    // Copies the step and applies a captureless lambda, which converts to the function pointer, so
    // each table entry stays one expression.
    Step with (Step s, void (*change) (Step&))  { change (s); return s; }

    /** n stopped blocks before the sweep, then the sweeping one. */
    std::vector<Step> stopUntilSweep (int numSamples = 512)
    {
        // Only the first stopped block reports the stop.
        std::vector<Step> steps;
        steps.push_back (with (stoppedBlock (numSamples), [] (Step& s) { s.stopped = true; }));

        // Adds stopCountdownBlocks - 2 blocks. With the first and the last block, the sweeping
        // block is the stopCountdownBlocks-th stopped block.
        for (int k = 2; k < TransportDecisions::stopCountdownBlocks; ++k)
            steps.push_back (stoppedBlock (numSamples));

        auto last = stoppedBlock (numSamples);
        // A sweep is expected only in blocks of at least 128 samples; SweepSkippedInShortBlocks
        // uses 64 and expects none.
        last.sweep = numSamples >= 128;
        steps.push_back (last);

        // The block after the sweep no longer runs the engine.
        auto after = stoppedBlock (numSamples);
        after.runsEngine = false;
        steps.push_back (after);
        return steps;
    }

    // Takes the left side by value and appends to that copy, so the case lists can be chained with
    // +.
    std::vector<Step> operator+ (std::vector<Step> a, const std::vector<Step>& b)
    {
        a.insert (a.end(), b.begin(), b.end());
        return a;
    }

    // Built once on the first call and shared by the test instantiation. In the start cases the
    // run waits for beat 0. At -512.5 samples even sample 511 is still 1.5 samples short, so
    // runFrom is 512 (the whole block) and the block is not synced. At -0.5 samples runFrom is 1.
    // The quarter-sample case gives 1 in the same way.
    const std::vector<DecisionCase>& decisionCases()
    {
        // A host relocation into the count-in restarts at the song start: at -100.5 samples the
        // run begins at sample 101. A relocation flag before the run ever began is no jump and
        // starts within the beat instead. A restart after the sweep, or before it, reports
        // started.
        static const std::vector<DecisionCase> cases {
            { "StartOnABeat", { at (4.0), at (4.0 + 512 * beatsPerSample) } },
            { "StartWithinABeat", { with (at (4.37), [] (Step& s) { s.startWithinBeat = true; }), at (4.37 + 512 * beatsPerSample) } },
            { "StartHalfASampleBeforeABeat", { with (at (5.0 - 0.25 * beatsPerSample), [] (Step& s) { s.runFrom = 1; }) } },
            { "StartInTheCountIn", {
                  with (at (-512.5 * beatsPerSample), [] (Step& s) { s.runFrom = 512; s.synced = false; }),
                  with (at (-0.5 * beatsPerSample), [] (Step& s) { s.runFrom = 1; }),
                  at (511.5 * beatsPerSample) } },
            { "RelocationJumps", {
                  at (2.0),
                  with (at (7.25), [] (Step& s) { s.relocated = true; s.relocation = Relocation::jump; }),
                  at (7.25 + 512 * beatsPerSample) } },
            { "RelocationIntoTheCountInStartsOver", {
                  at (2.0),
                  with (at (-100.5 * beatsPerSample), [] (Step& s) { s.relocated = true; s.relocation = Relocation::backToSongStart; s.runFrom = 101; }) } },
            { "RelocationBeforeTheStartBeatIsNoJump", {
                  with (at (-1000 * beatsPerSample), [] (Step& s) { s.runFrom = 512; s.synced = false; }),
                  with (at (3.5), [] (Step& s) { s.relocated = true; s.startWithinBeat = true; }) } },
            { "StopSweepAfterFiftyBlocks", std::vector<Step> { at (1.0) } + stopUntilSweep()
                  + std::vector<Step> { with (at (1.0), [] (Step& s) { s.started = true; }) } },
            { "SweepSkippedInShortBlocks", std::vector<Step> { at (1.0) } + stopUntilSweep (64) },
            { "RestartBeforeTheSweep", {
                  at (1.0), with (stoppedBlock(), [] (Step& s) { s.stopped = true; }), stoppedBlock(),
                  with (at (3.0), [] (Step& s) { s.started = true; }) } },
            { "Midi1WaitsForAKey", {
                  with (at (1.0), [] (Step& s) { s.mode = TriggerMode::midi1; s.gate = Gate::waiting; }),
                  with (at (1.0 + 512 * beatsPerSample), [] (Step& s) { s.mode = TriggerMode::midi1; s.keys = "du"; }),
                  with (at (1.0 + 1024 * beatsPerSample), [] (Step& s) { s.mode = TriggerMode::midi1; }) } },
            { "Midi1LatchClearedByAStop", {
                  with (at (1.0), [] (Step& s) { s.mode = TriggerMode::midi1; s.keys = "d"; }),
                  with (stoppedBlock(), [] (Step& s) { s.mode = TriggerMode::midi1; s.stopped = true; s.gate = Gate::waiting; }),
                  with (at (1.0), [] (Step& s) { s.mode = TriggerMode::midi1; s.started = true; s.gate = Gate::waiting; }) } },
            { "Midi2ClosesOnceThenStaysClosed", {
                  with (at (1.0), [] (Step& s) { s.mode = TriggerMode::midi2; s.gate = Gate::closing; }),
                  with (at (1.0 + 512 * beatsPerSample), [] (Step& s) { s.mode = TriggerMode::midi2; s.gate = Gate::closed; }),
                  with (at (1.0 + 1024 * beatsPerSample), [] (Step& s) { s.mode = TriggerMode::midi2; s.keys = "d"; }),
                  with (at (1.0 + 1536 * beatsPerSample), [] (Step& s) { s.mode = TriggerMode::midi2; }),
                  with (at (1.0 + 2048 * beatsPerSample), [] (Step& s) { s.mode = TriggerMode::midi2; s.keys = "u"; s.gate = Gate::closing; }),
                  with (at (1.0 + 2560 * beatsPerSample), [] (Step& s) { s.mode = TriggerMode::midi2; s.gate = Gate::closed; }),
                  with (at (1.0 + 3072 * beatsPerSample), [] (Step& s) { s.mode = TriggerMode::midi2; s.keys = "du"; s.gate = Gate::closed; }) } },
            { "Midi2ClosesAgainAfterAnotherMode", {
                  with (at (1.0), [] (Step& s) { s.mode = TriggerMode::midi2; s.gate = Gate::closing; }),
                  at (1.0 + 512 * beatsPerSample),
                  with (at (1.0 + 1024 * beatsPerSample), [] (Step& s) { s.mode = TriggerMode::midi2; s.gate = Gate::closing; }) } },
            { "Midi2ClosesAtAStop", {
                  with (at (1.0), [] (Step& s) { s.mode = TriggerMode::midi2; s.keys = "d"; }),
                  with (at (1.0 + 512 * beatsPerSample), [] (Step& s) { s.mode = TriggerMode::midi2; }),
                  with (stoppedBlock(), [] (Step& s) { s.mode = TriggerMode::midi2; s.stopped = true; s.gate = Gate::closing; }),
                  with (stoppedBlock(), [] (Step& s) { s.mode = TriggerMode::midi2; s.gate = Gate::closed; }) } },
            { "BypassStartsOverAtTheNextBeat", {
                  at (1.0),
                  with (at (1.5), [] (Step& s) { s.keys = "bb"; s.started = true; s.startWithinBeat = true; }) } },
            { "BypassWhileStoppedKeepsTheLatch", {
                  with (at (1.0), [] (Step& s) { s.mode = TriggerMode::midi1; s.keys = "d"; }),
                  with (stoppedBlock(), [] (Step& s) { s.mode = TriggerMode::midi1; s.keys = "b"; }),
                  with (at (2.0), [] (Step& s) { s.mode = TriggerMode::midi1; s.started = true; }) } },
        };
        // In midi1 the gate waits until a key goes down and then stays open until a stop clears
        // it, while a bypass does not clear it. In midi2 the gate closes over one block and stays
        // closed. A held key opens it, releasing closes it again, and a down-up pair within one
        // block leaves it closed. Switching modes and back closes it anew.
        return cases;
    }

    class Decisions : public ::testing::TestWithParam<DecisionCase> {};

    // Prints the case name in failure messages instead of the struct's bytes.
    void PrintTo (const DecisionCase& c, std::ostream* os)     { *os << c.name; }
}

// One TransportDecisions gets every step of the case in order, so latches, countdowns and the run
// position carry from block to block.
TEST_P (Decisions, BlockByBlock)
{
    TransportDecisions d;
    d.setSampleRate (rate);
    // Counts bypassed blocks over the whole case. bypassBlock must return true only for the first
    // one, so "bb" expects true and then false.
    int bypassedBlocks = 0;

    for (size_t k = 0; k < GetParam().steps.size(); ++k)
    {
        const auto& s = GetParam().steps[k];
        SCOPED_TRACE ("block " + std::to_string (k));

        // Keys and bypasses are applied before the block they belong to, as the Step comment says.
        for (const char key : s.keys)
        {
            if (key == 'd')      d.keyDown();
            else if (key == 'u') d.keyUp();
            else if (key == 'b') EXPECT_EQ (d.bypassBlock(), bypassedBlocks++ == 0);
        }

        // The tempo is always 120 BPM, and a beat position is reported only while playing.
        TransportTracker::Block host;
        host.isPlaying = s.playing;
        host.hasTempo = true;
        host.bpm = 120.0;
        host.hasBeatPosition = s.playing;
        host.beatPosition = s.beat;
        host.relocated = s.relocated;

        const auto b = d.nextBlock (host, s.numSamples, s.mode);

        EXPECT_EQ (b.playing, s.playing);
        EXPECT_EQ (b.runsEngine, s.runsEngine);

        // The gate matters only when the engine runs, so it is compared only then.
        if (b.runsEngine)
            EXPECT_EQ ((int) b.gate, (int) s.gate);

        EXPECT_EQ (b.transportStarted, s.started);
        EXPECT_EQ (b.transportStopped, s.stopped);
        EXPECT_EQ (b.sweep, s.sweep);

        // The run-position checks apply only while playing; a stopped block need only be unsynced.
        if (s.playing)
        {
            EXPECT_EQ (b.runFrom, s.runFrom);
            EXPECT_EQ (b.synced, s.synced);
            EXPECT_EQ ((int) b.relocation, (int) s.relocation);
            EXPECT_EQ (b.startWithinBeat, s.startWithinBeat);
            EXPECT_TRUE (b.hostBeatKnown);
            EXPECT_DOUBLE_EQ (b.beatsPerSample, beatsPerSample);
        }
        else
        {
            EXPECT_FALSE (b.synced);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, Decisions, ::testing::ValuesIn (decisionCases()),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// The first 120 BPM block is not reported as a change. 97.5 is reported once, and repeating it is
// not reported again.
TEST (TransportDecisions, TempoIsPassedOnOnlyWhenItChanges)
{
    TransportDecisions d;
    d.setSampleRate (rate);
    TransportTracker::Block host;
    host.isPlaying = true;
    host.hasTempo = true;
    host.bpm = 120.0;

    EXPECT_FALSE (d.nextBlock (host, 256, 0).tempoChanged);

    host.bpm = 97.5;
    const auto b = d.nextBlock (host, 256, 0);
    EXPECT_TRUE (b.tempoChanged);
    EXPECT_FLOAT_EQ (b.tempo, 97.5f);
    EXPECT_FALSE (d.nextBlock (host, 256, 0).tempoChanged);

    // No beat position: the engine runs on its own clock.
    EXPECT_FALSE (d.nextBlock (host, 256, 0).hostBeatKnown);
}

// The arguments are the position, beats per sample, target beat and block length. Ten samples
// short gives 10. 10.5 samples short gives 11, because sample 10 is still half a sample before the
// beat. A beat not reached within the block gives the block length.
TEST (TransportDecisions, FirstSampleAtBeatCountsTheEnginesRounding)
{
    const double bps = 1.0 / 24000.0;
    EXPECT_EQ (TransportDecisions::firstSampleAtBeat (1.0, bps, 1.0, 256), 0);
    EXPECT_EQ (TransportDecisions::firstSampleAtBeat (1.0 - 10.0 * bps, bps, 1.0, 256), 10);
    EXPECT_EQ (TransportDecisions::firstSampleAtBeat (1.0 - 10.5 * bps, bps, 1.0, 256), 11);
    EXPECT_EQ (TransportDecisions::firstSampleAtBeat (0.0, bps, 1.0, 256), 256);
    // With zero beats per sample the position never advances, so the block length is returned.
    EXPECT_EQ (TransportDecisions::firstSampleAtBeat (0.0, 0.0, 1.0, 256), 256);
}
