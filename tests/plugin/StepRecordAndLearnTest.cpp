// Playing the sequencer from a keyboard and a controller: step recording
// from incoming notes, and controllers bound to parameters by MIDI learn.

#include "ProcessorHarness.h"

#include "plugin/RemoteSysEx.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

namespace
{
    // Timer id under which timerCallback does the message thread's share of the work; the tests
    // call it by hand.
    constexpr int messageTimer = 2;

    juce::MidiBuffer events (std::initializer_list<std::pair<juce::MidiMessage, int>> list)
    {
        // Builds a MIDI buffer from pairs of message and sample offset.
        return ProcessorHarness::midi (list);
    }

    juce::MidiMessage on (int note, int velocity = 100, int channel = 1)
    {
        // Velocity defaults to 100 and the channel to 1.
        return juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity);
    }

    juce::MidiMessage cc (int controller, int value, int channel = 1)
    {
        return juce::MidiMessage::controllerEvent (channel, controller, value);
    }

    // The recorded parts of one step as the tests read them back; velocity is on the 0 to 127
    // scale.
    struct StepValues
    {
        int pitch, oct;
        bool on;
        int velocity;

        bool operator== (const StepValues& o) const
        {
            return pitch == o.pitch && oct == o.oct && on == o.on && velocity == o.velocity;
        }
    };

    // Lets gtest print StepValues in failure messages.
    void PrintTo (const StepValues& v, std::ostream* os)
    {
        *os << "pitch " << v.pitch << " oct " << v.oct << (v.on ? " on" : " off") << " vel " << v.velocity;
    }

    // Pitch and octave are truncated to int, on is any positive value, and velocity maps the 0 to
    // 1 lane back to 0 to 127, so a default of 0.8 gives 101.6, rounded to 102.
    StepValues stepOf (DararAudioProcessor& p, int block, int step)
    {
        auto real = [&] (int lane) { return p.getParamRealValueAt (ParamIndex::stepParam (block, lane, step)); };
        return { (int) real (ParamIndex::pitch), (int) real (ParamIndex::oct), real (ParamIndex::onoff) > 0.0f,
                 juce::roundToInt (real (ParamIndex::velo) * 127.0f) };
    }

    /** Blocks enough for a chord's window to close, then the message thread's turn. */
    void settle (ProcessorHarness& h)
    {
        // Eight blocks of 512, 4096 samples in all, before the timer runs.
        for (int i = 0; i < 8; ++i)
            h.runBlock (512);

        h.proc().timerCallback (messageTimer);
    }

    /** Counts what the host hears of one parameter. */
    struct HostEar : public juce::AudioProcessorParameter::Listener
    {
        // Keeps every value the host is told of, and counts gesture starts and ends separately.
        void parameterValueChanged (int, float v) override          { values.push_back (v); }
        void parameterGestureChanged (int, bool starting) override  { (starting ? begins : ends)++; }

        std::vector<float> values;
        int begins = 0, ends = 0;
    };
}

//==============================================================================
struct NoteCase
{
    // The input note, base note and root, then the expected pitch and octave.
    int note, baseNote, root;
    int pitch, oct;
};

void PrintTo (const NoteCase& c, std::ostream* os)  { *os << "note " << c.note << " base " << c.baseNote << " root " << c.root; }

class StepRecorderNote : public ::testing::TestWithParam<NoteCase> {};

TEST_P (StepRecorderNote, PitchAndOctaveFromTheNoteRelativeToBaseNoteAndRoot)
{
    const auto c = GetParam();
    // Velocity 90 must come through unchanged.
    const auto e = StepRecorder::noteToStep (c.note, 90, c.baseNote, c.root);
    EXPECT_EQ (e.pitch, c.pitch);
    EXPECT_EQ (e.octave, c.oct);
    EXPECT_EQ (e.velocity, 90);
}

// Octave 2 is the base note plus the root. For example, 62 with base 48 and root 0 is 14 semitones
// up, giving pitch 2 and octave 3; 47 is one below, giving pitch 11 and octave 1.
INSTANTIATE_TEST_SUITE_P (Notes, StepRecorderNote, ::testing::Values (
    NoteCase { 48, 48, 0, 0, 2 },
    NoteCase { 62, 48, 0, 2, 3 },
    NoteCase { 47, 48, 0, 11, 1 },
    NoteCase { 50, 48, 2, 0, 2 },
    NoteCase { 49, 48, 2, 11, 1 },
    NoteCase { 60, 48, 12, 0, 2 },
    NoteCase { 10, 48, 0, 10, 0 },      // far below: folded up into the lowest octave
    NoteCase { 127, 48, 0, 7, 4 },      // far above: folded down into the highest
    NoteCase { 96, 96, 0, 0, 2 }));

//==============================================================================
TEST (StepRecordTest, NotesPedalAndChordWriteTheCursorStepsOfTheSelectedSnapshot)
{
    ProcessorHarness h;
    auto& p = h.proc();
    // Normalised 3/7 selects snapshot 3 of eight; readStep below reads snapshot 3.
    p.setParamValueAt (ParamIndex::blockBase (0) + ParamIndex::seqSnapshot, 3.0f / 7.0f);
    p.getStepRecorder().setRecordingBlock (0);

    // 62 at velocity 100 becomes step 1: pitch 2, octave 3.
    h.runBlock (512, events ({ { on (62, 100), 10 } }));
    h.runBlock (512, events ({ { cc (64, 127), 5 } }));                                 // rest
    // Three notes in one block form a chord that writes one step, with its lowest note, 64 at
    // velocity 70 (pitch 4, octave 3).
    h.runBlock (512, events ({ { on (67, 80), 100 }, { on (64, 70), 300 }, { on (72, 60), 400 } }));   // chord
    // Lets the chord's window close before the next input.
    settle (h);
    // After the pedal is released, 41 becomes step 4 (pitch 5, octave 1), and the cursor then
    // wraps to step 1.
    h.runBlock (512, events ({ { cc (64, 0), 0 }, { on (41, 127), 200 } }));            // wraps the cursor
    settle (h);

    EXPECT_EQ (stepOf (p, 0, 0), (StepValues { 2, 3, true, 100 }));
    EXPECT_FALSE (stepOf (p, 0, 1).on);
    EXPECT_EQ (stepOf (p, 0, 2), (StepValues { 4, 3, true, 70 }));
    EXPECT_EQ (stepOf (p, 0, 3), (StepValues { 5, 1, true, 127 }));
    EXPECT_EQ (p.getStepRecorder().getCursor (0), 0) << "four steps in use: the cursor wraps";

    // Written into block 1's selected snapshot, and into the engine.
    EXPECT_NEAR (p.getSnapshotTrees().readStep (0, 3, ParamIndex::pitch, 3) * 11.0f, 5.0f, 1.0e-4f);
    // The engine counts octaves from octave 2, so octave 1 reads -1.
    EXPECT_EQ (h.engine().getBlock (0).getOct (3, 3), -1);

    // One undo step per recorded note.
    ASSERT_TRUE (p.undo());
    // The first undo returns step 4 to its defaults: pitch 0, octave 2, on, velocity 102.
    EXPECT_EQ (stepOf (p, 0, 3), (StepValues { 0, 2, true, 102 }));
    EXPECT_EQ (stepOf (p, 0, 2), (StepValues { 4, 3, true, 70 }));
    ASSERT_TRUE (p.undo());
    // The second undo clears the chord step; after two undos the rest at step 2 is still in place.
    EXPECT_EQ (stepOf (p, 0, 2), (StepValues { 0, 2, true, 102 }));
    EXPECT_FALSE (stepOf (p, 0, 1).on);
}

TEST (StepRecordTest, WhileRecordingNotesNeitherTriggerNorTranspose)
{
    ProcessorHarness h;
    auto& p = h.proc();
    // With centre key 60, a key transposes by its distance from 60 when not recording.
    p.setTranspositionCentreKey (60);
    h.setReal (ParamIndex::trigMode, 1.0f);     // Midi 1: waits for a key
    p.getStepRecorder().setRecordingBlock (2);

    h.play (1);
    // Key 67 becomes block 3's step 1 (pitch 7) instead of starting playback or transposing.
    h.runBlock (512, events ({ { on (67), 0 } }));
    h.playUntil (48000 * 2);
    p.timerCallback (messageTimer);

    EXPECT_TRUE (h.log.noteOnNotes().empty()) << "the key was recorded, not taken as a trigger";
    EXPECT_FLOAT_EQ (p.getParamRealValueAt (ParamIndex::transposition), 12.0f);
    EXPECT_EQ (stepOf (p, 2, 0).pitch, 7);

    // Switched off by the plug-in's own message: keys trigger again.
    h.runBlock (512, events ({ { StepRecorder::makeSwitchMessage (-1), 0 }, { on (67), 10 } }));
    h.playUntil (48000 * 3);
    EXPECT_FALSE (p.getStepRecorder().isRecording());
    EXPECT_FALSE (h.log.noteOnNotes().empty());
}

TEST (StepRecordTest, RecordsWhileTheTransportIsStoppedLongAfterTheNoteOffSweep)
{
    ProcessorHarness h;
    auto& p = h.proc();
    h.stop (80);    // past the stop's note-off sweep: the engine is no longer run
    p.getStepRecorder().setRecordingBlock (1);
    // 53 at velocity 64 becomes pitch 5, octave 2, velocity 64.
    h.runBlock (512, events ({ { on (53, 64), 0 } }));
    settle (h);

    EXPECT_EQ (stepOf (p, 1, 0), (StepValues { 5, 2, true, 64 }));
    EXPECT_TRUE (h.log.noteOnNotes().empty());
}

TEST (StepRecordTest, TheSwitchMessageStartsABlockAtItsFirstStep)
{
    ProcessorHarness h;
    auto& p = h.proc();
    p.getStepRecorder().setRecordingBlock (0);
    h.runBlock (512, events ({ { on (50), 0 } }));
    settle (h);
    // One recorded note moved block 1's cursor to step 2.
    EXPECT_EQ (p.getStepRecorder().getCursor (0), 1);

    // The switch message selects block 2 (index 1), and 55, seven above base 48, becomes its step
    // 1.
    h.runBlock (512, events ({ { StepRecorder::makeSwitchMessage (1), 0 }, { on (55), 100 } }));
    settle (h);
    EXPECT_EQ (p.getStepRecorder().getRecordingBlock(), 1);
    EXPECT_EQ (stepOf (p, 1, 0).pitch, 7);
    EXPECT_EQ (stepOf (p, 0, 1).pitch, 0) << "block 1 no longer records";

    // A damaged message or another maker's is ignored.
    auto damaged = StepRecorder::makeSwitchMessage (2);
    // Copies the raw bytes so one of them can be changed.
    std::vector<juce::uint8> bytes (damaged.getRawData(), damaged.getRawData() + damaged.getRawDataSize());
    // Altering the third byte is enough for the message to be refused.
    bytes[2] = 0x52;
    h.runBlock (512, events ({ { juce::MidiMessage (bytes.data(), (int) bytes.size()), 0 } }));
    EXPECT_EQ (p.getStepRecorder().getRecordingBlock(), 1);
}

//==============================================================================
TEST (MidiLearnTest, TheNextControllerBindsAndSweepsTheWholeRange)
{
    ProcessorHarness h;
    auto& p = h.proc();
    auto& learn = p.getMidiLearn();
    const int pitchStep = ParamIndex::stepParam (0, ParamIndex::pitch, 1);

    learn.requestLearn (pitchStep);
    // Pitch bend, aftertouch and channel-mode controllers are not learned.
    h.runBlock (512, events ({ { juce::MidiMessage::pitchWheel (1, 9000), 0 },
                               { juce::MidiMessage::channelPressureChange (1, 40), 1 },
                               { cc (123, 0), 2 }, { cc (21, 127, 3), 10 }, { cc (21, 127, 3), 20 } }));
    // Controller 21 on channel 3 binds; slots number channels from 0, so channel 3 is 2.
    EXPECT_EQ (learn.getParameterOf (MidiLearn::slotOf (2, 21)), pitchStep);
    // The learn target clears once a controller is bound.
    EXPECT_EQ (learn.getLearnTarget(), -1);

    learn.requestLearn (ParamIndex::swing);
    // Controller 74 on channel 1 binds swing.
    h.runBlock (512, events ({ { cc (74, 10, 1), 0 } }));

    struct Sweep { int value; float pitch, swing; };
    // Controller values span each parameter's whole range: swing is value/127, and pitch rounds
    // value × 11/127, so 64 gives 5.54, read as 6, and 11 gives 0.95, read as 1.
    for (const auto s : { Sweep { 0, 0.0f, 0.0f }, Sweep { 64, 6.0f, 64.0f / 127.0f },
                          Sweep { 127, 11.0f, 1.0f }, Sweep { 11, 1.0f, 11.0f / 127.0f } })
    {
        h.runBlock (512, events ({ { cc (21, s.value, 3), 5 }, { cc (74, s.value, 1), 6 } }));
        EXPECT_EQ (p.getParamRealValueAt (pitchStep), s.pitch) << s.value;
        EXPECT_FLOAT_EQ (p.getParamRealValueAt (ParamIndex::swing), s.swing) << s.value;
    }

    // The last move, value 11, reached the engine's block 1, step 2 as pitch 1.
    EXPECT_EQ (h.engine().getBlock (0).getPitch (0, 1), 1.0f);

    // Learning binds one controller per parameter: a new one replaces the old.
    learn.requestLearn (pitchStep);
    h.runBlock (512, events ({ { cc (22, 0, 3), 0 } }));
    EXPECT_EQ (learn.getParameterOf (MidiLearn::slotOf (2, 21)), -1);
    EXPECT_EQ (learn.getSlotOf (pitchStep), MidiLearn::slotOf (2, 22));
}

TEST (MidiLearnTest, AControllerTakesEffectAtItsSamplePosition)
{
    constexpr int samplesPerBeat = 24000;
    // One host block per beat at 120 BPM.
    ProcessorHarness h (48000.0, samplesPerBeat);
    auto& p = h.proc();
    const int block1Pitch = ParamIndex::stepParam (0, ParamIndex::pitch, 0);
    p.getMidiLearn().requestLearn (block1Pitch);
    h.playing = false;
    // The binding is made while stopped, so no notes play.
    h.runBlock (64, events ({ { cc (1, 0), 0 } }));

    // One host block per beat; the default chain plays block 1 on beats 0, 3
    // and 6, its first step just after the beat. Each move comes inside a
    // host block, after that block's first note.
    h.log.clear();
    const auto start = h.now;
    h.playing = true;
    // Value 127 at sample 5000 sets pitch 11, after beat 0's first note at about sample 16.
    h.runBlock (samplesPerBeat, events ({ { cc (1, 127), 5000 } }));
    h.runBlock (samplesPerBeat);
    h.runBlock (samplesPerBeat);
    // Value 0 at sample 100, after beat 3's first note has already played with pitch 11.
    h.runBlock (samplesPerBeat, events ({ { cc (1, 0), 100 } }));
    h.runBlock (samplesPerBeat);
    h.runBlock (samplesPerBeat);
    h.runBlock (samplesPerBeat);

    std::map<int, int> firstNoteOfBeat;
    for (const auto& e : h.log.noteOns())
        firstNoteOfBeat.emplace ((int) ((e.sample - start) / samplesPerBeat), e.note());

    EXPECT_EQ (firstNoteOfBeat[0], 48) << "the move at sample 5000 comes after beat 0's first step";
    EXPECT_EQ (firstNoteOfBeat[3], 48 + 11) << "and is heard on block 1's next pass";
    EXPECT_EQ (firstNoteOfBeat[6], 48);
}

TEST (MidiLearnTest, TheHostHearsTheMovesInOneGesturePerBurst)
{
    ProcessorHarness h;
    auto& p = h.proc();
    auto& learn = p.getMidiLearn();
    HostEar ear;
    p.getParameters()[ParamIndex::swing]->addListener (&ear);

    learn.requestLearn (ParamIndex::swing);
    // The first controller binds swing without moving it.
    h.runBlock (512, events ({ { cc (7, 0), 0 } }));
    p.timerCallback (messageTimer);
    EXPECT_EQ (ear.begins, 0) << "learning moves nothing";

    // Three moves, each followed by a timer call, form one burst: one gesture start and no end
    // yet.
    for (int v : { 10, 20, 30 })
    {
        h.runBlock (512, events ({ { cc (7, v), 100 } }));
        p.timerCallback (messageTimer);
    }

    EXPECT_EQ (ear.begins, 1);
    EXPECT_EQ (ear.ends, 0);
    ASSERT_FALSE (ear.values.empty());
    EXPECT_FLOAT_EQ (ear.values.back(), 30.0f / 127.0f);

    // Waiting past gestureEndMs lets the next timer call end the gesture.
    std::this_thread::sleep_for (std::chrono::milliseconds ((int) MidiLearn::gestureEndMs + 50));
    p.timerCallback (messageTimer);
    EXPECT_EQ (ear.ends, 1);

    p.getParameters()[ParamIndex::swing]->removeListener (&ear);
}

TEST (MidiLearnTest, BindingsAreUndoStepsAndSurviveTheHostStateButNotPresets)
{
    juce::MemoryBlock plainState, mappedState;
    const int gateStep = ParamIndex::stepParam (1, ParamIndex::gate, 4);

    {
        ProcessorHarness h;
        auto& p = h.proc();
        p.getStateInformation (plainState);

        p.getMidiLearn().requestLearn (gateStep);
        // Controller 30 on channel 16, stored as slot (15, 30).
        h.runBlock (512, events ({ { cc (30, 5, 16), 0 } }));
        p.timerCallback (messageTimer);
        p.getStateInformation (mappedState);

        const auto xml = juce::AudioProcessor::getXmlFromBinary (mappedState.getData(), (int) mappedState.getSize());
        ASSERT_NE (xml, nullptr);
        // Stored as channel:controller:parameter id.
        EXPECT_EQ (xml->getStringAttribute ("midiMappings"), "16:30:block2_gate_step5");
        EXPECT_FALSE (p.createStateXml()->hasAttribute ("midiMappings")) << "presets carry no bindings";

        p.getMidiLearn().forget (gateStep);
        EXPECT_EQ (p.getMidiLearn().getSlotOf (gateStep), -1);
        // The first undo reverses forget; the second removes the learned binding itself.
        ASSERT_TRUE (p.undo());
        EXPECT_EQ (p.getMidiLearn().getSlotOf (gateStep), MidiLearn::slotOf (15, 30));
        ASSERT_TRUE (p.undo());
        EXPECT_EQ (p.getMidiLearn().getSlotOf (gateStep), -1) << "learning was a step of its own";
        ASSERT_TRUE (p.redo());
        EXPECT_EQ (p.getMidiLearn().getSlotOf (gateStep), MidiLearn::slotOf (15, 30));

        juce::MemoryBlock afterForget;
        p.getMidiLearn().clearAll();
        p.getStateInformation (afterForget);
        EXPECT_EQ (afterForget, plainState) << "no bindings: the state is byte for byte what it was";
    }

    ProcessorHarness restored;
    auto& p = restored.proc();
    p.setStateInformation (mappedState.getData(), (int) mappedState.getSize());
    EXPECT_EQ (p.getMidiLearn().getSlotOf (gateStep), MidiLearn::slotOf (15, 30));
    // Value 127 moves the bound gate step to normalised 1.
    restored.runBlock (512, events ({ { cc (30, 127, 16), 0 } }));
    EXPECT_FLOAT_EQ (p.getParamValueAt (gateStep), 1.0f);

    // A state without bindings (an older one) leaves none.
    p.setStateInformation (plainState.getData(), (int) plainState.getSize());
    EXPECT_EQ (p.getMidiLearn().getSlotOf (gateStep), -1);
}

TEST (MidiLearnTest, TheAuxLanesOwnControllersAndForeignMessagesNeverBind)
{
    ProcessorHarness h;
    auto& p = h.proc();
    // The aux lane sends controller 20 on every step.
    h.setReal (ParamIndex::auxTarget, 3.0f);
    h.setReal (ParamIndex::auxTargetSubCC, 21.0f);

    // An aux value on every step of all three blocks, so every step sends a controller.
    for (int s = 0; s < 8; ++s)
        for (int b = 0; b < 3; ++b)
            h.setReal (ParamIndex::stepParam (b, ParamIndex::aux, s), 0.5f);

    p.getMidiLearn().requestLearn (ParamIndex::swing);
    // Outgoing controllers from the plug-in itself must not satisfy the waiting learn.
    h.play (200);

    bool sentController = false;
    for (const auto& e : h.log.all())
        sentController = sentController || e.message.isController();

    EXPECT_TRUE (sentController);
    EXPECT_EQ (p.getMidiLearn().getLearnTarget(), ParamIndex::swing) << "still waiting for an incoming controller";

    // The plug-in's own messages reach learn and forget too.
    h.runBlock (512, events ({ { RemoteSysEx::make (RemoteSysEx::learn, ParamIndex::root), 0 }, { cc (9, 127), 10 }, { cc (9, 127), 20 } }));
    EXPECT_EQ (p.getMidiLearn().getSlotOf (ParamIndex::root), MidiLearn::slotOf (0, 9));
    EXPECT_EQ (p.getParamRealValueAt (ParamIndex::root), 12.0f);
    // After the remote forget, controller 9 no longer moves root, which stays at 12.
    h.runBlock (512, events ({ { RemoteSysEx::make (RemoteSysEx::forget, ParamIndex::root), 0 }, { cc (9, 0), 10 } }));
    EXPECT_EQ (p.getMidiLearn().getSlotOf (ParamIndex::root), -1);
    EXPECT_EQ (p.getParamRealValueAt (ParamIndex::root), 12.0f);
}
