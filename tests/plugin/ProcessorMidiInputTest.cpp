/*
 * Drives the processor through ProcessorHarness with incoming MIDI and checks three things: input
 * never reaches the output stream, the two trigger modes start and stop the sequencer from key
 * presses, and note-ons near the transposition centre key set the transposition parameter only
 * once timerCallback (2) runs. Helpers build one-event MIDI buffers at a sample position, a buffer
 * of non-note traffic, and read the transposition parameter back in real units. Tests run
 * 512-sample blocks and compare sample positions in the harness log, so expected positions are
 * taken from h.now before a block is played.
 */
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <vector>

using Lane = ParamIndex::Lane;

namespace
{
    using juce::MidiMessage;

    // Builds a buffer with one note-on at a sample offset inside the block; the defaults are
    // channel 1, offset 100 and velocity 100, and tests pass velocity 0 to send a release.
    juce::MidiBuffer noteOn (int note, int position = 100, int channel = 1, juce::uint8 velocity = 100)
    {
        return ProcessorHarness::midi ({ { MidiMessage::noteOn (channel, note, velocity), position } });
    }

    // Same as noteOn but a note-off, used for the key releases in the trigger tests.
    juce::MidiBuffer noteOff (int note, int position = 100, int channel = 1)
    {
        return ProcessorHarness::midi ({ { MidiMessage::noteOff (channel, note), position } });
    }

    /** Everything but notes that a keyboard or a host may send. */
    juce::MidiBuffer controlNoise()
    {
        // Events sit at offsets 0 to 10, one per message, and the sysex is built from its payload
        // bytes by createSysExMessage.
        juce::MidiBuffer b;
        b.addEvent (MidiMessage::controllerEvent (1, 123, 0), 0);   // all notes off
        b.addEvent (MidiMessage::controllerEvent (3, 120, 0), 1);   // all sound off
        b.addEvent (MidiMessage::controllerEvent (1, 64, 127), 2);
        b.addEvent (MidiMessage::pitchWheel (1, 0), 3);
        b.addEvent (MidiMessage::programChange (1, 5), 4);
        b.addEvent (MidiMessage::channelPressureChange (1, 90), 5);
        b.addEvent (MidiMessage::aftertouchChange (1, 60, 90), 6);
        b.addEvent (MidiMessage::midiStop(), 7);
        b.addEvent (MidiMessage::midiClock(), 8);
        b.addEvent (MidiMessage::midiStart(), 9);
        const juce::uint8 sysex[] = { 0x7e, 0x7f, 0x09, 0x01 };
        b.addEvent (MidiMessage::createSysExMessage (sysex, (int) sizeof (sysex)), 10);
        return b;
    }

    // Sets the trigger mode by its real value and requires the engine to report it at once;
    // ASSERT_EQ inside a void helper only returns from the helper, so the calling test carries on
    // after a failure.
    void setTriggerMode (ProcessorHarness& h, int mode)
    {
        h.setReal (ParamIndex::trigMode, (float) mode);
        ASSERT_EQ (h.engine().getTriggerMode(), mode);
    }

    // Converts the stored normalised value back to real units; 12 is the reading before any key
    // has set it, and the engine's transposition is this value minus 12.
    float transpositionParameter (ProcessorHarness& h)
    {
        return h.proc().getParameterAt (ParamIndex::transposition)->convertFrom0to1 (
            h.proc().getParamValueAt (ParamIndex::transposition));
    }
}

//==============================================================================
TEST (ProcessorMidiInputTest, IncomingMidiIsNeverPassedThrough)
{
    // Both harnesses get the same transport, but only withInput gets MIDI, so any difference
    // between their logs would be input leaking through; centre key 0 keeps the incoming notes
    // from moving the transposition.
    ProcessorHarness withInput, without;
    withInput.proc().setTranspositionCentreKey (0);

    // 120 blocks, playing for the first 60 and stopped for the rest, so the comparison covers the
    // stop as well; each block adds a channel 2 note-on at 20 and a note-off at 300 to the noise.
    for (int block = 0; block < 120; ++block)
    {
        auto input = controlNoise();
        // Start 0, length -1 and delta 0 copy every event of the other buffer without moving them.
        input.addEvents (noteOn (61, 20, 2), 0, -1, 0);
        input.addEvents (noteOff (61, 300, 2), 0, -1, 0);

        withInput.playing = without.playing = block < 60;
        withInput.runBlock (512, input);
        without.runBlock (512);
    }

    // Logs must match in length first, then event by event in sample position and description.
    ASSERT_EQ (withInput.log.size(), without.log.size());

    for (size_t i = 0; i < without.log.size(); ++i)
    {
        EXPECT_EQ (withInput.log[i].sample, without.log[i].sample);
        EXPECT_TRUE (withInput.log[i].message.getDescription() == without.log[i].message.getDescription()) << withInput.log[i];
    }

    // Once the stop sweep has gone out nothing at all comes back.
    withInput.runBlock (512, noteOn (64, 0));
    // The transport has been stopped since block 60, so even a new note-on gives an empty output
    // block.
    EXPECT_TRUE (withInput.lastOutput.isEmpty());
}

TEST (ProcessorMidiInputTest, ControllersAndSystemMessagesChangeNothing)
{
    ProcessorHarness h;
    h.proc().setTranspositionCentreKey (60);
    // Mode 1 latches on a key, so the 40 noise blocks below would start it if any of those
    // messages counted as a key.
    setTriggerMode (h, 1);

    for (int i = 0; i < 40; ++i)
        h.runBlock (512, controlNoise());

    // Applies any pending note transposition; with centre 60 the parameter would leave 12 if a
    // controller had been taken for a note.
    h.proc().timerCallback (2);
    EXPECT_TRUE (h.log.empty()) << "no message triggers Midi 1";
    EXPECT_FLOAT_EQ (transpositionParameter (h), 12.0f);

    // With Midi 2 running, an all-notes-off controller does not release the gate.
    setTriggerMode (h, 2);
    // Gate opened by note 60; the noise that follows includes controller 123, and the later rise
    // in the count of note-ons shows the gate stayed open.
    h.runBlock (512, noteOn (60));
    h.play (2);
    h.runBlock (512, controlNoise());
    const auto before = h.log.noteOns().size();
    h.play (30);
    EXPECT_GT (h.log.noteOns().size(), before);
}

//==============================================================================
TEST (ProcessorTriggerTest, Midi1StartsAtTheBlockAfterTheFirstKeyAndLatchesUntilStop)
{
    ProcessorHarness h;
    setTriggerMode (h, 1);
    h.play (10);
    EXPECT_TRUE (h.log.empty());

    h.runBlock (512, noteOn (30, 100, 9));     // any channel, any note
    EXPECT_TRUE (h.lastOutput.isEmpty()) << "the flags are read before the block's MIDI";

    // The latch set by the previous block takes effect at the first sample of the next block,
    // which starts at h.now.
    const auto start = h.now;
    h.play (1);
    ASSERT_EQ (h.log.noteOns().size(), 1u);
    EXPECT_EQ (h.log.noteOns()[0].sample, start);
    EXPECT_EQ (h.log.noteOns()[0].note(), 48) << "the first chain position and step";

    // Releasing the key at offset 0 of the next block has to leave the latched run going.
    h.runBlock (512, noteOff (30, 0, 9));
    h.play (60);
    EXPECT_GE (h.log.noteOns().size(), 5u) << "releasing the key does not stop Midi 1";

    // After three stopped blocks, playing again gives no notes, because the latch needs a new key
    // press.
    h.stop (3);
    h.log.clear();
    h.play (60);
    EXPECT_TRUE (h.log.noteOns().empty()) << "stopping the transport clears the latch";
}

TEST (ProcessorTriggerTest, Midi2RunsWhileAKeyIsDownAndRestartsFromTheChainStart)
{
    ProcessorHarness h;

    // Every pitch step of block 1 is set to 2, so a note from block 1 (50) can be told apart from
    // the chain's first note (48).
    for (int s = 0; s < 8; ++s)
        h.setReal (ParamIndex::stepParam (1, Lane::pitch, s), 2.0f);

    setTriggerMode (h, 2);
    h.play (5);

    h.runBlock (512, noteOn (72));
    const auto pressedFrom = h.now;
    h.play (66);                               // past the first chain step: block 2 plays

    ASSERT_FALSE (h.log.noteOns().empty());
    EXPECT_EQ (h.log.noteOns()[0].sample, pressedFrom);
    EXPECT_EQ (h.engine().getCurrentBlockIndex(), 1);
    ASSERT_EQ (h.engine().getHeldNote(), 50);

    // Released at offset 400, but the note-off is expected at releasedAt, the start of the
    // following block.
    h.runBlock (512, noteOff (72, 400));
    const auto releasedAt = h.now;
    h.play (1);
    const auto atRelease = h.log.between (releasedAt, h.now);
    ASSERT_EQ (atRelease.size(), 1u);
    EXPECT_TRUE (atRelease[0].isNoteOff());
    EXPECT_EQ (atRelease[0].sample, releasedAt) << "the sounding note ends at the next block";

    // For the next 20 blocks there must be no event at all after that single note-off.
    h.play (20);
    EXPECT_TRUE (h.log.between (releasedAt + 1, h.now).empty());

    // A new press at offset 10 has to restart at chain position one, on 48 rather than 50.
    h.runBlock (512, noteOn (72, 10));
    const auto repressed = h.now;
    h.play (2);
    const auto again = h.log.where ([&] (const auto& e) { return e.isNoteOn() && e.sample >= repressed; });
    ASSERT_FALSE (again.empty());
    EXPECT_EQ (again[0].sample, repressed);
    EXPECT_EQ (again[0].note(), 48) << "a new key press starts at the first chain position";
}

TEST (ProcessorTriggerTest, Midi2GateIsOneFlagNotACountOfKeys)
{
    ProcessorHarness h;
    setTriggerMode (h, 2);

    // Keys 60 and 64 in one block; if the gate counted keys, releasing 64 alone would leave it
    // open.
    auto twoKeys = noteOn (60, 10);
    twoKeys.addEvents (noteOn (64, 20), 0, -1, 0);
    h.runBlock (512, twoKeys);
    h.play (3);
    ASSERT_FALSE (h.log.noteOns().empty());

    // A note-on with velocity 0 is a release too.
    h.runBlock (512, noteOn (64, 30, 1, 0));
    const auto after = h.now;
    h.play (60);
    EXPECT_TRUE (h.log.where ([&] (const auto& e) { return e.isNoteOn() && e.sample >= after; }).empty())
        << "releasing one of two held keys stops Midi 2";
}

//==============================================================================
struct TranspositionCase
{
    // Centre key given to setTranspositionCentreKey, with 0 switching transposition input off.
    int centre;
    int incomingNote;
    float expectedParameter;   // real value of "krt_transp" after timer 2
};

// Lets gtest print a failing case as its centre and note instead of raw bytes.
void PrintTo (const TranspositionCase& c, std::ostream* os) { *os << "centre " << c.centre << " note " << c.incomingNote; }

class ProcessorTransposition : public ::testing::TestWithParam<TranspositionCase> {};

TEST_P (ProcessorTransposition, IncomingNoteAroundTheCentreKeySetsTheParameter)
{
    const auto c = GetParam();
    ProcessorHarness h;
    h.proc().setTranspositionCentreKey (c.centre);
    // Plays one block first, so the note arrives while the transport is already running.
    h.play (1);
    // Sent on channel 7, so the expected values also show that the channel plays no part.
    h.runBlock (512, noteOn (c.incomingNote, 50, 7));

    EXPECT_FLOAT_EQ (transpositionParameter (h), 12.0f) << "the audio thread never sets the parameter itself";

    // Only here is the note applied; the engine follows the parameter, e.g. centre 60 and note 67
    // give 12 + 7 = 19 and an engine transposition of 7.
    h.proc().timerCallback (2);
    EXPECT_FLOAT_EQ (transpositionParameter (h), c.expectedParameter);
    EXPECT_EQ (h.engine().getTransposition(), (int) c.expectedParameter - 12);
}

// Within centre ±12 the expected value is 12 + (note - centre): 48 gives 0, 72 gives 24, and 127
// with centre 120 gives 19; 47, 73 and any note with centre 0 leave 12.
INSTANTIATE_TEST_SUITE_P (CentreKey, ProcessorTransposition, ::testing::Values (
    TranspositionCase { 60, 67, 19.0f },
    TranspositionCase { 60, 47, 12.0f },    // below centre - 12: unchanged
    TranspositionCase { 60, 48, 0.0f },
    TranspositionCase { 60, 72, 24.0f },
    TranspositionCase { 60, 73, 12.0f },    // above centre + 12: unchanged
    TranspositionCase { 60, 55, 7.0f },
    TranspositionCase { 0, 5, 12.0f },      // centre 0 switches it off
    TranspositionCase { 120, 127, 19.0f }
));

// Notes 67 at offset 10 and 58 at offset 300 share a block; only the later one counts, 12 + (58 -
// 60) = 10, so the first chain note 48 plays as 46.
TEST (ProcessorTranspositionTest, LaterNoteOfABlockWinsAndNotesFollowTheParameter)
{
    ProcessorHarness h;
    h.proc().setTranspositionCentreKey (60);
    auto input = noteOn (67, 10);
    input.addEvents (noteOn (58, 300), 0, -1, 0);
    h.play (1);
    h.runBlock (512, input);
    h.proc().timerCallback (2);

    EXPECT_FLOAT_EQ (transpositionParameter (h), 10.0f);

    h.log.clear();
    h.playUntil (6500);
    ASSERT_EQ (h.log.noteOnNotes(), (std::vector<int> { 46 }));
}

// With transposition off, note 65 still sets the parameter to 12 + 5 = 17 but 48 plays unshifted;
// once it is switched back on, the next note is 48 + 5 = 53.
TEST (ProcessorTranspositionTest, TranspositionSwitchedOffStillFollowsTheKeysButIsNotHeard)
{
    ProcessorHarness h;
    h.proc().setTranspositionCentreKey (60);
    h.setReal (ParamIndex::transpositionOnOff, 0.0f);
    h.play (1);
    h.runBlock (512, noteOn (65));
    h.proc().timerCallback (2);
    EXPECT_FLOAT_EQ (transpositionParameter (h), 17.0f);

    h.log.clear();
    h.playUntil (6500);
    EXPECT_EQ (h.log.noteOnNotes(), (std::vector<int> { 48 }));

    h.setReal (ParamIndex::transpositionOnOff, 1.0f);
    h.playUntil (12500);
    EXPECT_EQ (h.log.noteOnNotes(), (std::vector<int> { 48, 53 }));
}

// A note-off for 67 and a velocity-0 note-on for 65 both count as releases, so the parameter stays
// at 12.
TEST (ProcessorTranspositionTest, ReleasesAndZeroVelocityNotesDoNotTranspose)
{
    ProcessorHarness h;
    h.proc().setTranspositionCentreKey (60);
    auto input = noteOff (67, 10);
    input.addEvents (noteOn (65, 20, 1, 0), 0, -1, 0);
    h.play (1);
    h.runBlock (512, input);
    h.proc().timerCallback (2);
    EXPECT_FLOAT_EQ (transpositionParameter (h), 12.0f);
}
