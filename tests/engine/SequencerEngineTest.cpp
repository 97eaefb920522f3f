/*
 * Drives a SequencerEngine through EngineFixture, which renders a given number of samples with run
 * or idle and records each emitted MIDI message with its sample position in log. The tests then
 * check notes, timing, channels and controller messages against the parameters set beforehand.
 * Parameters go in through set, setStep and setLaneForAllSteps before rendering; some tests change
 * one between two run calls to see when the change takes effect. The later groups skip rendering
 * and read the engine's getters directly, checking how float parameter values are truncated,
 * offset and passed on to the blocks, the chainer and the scale map.
 */
#include "EngineFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using P = ParamIndex::Lane;

namespace
{
    // True only for a controller message whose number and value both match, so a CC 1 with the
    // wrong value fails as well.
    bool isController (const LoggedEvent& e, int number, int value)
    {
        return e.message.isController() && e.message.getControllerNumber() == number
            && e.message.getControllerValue() == value;
    }
}

//==============================================================================
using SequencerEngineOutput = EngineFixture;

TEST_F (SequencerEngineOutput, DefaultPatternPlaysFourNotesPerBeatOnChannelOne)
{
    // One beat is four steps of samplesPerStep (6000 samples, per the gate check below), so
    // exactly four note-ons fit.
    run (samplesPerBeat);

    const auto ons = log.noteOns();
    ASSERT_EQ (ons.size(), 4u);

    for (size_t i = 0; i < ons.size(); ++i)
    {
        // A tolerance of 2 samples allows for the float step clock.
        EXPECT_NEAR ((double) ons[i].sample, (double) i * samplesPerStep, 2.0);
        EXPECT_EQ (ons[i].note(), 48);
        EXPECT_EQ (ons[i].velocityByte(), 102) << "velocity 0.8 is byte 102";
        EXPECT_EQ (ons[i].channel(), 1);
    }

    EXPECT_EQ (ons[0].sample, 0) << "the first step sounds on the first sample";

    const auto offs = log.noteOffs();
    ASSERT_EQ (offs.size(), 4u);

    for (size_t i = 0; i < offs.size(); ++i)
    {
        // Note-offs are paired with note-ons by index, which holds only because each note ends
        // before the next one starts.
        EXPECT_EQ (offs[i].sample - ons[i].sample, 3000) << "gate 0.5 of a 6000-sample step";
        EXPECT_EQ (offs[i].note(), 48);
        EXPECT_EQ (offs[i].channel(), 1);
        EXPECT_EQ (offs[i].velocityByte(), 0);
    }
}

TEST_F (SequencerEngineOutput, EachChainStepRestartsTheNamedBlock)
{
    setStep (1, P::pitch, 0, 2.0f);
    setStep (2, P::pitch, 0, 4.0f);
    run (4 * samplesPerBeat + 200);

    std::vector<int> firstNotes;

    for (const auto& e : log.noteOns())
    {
        // Keeps only the first note of each chain step: one at sample 0 and one within 100 samples
        // after each beat boundary.
        if (e.sample == 0 || e.sample % samplesPerBeat < 100)
        {
            firstNotes.push_back (e.note());
            // Each chain step is 1.0007 beats long; without a host to re-phase
            // it, the float beat clock may drift by a sample or two per beat.
            const auto beat = e.sample / samplesPerBeat;
            // A chain step of 1.0007 beats at 24000 samples per beat shifts each start by 16.8
            // samples, so beat 3 expects an offset of about 50.4, give or take 12.
            EXPECT_NEAR ((double) (e.sample % samplesPerBeat), (double) beat * 16.8, 3.0 * (double) (beat + 1));
        }
    }

    // Blocks 1 and 2 carry pitches 2 and 4 (50 and 52); the fourth and fifth chain steps fall on
    // blocks with no pitch set and play 48.
    EXPECT_EQ (firstNotes, (std::vector<int> { 48, 50, 52, 48, 48 }));
}

// Two steps on the same note: the note-off of the first precedes the note-on
// of the second at one sample position.
TEST_F (SequencerEngineOutput, NewStepEndsThePreviousNoteFirstAtTheSameSample)
{
    set (ParamIndex::swing, 0.0f);            // 2nd step 0.6 step early: 2400
    // A gate of 1.0 would hold the note for the whole 6000-sample step, so the only thing that
    // ends it is the early second step at 2400.
    setLaneForAllSteps (0, P::gate, 1.0f);    // 6000-sample gates
    run (3000);

    const auto events = log.all();
    // Exactly one note-on, its note-off and the next note-on; the off is logged before the on,
    // although both share sample 2400.
    ASSERT_EQ (events.size(), 3u);
    EXPECT_TRUE (events[0].isNoteOn());
    EXPECT_EQ (events[1].sample, 2400);
    EXPECT_TRUE (events[1].isNoteOff());
    EXPECT_EQ (events[2].sample, 2400);
    EXPECT_TRUE (events[2].isNoteOn());
    EXPECT_EQ (events[1].note(), events[2].note());
}

TEST_F (SequencerEngineOutput, ZeroGateGivesOneSampleNotes)
{
    // A gate of 0 still yields a note-off one sample after the note-on, so no note is left without
    // an off.
    setLaneForAllSteps (0, P::gate, 0.0f);
    run (samplesPerBeat);

    const auto ons = log.noteOns();
    const auto offs = log.noteOffs();
    ASSERT_EQ (ons.size(), 4u);
    ASSERT_EQ (offs.size(), 4u);

    for (size_t i = 0; i < ons.size(); ++i)
        EXPECT_EQ (offs[i].sample, ons[i].sample + 1);
}

TEST_F (SequencerEngineOutput, MuteAdvancesTheSequenceButSendsNothing)
{
    set (ParamIndex::midiOutMute, 1.0f);
    // 7000 samples passes the step boundary at 6000, so the step counter advances while muted.
    run (7000);
    EXPECT_EQ (engine.getCurrentStep(), 1);
    run (2 * samplesPerBeat);

    EXPECT_TRUE (log.empty());
    // 55000 samples is a little over two chain steps of about 24017 samples each, so the chain is
    // at position 2.
    EXPECT_EQ (engine.getChainPosition(), 2);
    EXPECT_TRUE (engine.isMuted());
}

TEST_F (SequencerEngineOutput, MutingWhileANoteSoundsStillEndsItAtTheNextStep)
{
    set (ParamIndex::swing, 0.0f);
    // The note lasts the whole step and swing 0 moves the next step to 2400, so muting comes while
    // the note is still sounding.
    setLaneForAllSteps (0, P::gate, 1.0f);
    run (100);
    set (ParamIndex::midiOutMute, 1.0f);
    run (samplesPerBeat);

    // Only the note sounding before the mute gets its off; no note-on follows it.
    ASSERT_EQ (log.size(), 2u);
    EXPECT_TRUE (log[0].isNoteOn());
    EXPECT_TRUE (log[1].isNoteOff());
    EXPECT_EQ (log[1].sample, 2400);
}

TEST_F (SequencerEngineOutput, BlocksBeyondTheThirdPlayTheirConstructionDefaults)
{
    // The entry put at chain position 1 is a block with no pitch set.
    engine.getChainer().loadChainEntry (0, 1, 5.0f / 7.0f);   // block 6 on the second beat
    // Only block 0 gets pitch 7, which with the chromatic scale gives 48 + 7 = 55.
    setLaneForAllSteps (0, P::pitch, 7.0f);
    set (ParamIndex::scale, 0.0f);
    run (2 * samplesPerBeat);

    const auto notes = log.noteOnNotes();
    ASSERT_EQ (notes.size(), 8u);
    EXPECT_EQ (notes[0], 55);
    // The fifth note is the first note of the second beat, played by the chain's block index 5.
    EXPECT_EQ (notes[4], 48);
    EXPECT_EQ (engine.getCurrentBlockIndex(), 5);
}

//==============================================================================
struct IdleCase
{
    const char* name;
    // The three flags are passed to run and setRun; each case turns exactly one of them off.
    bool isPlaying, beatSynced, run;
};

// Lets gtest print a case by its name in failure messages.
void PrintTo (const IdleCase& c, std::ostream* os) { *os << c.name; }

class SequencerEngineIdle : public EngineFixture,
                            public ::testing::WithParamInterface<IdleCase> {};

TEST_P (SequencerEngineIdle, EndsTheHeldNoteOnTheFirstCallAndStartsNothing)
{
    const auto c = GetParam();
    run (100);
    // The first step's note 48 is still held after 100 samples, so the idle call has a note to
    // end.
    ASSERT_EQ (engine.getHeldNote(), 48);

    engine.setRun (c.run);
    run (2 * samplesPerBeat, c.isPlaying, c.beatSynced);

    ASSERT_EQ (log.size(), 2u);
    EXPECT_TRUE (log[1].isNoteOff());
    // The note-off goes out on the first sample of the idle rendering, sample 100, rather than
    // when its gate would end.
    EXPECT_EQ (log[1].sample, 100);
    EXPECT_EQ (engine.getHeldNote(), -1);
    EXPECT_EQ (engine.getChainPosition(), 0) << "the first idle call resets the chain";
    EXPECT_EQ (engine.getCurrentStep(), 0);
}

// The name lambda turns each case's name into the test's suffix.
INSTANTIATE_TEST_SUITE_P (Causes, SequencerEngineIdle, ::testing::Values (
    IdleCase { "HostStopped", false, true, true },
    IdleCase { "NotBeatSynced", true, false, true },
    IdleCase { "TriggerHoldsItBack", true, true, false }
), [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST_F (SequencerEngineOutput, RunningAfterAStopStartsAtTheFirstChainPositionAndStep)
{
    setStep (1, P::pitch, 0, 2.0f);
    // One beat plus 3000 samples reaches the second chain position, which plays block index 1.
    run (samplesPerBeat + 3000);          // into block 2
    ASSERT_EQ (engine.getCurrentBlockIndex(), 1);

    idle (10);
    // Without clearing the mark, a later idle call would not reset playback again.
    engine.clearIdleResetMark();
    log.clear();
    // now holds the fixture's running sample position, so this is the first sample of the next
    // run.
    const auto restartAt = now;
    run (100);

    ASSERT_EQ (log.noteOns().size(), 1u);
    EXPECT_EQ (log.noteOns()[0].sample, restartAt);
    // Note 48 is block 0's default, so playback restarted at chain position 0 and step 0 rather
    // than continuing in block 1.
    EXPECT_EQ (log.noteOns()[0].note(), 48);
}

TEST_F (SequencerEngineOutput, OnlyTheFirstIdleCallAfterAStartResetsPlayback)
{
    idle();                                  // the mark is now set
    run (samplesPerBeat + 3000);             // chain position 1
    idle();
    // The reset happens only while the idle-reset mark is clear; the first idle call has set it,
    // so this second one leaves the chain at 1.
    EXPECT_EQ (engine.getChainPosition(), 1) << "with the mark set an idle call only ends the held note";

    engine.clearIdleResetMark();
    idle();
    EXPECT_EQ (engine.getChainPosition(), 0);
}

//==============================================================================
TEST_F (SequencerEngineOutput, StopSendsTheModWheelRestValueOnce)
{
    // Aux target 2 with MIDI sub-target 1 sends the aux lane as controller 1, the mod wheel.
    set (ParamIndex::auxTarget, 2.0f);
    set (ParamIndex::auxTargetSubMidi, 1.0f);
    setStep (0, P::aux, 0, 0.6f);
    run (100);

    ASSERT_EQ (log.size(), 2u);
    // 0.6 × 127 = 76.2 truncates to 76, and the controller is sent before the note-on of the same
    // step.
    EXPECT_TRUE (isController (log[0], 1, 76)) << log[0];   // trunc (0.6 x 127), before the note
    EXPECT_TRUE (log[1].isNoteOn());

    idle (600);
    // Stopping gives the note-off and then a single controller 1 at 0, both on the first idle
    // sample (100).
    ASSERT_EQ (log.size(), 4u);
    EXPECT_TRUE (log[2].isNoteOff());
    EXPECT_TRUE (isController (log[3], 1, 0));
    EXPECT_EQ (log[3].sample, 100);
}

//==============================================================================
TEST_F (SequencerEngineOutput, ChannelChangeWhileANoteSoundsEndsItOnItsOwnChannel)
{
    run (100);
    // Channel parameter 4 is MIDI channel 5, because the parameter counts from 0.
    set (ParamIndex::midiOutChannel, 4.0f);
    run (samplesPerStep);

    ASSERT_EQ (log.size(), 3u);
    EXPECT_TRUE (log[1].isNoteOff());
    EXPECT_EQ (log[1].channel(), 1);
    // The held note still ends on channel 1 when its gate runs out at 3000 (half of 6000); only
    // the next note uses channel 5.
    EXPECT_EQ (log[1].sample, 3000);
    EXPECT_TRUE (log[2].isNoteOn());
    EXPECT_EQ (log[2].channel(), 5);
}

TEST_F (SequencerEngineOutput, ChannelChangeBeforeAStopEndsTheNoteOnItsOwnChannel)
{
    run (100);
    set (ParamIndex::midiOutChannel, 15.0f);
    idle();

    ASSERT_EQ (log.size(), 2u);
    EXPECT_TRUE (log[1].isNoteOff());
    EXPECT_EQ (log[1].channel(), 1);
    // Parameter 15 selects channel 16, but the note started on channel 1 still ends there.
    EXPECT_EQ (engine.getMidiChannel(), 16);
}

//==============================================================================
TEST_F (SequencerEngineOutput, MapsNotesThroughScaleRootOctaveAndTransposition)
{
    struct Case
    {
        const char* what;
        // Parameters in the engine's raw float form: globalOctave 2 and transposition 12 are the
        // neutral settings.
        float scale, root, goct, transp, transpOn;
        // raw is the unmapped note passed to mapNote; expected is its output after clamping to
        // 0..127.
        int raw, expected;
    };

    // Example: global octave 3.9 truncates to 3, which is one octave above the neutral 2, so 60
    // becomes 72; transposition 19 is 7 above 12, so 60 becomes 67.
    const Case cases[] = {
        { "chromatic is identity",          0, 0,  2, 12, 1, 61, 61 },
        { "natural minor root 2",           2, 2,  2, 12, 1, 52, 53 },
        { "root 12 is one octave",          0, 12, 2, 12, 1, 60, 72 },
        { "global octave 0",                0, 0,  0, 12, 1, 60, 36 },
        { "global octave 4",                0, 0,  4, 12, 1, 60, 84 },
        { "global octave truncated",        0, 0,  3.9f, 12, 1, 60, 72 },
        { "transposition up",               0, 0,  2, 19, 1, 60, 67 },
        { "transposition down",             0, 0,  2, 0, 1, 60, 48 },
        { "transposition switched off",     0, 0,  2, 19, 0, 60, 60 },
        { "limited at the top",             0, 0,  2, 12, 1, 131, 127 },
        { "limited at the bottom",          0, 0,  0, 0, 1, 20, 0 },
        { "negative raw note",              2, 0,  2, 12, 1, -1, 0 },
        { "scale before root",              1, 1,  2, 12, 1, 61, 61 },   // 61 -> 60, then + 1
    };

    for (const auto& c : cases)
    {
        set (ParamIndex::scale, c.scale);
        set (ParamIndex::root, c.root);
        set (ParamIndex::globalOctave, c.goct);
        set (ParamIndex::transposition, c.transp);
        set (ParamIndex::transpositionOnOff, c.transpOn);
        EXPECT_EQ (engine.mapNote (c.raw), c.expected) << c.what;
    }
}

TEST_F (SequencerEngineOutput, NaturalMinorExampleEndToEnd)
{
    // Pitch 4 over base note 48 gives raw 52, the same input as the natural-minor row of the
    // mapping table, and it must reach the output as 53.
    setStep (0, P::pitch, 0, 4.0f);
    set (ParamIndex::scale, 2.0f);
    set (ParamIndex::root, 2.0f);
    run (100);

    ASSERT_EQ (log.noteOnNotes(), (std::vector<int> { 53 }));
}

TEST_F (SequencerEngineOutput, HighestRawNoteIsLimitedTo127)
{
    engine.setBaseNote (96);
    setStep (0, P::pitch, 0, 11.0f);
    // Octave parameter 4 is +2 octaves, so raw = 96 + 11 + 24 = 131, which is clamped to 127.
    setStep (0, P::oct, 0, 4.0f);
    run (100);

    ASSERT_EQ (log.noteOnNotes(), (std::vector<int> { 127 }));
}

TEST_F (SequencerEngineOutput, TranspositionSwitchedOnAppliesAtTheNextNote)
{
    set (ParamIndex::transpositionOnOff, 0.0f);
    set (ParamIndex::transposition, 17.0f);
    // The first note, at sample 0, plays while transposition is off, so it stays 48.
    run (100);
    set (ParamIndex::transpositionOnOff, 1.0f);
    run (samplesPerStep);

    // The next step at 6000 picks up transposition 17, which is 5 above the neutral 12: 48 + 5 =
    // 53.
    EXPECT_EQ (log.noteOnNotes(), (std::vector<int> { 48, 53 }));
}

//==============================================================================
TEST_F (SequencerEngineOutput, ParameterDispatchTruncatesAndOffsets)
{
    struct Case { int index; float value; std::function<int()> read; int expected; };
    // Each setter truncates its value and may add an offset: channel 9.99 → 9 + 1 = 10, block size
    // 7 → 8, chainer step size 14 → 16, global octave (v − 2) × 12 and transposition v − 12.
    const Case cases[] = {
        { ParamIndex::globalOctave, 2.0f,  [&] { return engine.getGlobalOctaveOffset(); }, 0 },
        { ParamIndex::globalOctave, 0.0f,  [&] { return engine.getGlobalOctaveOffset(); }, -24 },
        { ParamIndex::globalOctave, 4.0f,  [&] { return engine.getGlobalOctaveOffset(); }, 24 },
        { ParamIndex::transposition, 12.0f, [&] { return engine.getTransposition(); }, 0 },
        { ParamIndex::transposition, 0.0f, [&] { return engine.getTransposition(); }, -12 },
        { ParamIndex::transposition, 24.0f, [&] { return engine.getTransposition(); }, 12 },
        { ParamIndex::midiOutChannel, 0.0f, [&] { return engine.getMidiChannel(); }, 1 },
        { ParamIndex::midiOutChannel, 15.0f, [&] { return engine.getMidiChannel(); }, 16 },
        { ParamIndex::midiOutChannel, 9.99f, [&] { return engine.getMidiChannel(); }, 10 },
        { ParamIndex::root, 12.0f, [&] { return engine.getRoot(); }, 12 },
        { ParamIndex::trigMode, 1.7f, [&] { return engine.getTriggerMode(); }, 1 },
        { ParamIndex::blockBase (0) + ParamIndex::seqDir, 2.7f, [&] { return engine.getBlock (0).getDirection(); }, 2 },
        { ParamIndex::blockBase (0) + ParamIndex::seqDir, 1.999f, [&] { return engine.getBlock (0).getDirection(); }, 1 },
        { ParamIndex::blockBase (2) + ParamIndex::seqDir, 1.0f, [&] { return engine.getBlock (2).getDirection(); }, 1 },
        { ParamIndex::blockBase (0) + ParamIndex::seqSize, 7.0f, [&] { return engine.getBlock (0).getSize(); }, 8 },
        { ParamIndex::blockBase (1) + ParamIndex::seqSize, 0.0f, [&] { return engine.getBlock (1).getSize(); }, 1 },
        { ParamIndex::blockBase (2) + ParamIndex::seqSize, 5.9f, [&] { return engine.getBlock (2).getSize(); }, 6 },
        { ParamIndex::blockBase (1) + ParamIndex::seqSnapshot, 6.5f, [&] { return engine.getBlock (1).getCurrentSnapshot(); }, 6 },
        { ParamIndex::chainerStepSize, 14.0f, [&] { return engine.getChainer().getStepCount(); }, 16 },
        { ParamIndex::chainerSeqDir, 3.5f, [&] { return engine.getChainer().getDirection(); }, 3 },
        { ParamIndex::scale, 13.9f, [&] { return engine.getScaleMap().getScaleIndex(); }, 13 },
    };

    for (const auto& c : cases)
    {
        set (c.index, c.value);
        EXPECT_EQ (c.read(), c.expected) << "index " << c.index << " value " << c.value;
    }

    set (ParamIndex::transpositionOnOff, 0.0f);
    EXPECT_FALSE (engine.isTranspositionOn());
    set (ParamIndex::midiOutMute, 0.2f);
    // A mute value as small as 0.2 already mutes.
    EXPECT_TRUE (engine.isMuted());
}

TEST_F (SequencerEngineOutput, EveryStepParameterReachesItsBlockLaneAndStep)
{
    for (int b = 0; b < ParamIndex::numBlocksWithParams; ++b)
    {
        for (int lane = 0; lane < ParamIndex::numLanes; ++lane)
        {
            for (int s = 0; s < ParamIndex::numStepsPerBlock; ++s)
            {
                // Octave 4 is stored as +2 and on/off 0 as off; the other lanes get distinct
                // values 0.125 × (s + 1) so that a wrong step index shows up.
                const float value = lane == P::oct ? 4.0f : (lane == P::onoff ? 0.0f : 0.125f * (float) (s + 1));
                set (ParamIndex::stepParam (b, lane, s), value);

                const auto& block = engine.getBlock (b);

                switch (lane)
                {
                    // All lanes are read from snapshot 0, which is where these step parameters
                    // land.
                    case P::pitch: ASSERT_FLOAT_EQ (block.getPitch (0, s), value); break;
                    case P::onoff: ASSERT_FALSE (block.getOnOff (0, s)); break;
                    case P::oct:   ASSERT_EQ (block.getOct (0, s), 2); break;
                    case P::velo:  ASSERT_FLOAT_EQ (block.getVelo (0, s), value); break;
                    case P::gate:  ASSERT_FLOAT_EQ (block.getGate (0, s), value); break;
                    case P::prob:  ASSERT_FLOAT_EQ (block.getProb (0, s), value); break;
                    case P::aux:   ASSERT_FLOAT_EQ (block.getAux (0, s), value); break;
                    default: break;
                }
            }
        }

        // The neighbouring block was not touched.
        const auto& other = engine.getBlock ((b + 1) % 3);
        // Block b + 1 is written only in a later iteration, so it must still hold its defaults;
        // the last block is skipped because its neighbour wraps to block 0, which has already been
        // written.
        if (b < 2)
        {
            EXPECT_TRUE (other.getOnOff (0, 0));
            EXPECT_EQ (other.getOct (0, 7), 0);
        }
    }

    EXPECT_EQ (engine.getBlock (0).getOct (0, 3), 2);
    // Octave runs from −2 at parameter 0 to +2 at parameter 4.
    set (ParamIndex::stepParam (0, P::oct, 3), 0.0f);
    EXPECT_EQ (engine.getBlock (0).getOct (0, 3), -2);
}

TEST_F (SequencerEngineOutput, SwingReachesAllEightBlocks)
{
    // Swing 0..1 maps linearly to a delay of −0.6..0.6 steps, with 0.5 as no swing; this is why
    // swing 0 places the second step at 2400 in the tests above.
    set (ParamIndex::swing, 1.0f);

    for (int b = 0; b < SequencerEngine::numBlocks; ++b)
        EXPECT_FLOAT_EQ (engine.getBlock (b).getSwingDelay(), 0.6f) << "block " << b;

    set (ParamIndex::swing, 0.5f);

    for (int b = 0; b < SequencerEngine::numBlocks; ++b)
        EXPECT_FLOAT_EQ (engine.getBlock (b).getSwingDelay(), 0.0f) << "block " << b;
}

TEST_F (SequencerEngineOutput, AuxStepDelayReachesAllEightBlocks)
{
    set (ParamIndex::auxTarget, 1.0f);
    // Target 1 with sequencer sub-target 1 switches on the aux delay mode in every block,
    // including those that have no step parameters.
    set (ParamIndex::auxTargetSubSeq, 1.0f);

    for (int b = 0; b < SequencerEngine::numBlocks; ++b)
        EXPECT_TRUE (engine.getBlock (b).isAuxDelayMode()) << "block " << b;

    set (ParamIndex::auxTargetSubSeq, 2.0f);

    for (int b = 0; b < SequencerEngine::numBlocks; ++b)
        EXPECT_FALSE (engine.getBlock (b).isAuxDelayMode()) << "block " << b;
}

TEST_F (SequencerEngineOutput, TempoAndSampleRateReachTheChainerAndEveryBlock)
{
    engine.setTempo (60.0f);
    // At 60 BPM a beat is 44100 samples and a step is a quarter of that.
    engine.setSampleRate (44100.0f);

    for (int b = 0; b < SequencerEngine::numBlocks; ++b)
        EXPECT_FLOAT_EQ (engine.getBlock (b).getSamplesPerStep(), 11025.0f);

    run (44100 + 100);
    const auto ons = log.noteOnSamples();
    // Four notes from the first chain step, plus the first note of the second chain step.
    ASSERT_EQ (ons.size(), 5u);
    // The chain step follows the new tempo (at 120 BPM it would come after
    // 22065 samples); the float beat clock is exact to about 0.001 beat.
    EXPECT_NEAR ((double) ons[4], 44100 * 1.0007, 44.0);
}
