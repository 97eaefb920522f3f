// The auxiliary lane: what each assignment sends, the step delay, and the
// controllers' return to rest.

#include "engine/ParamIndex.h"
#include "engine/SequencerEngine.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A MIDI message the engine emitted, stamped with the absolute sample index since the fixture
// began.
struct Event
{
    int sample;
    juce::MidiMessage message;
};

// Drives a SequencerEngine one sample at a time and gathers its output. Chain step times are
// recorded as it runs, so note timing can be checked against the beat that holds each note.
class AuxLaneTest : public ::testing::Test
{
protected:
    static constexpr float sampleRate = 48000.0f;
    // At 120 BPM a beat is 48000 × 60 / 120 = 24000 samples, and four steps split it into 6000
    // each.
    static constexpr int samplesPerStep = 6000;   // size 4 at 120 BPM

    void SetUp() override
    {
        // Every step of every block carries the same aux value.
        setAuxEverywhere (0.5f);
    }

    // Only the first 8 steps of each block are written, on the aux lane.
    void setAuxEverywhere (float value)
    {
        for (int b = 0; b < SequencerEngine::numBlocks; ++b)
            for (int s = 0; s < 8; ++s)
                engine.getBlock (b).setStepValue (s, value, ParamIndex::aux);
    }

    // The four aux-target parameters are set in a fixed order. The tests use target 1 with seq sub
    // 1 for step delay, target 2 with MIDI sub 1 (mod wheel) or 2 (pitch bend), and target 3 with
    // a controller number.
    void assign (float target, float seq, float midi, float cc)
    {
        engine.handleParameter (ParamIndex::auxTarget, target);
        engine.handleParameter (ParamIndex::auxTargetSubSeq, seq);
        engine.handleParameter (ParamIndex::auxTargetSubMidi, midi);
        engine.handleParameter (ParamIndex::auxTargetSubCC, cc);
    }

    // Each sample gets a cleared buffer and offset 0, so every message is stamped now + i. Because
    // now keeps growing across calls, stamps from separate runs stay comparable.
    std::vector<Event> run (int numSamples, bool playing = true)
    {
        std::vector<Event> events;
        juce::MidiBuffer buffer;

        for (int i = 0; i < numSamples; ++i)
        {
            buffer.clear();
            // The chain position is read before processing, so a change seen afterwards marks this
            // sample as a chain step.
            const int chainPosition = engine.getChainPosition();
            engine.processSample (buffer, 0, playing, true);

            if (engine.getChainPosition() != chainPosition)
                chainStepSamples.push_back (now + i);

            for (const auto meta : buffer)
                events.push_back ({ now + i, meta.getMessage() });
        }

        now += numSamples;
        return events;
    }

    static std::vector<Event> only (const std::vector<Event>& events, bool (*keep) (const juce::MidiMessage&))
    {
        std::vector<Event> result;

        for (const auto& e : events)
            if (keep (e.message))
                result.push_back (e);

        return result;
    }

    static bool isNoteOn (const juce::MidiMessage& m)      { return m.isNoteOn(); }
    // The mod wheel is controller 1.
    static bool isModWheel (const juce::MidiMessage& m)    { return m.isControllerOfType (1); }
    static bool isPitchBend (const juce::MidiMessage& m)   { return m.isPitchWheel(); }
    static bool isController (const juce::MidiMessage& m)  { return m.isController(); }

    SequencerEngine engine { sampleRate };
    int now = 0;
    // The vector starts with 0 because the first beat begins at sample 0. Later entries are
    // appended on each chain step, so entry n is the start of beat n.
    std::vector<int> chainStepSamples { 0 };
};
} // namespace

TEST_F (AuxLaneTest, PitchBendValuesComeJustBeforeEachNote)
{
    struct Case { float aux; int bend; };

    // Each case pairs an aux value with the bend it must produce. For example, 1.0 gives 16383 and
    // 0.25 gives 4095.
    for (const auto c : { Case { 0.5f, 8192 }, Case { 1.0f, 16383 }, Case { 0.0f, 0 }, Case { 0.25f, 4095 } })
    {
        SCOPED_TRACE (c.aux);
        // A playback reset gives each case the same four-step start.
        engine.resetPlayback();
        setAuxEverywhere (c.aux);
        assign (2.0f, 0.0f, 2.0f, 0.0f);

        const auto events = run (samplesPerStep * 4);
        ASSERT_EQ (only (events, isNoteOn).size(), 4u);

        // Each note-on must be preceded by a pitch-wheel message at the same sample, so the bend
        // is in place before the note sounds.
        for (size_t i = 0; i + 1 < events.size(); ++i)
        {
            if (events[i + 1].message.isNoteOn())
            {
                ASSERT_TRUE (events[i].message.isPitchWheel());
                EXPECT_EQ (events[i].message.getPitchWheelValue(), c.bend);
                EXPECT_EQ (events[i].sample, events[i + 1].sample);
            }
        }
    }
}

TEST_F (AuxLaneTest, ControllerNumberIsTheParameterMinusOne)
{
    // A sub-CC of 0 means no controller, so nothing may be sent.
    assign (3.0f, 0.0f, 0.0f, 0.0f);   // no controller chosen
    EXPECT_TRUE (only (run (samplesPerStep * 4), isController).empty());

    assign (3.0f, 0.0f, 0.0f, 75.0f);
    setAuxEverywhere (1.0f);
    const auto ccs = only (run (samplesPerStep * 4), isController);
    ASSERT_EQ (ccs.size(), 4u);

    for (const auto& e : ccs)
    {
        // A parameter of 75 selects controller 74, and aux 1.0 sends the top value 127.
        EXPECT_EQ (e.message.getControllerNumber(), 74);
        EXPECT_EQ (e.message.getControllerValue(), 127);
    }
}

TEST_F (AuxLaneTest, StepDelayMovesNotesHalfAStepWithoutDrift)
{
    setAuxEverywhere (1.0f);
    // Target 1 with sub 1 is the step delay. With aux 1.0, each note comes half a step (3000
    // samples) late.
    assign (1.0f, 1.0f, 0.0f, 0.0f);

    // 64 beats: every note half a step after its grid slot, measured from the
    // start of its beat, so delays never accumulate.
    const auto notes = only (run (samplesPerStep * 4 * 64), isNoteOn);
    // Sixty-four beats hold 256 grid slots. The test requires at least 63 full beats of notes.
    ASSERT_GE (notes.size(), 252u);

    for (size_t i = 0; i < notes.size(); ++i)
    {
        const auto beatStart = chainStepSamples.at (i / 4);
        // For example, note 5 is in beat 1, slot 1, so it is expected at chainStepSamples[1] +
        // 6000 + 3000.
        const auto expected = beatStart + (int) (i % 4) * samplesPerStep + samplesPerStep / 2;
        ASSERT_NEAR (notes[i].sample, expected, 3) << "note " << i;
    }
}

TEST_F (AuxLaneTest, SwitchingAwayFromTheModWheelRestsItAtTheNextStep)
{
    assign (2.0f, 0.0f, 1.0f, 0.0f);
    setAuxEverywhere (1.0f);
    run (samplesPerStep * 2);

    // This moves the aux lane off the mod wheel, which had been at 127.
    engine.handleParameter (ParamIndex::auxTarget, 3.0f);   // to "controller number", none chosen
    auto mod = only (run (samplesPerStep), isModWheel);
    // The next step must send exactly one mod-wheel message, the rest value 0.
    ASSERT_EQ (mod.size(), 1u);
    EXPECT_EQ (mod[0].message.getControllerValue(), 0);

    // A second aux change before the step cancels the pending rest value...
    assign (2.0f, 0.0f, 1.0f, 0.0f);
    // This step moves the wheel back up (aux 1.0) before the second switch.
    run (samplesPerStep);
    engine.handleParameter (ParamIndex::auxTarget, 3.0f);
    // Setting the sub-CC right after the target counts as the second aux change, which is why no
    // rest follows in that step.
    engine.handleParameter (ParamIndex::auxTargetSubCC, 0.0f);
    EXPECT_TRUE (only (run (samplesPerStep), isModWheel).empty());

    // ...but the wheel is never left moved once the engine stops.
    mod = only (run (10, false), isModWheel);
    // Stopping still sends one rest, because the wheel was last moved.
    ASSERT_EQ (mod.size(), 1u);
    EXPECT_EQ (mod[0].message.getControllerValue(), 0);
}

TEST_F (AuxLaneTest, StopRestsPitchBendOnceAndMuteKeepsRestValues)
{
    setAuxEverywhere (1.0f);
    assign (2.0f, 0.0f, 2.0f, 0.0f);
    run (samplesPerStep * 2);

    const auto stopped = only (run (100, false), isPitchBend);
    ASSERT_EQ (stopped.size(), 1u);
    // Stopping sends the pitch wheel back to centre (8192) once.
    EXPECT_EQ (stopped[0].message.getPitchWheelValue(), 8192);

    // Muted: no aux message and no note, but the rest value still goes out.
    engine.clearIdleResetMark();
    // Mute is set through the play-parameter path, like the output channel.
    engine.handlePlayParameter (ParamIndex::midiOutMute, 1.0f);
    const auto muted = run (samplesPerStep * 2);
    EXPECT_TRUE (only (muted, isPitchBend).empty());
    EXPECT_TRUE (only (muted, isNoteOn).empty());

    const auto mutedStop = only (run (10, false), isPitchBend);
    // Even when muted, a stop still sends the centre value, once.
    ASSERT_EQ (mutedStop.size(), 1u);
    EXPECT_EQ (mutedStop[0].message.getPitchWheelValue(), 8192);
}

TEST_F (AuxLaneTest, RestGoesToTheChannelTheControllerWasMovedOn)
{
    setAuxEverywhere (1.0f);
    assign (2.0f, 0.0f, 1.0f, 0.0f);
    // Channel parameter 2 selects channel 3.
    engine.handlePlayParameter (ParamIndex::midiOutChannel, 2.0f);   // channel 3
    run (samplesPerStep);

    engine.handlePlayParameter (ParamIndex::midiOutChannel, 4.0f);   // channel 5
    const auto rests = only (run (10, false), isModWheel);

    // The test only looks for a rest on channel 3. It does not say whether channel 5 also gets
    // one.
    bool channel3Rested = false;

    for (const auto& e : rests)
        if (e.message.getChannel() == 3 && e.message.getControllerValue() == 0)
            channel3Rested = true;

    EXPECT_TRUE (channel3Rested);
}
