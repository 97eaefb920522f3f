// Randomised, seeded runs of the whole processor: whatever the parameters,
// the incoming notes, the block sizes and the transport do, no note may stick
// and no controller moved by the aux lane may stay away from rest after a stop.

#include "plugin/DararAudioProcessor.h"
#include "engine/ParamIndex.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
// Play head moved by the test itself: getPosition reports the fields as they stand, and advance
// moves them only while playing.
class ScriptedPlayHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setBpm (bpm);
        info.setPpqPosition (ppq);
        info.setTimeInSamples (timeInSamples);
        return info;
    }

    void advance (int numSamples, double sampleRate)
    {
        if (! playing)
            return;

        // Beats = samples × bpm / (60 × sampleRate); at 120 bpm and 48 kHz, 24000 samples move ppq
        // on by 1.0.
        ppq += numSamples * bpm / (60.0 * sampleRate);
        timeInSamples += numSamples;
    }

    bool playing = false;
    double bpm = 120.0;
    double ppq = 0.0;
    juce::int64 timeInSamples = 0;
};

/** What the output stream has left sounding or moved. */
struct OutputChecker
{
    // Counts per (channel, note), so a note-off only clears a note that matches it.
    std::map<std::pair<int, int>, int> sounding;   // (channel, note) -> count
    std::map<int, int> modWheel;                   // channel -> last value
    std::map<int, int> pitchBend;
    int noteOns = 0, stops = 0, controllerMoves = 0;

    // Note-offs that match nothing sounding are ignored, and any note-on while something sounds
    // fails, so the output has to be one note at a time.
    void feed (const juce::MidiMessage& m)
    {
        const int ch = m.getChannel();

        if (m.isNoteOn())
        {
            EXPECT_TRUE (sounding.empty()) << "a second note started while one sounds: "
                                           << m.getDescription();
            ++sounding[{ ch, m.getNoteNumber() }];
            ++noteOns;
        }
        else if (m.isNoteOff())
        {
            auto it = sounding.find ({ ch, m.getNoteNumber() });

            if (it != sounding.end() && --it->second == 0)
                sounding.erase (it);
        }
        else if (m.isControllerOfType (1))
        {
            modWheel[ch] = m.getControllerValue();
            // Counts only moves away from rest: 0 for controller 1 and the centre 8192 for the
            // pitch wheel.
            controllerMoves += modWheel[ch] != 0;
        }
        else if (m.isPitchWheel())
        {
            pitchBend[ch] = m.getPitchWheelValue();
            controllerMoves += pitchBend[ch] != 8192;
        }
    }

    // Only channels that have seen a message are checked, so empty maps count as at rest.
    bool controllersAtRest() const
    {
        for (const auto& [ch, v] : modWheel)
            if (v != 0)
                return false;

        for (const auto& [ch, v] : pitchBend)
            if (v != 8192)
                return false;

        return true;
    }
};

// Indexes drawn in half of the parameter changes: sequence sizes and directions, a sample of step
// lanes, and global pitch, trigger, aux, chain and output settings.
constexpr int engineParams[] = {
    ParamIndex::blockBase (0) + ParamIndex::seqSize,
    ParamIndex::blockBase (1) + ParamIndex::seqDir,
    ParamIndex::blockBase (2) + ParamIndex::seqSize,
    ParamIndex::blockBase (0) + ParamIndex::seqDir,
    ParamIndex::stepParam (0, ParamIndex::gate, 0),
    ParamIndex::stepParam (0, ParamIndex::onoff, 1),
    ParamIndex::stepParam (1, ParamIndex::prob, 2),
    ParamIndex::stepParam (2, ParamIndex::aux, 0),
    ParamIndex::stepParam (0, ParamIndex::aux, 1),
    ParamIndex::stepParam (1, ParamIndex::pitch, 3),
    ParamIndex::stepParam (2, ParamIndex::oct, 0),
    ParamIndex::root, ParamIndex::scale, ParamIndex::trigMode, ParamIndex::globalOctave,
    ParamIndex::swing, ParamIndex::transposition, ParamIndex::transpositionOnOff,
    ParamIndex::auxTarget, ParamIndex::auxTargetSubSeq, ParamIndex::auxTargetSubMidi,
    ParamIndex::auxTargetSubCC, ParamIndex::chainerSeqDir, ParamIndex::chainerStepSize,
    ParamIndex::chainerFirstStep, ParamIndex::chainerFirstStep + 1,
    ParamIndex::midiOutChannel, ParamIndex::midiOutMute,
};

// One reproducible run: each block may change a parameter, retarget aux, toggle or move the
// transport, then processes a random block size with up to two random note events and feeds the
// output to the checker.
void runSeed (juce::int64 seed, int numBlocks)
{
    SCOPED_TRACE ("reproduce with seed " + std::to_string (seed));

    juce::Random rng (seed);
    constexpr double sampleRate = 48000.0;
    constexpr int maxBlock = 2048;

    DararAudioProcessor processor;
    processor.setTranspositionCentreKey (60);
    ScriptedPlayHead head;
    processor.setPlayHead (&head);
    processor.prepareToPlay (sampleRate, maxBlock);

    juce::AudioBuffer<float> audio (2, maxBlock);
    juce::MidiBuffer midi;
    OutputChecker checker;

    for (int block = 0; block < numBlocks; ++block)
    {
        // Parameters, mostly the ones that move notes and controllers.
        if (rng.nextInt (4) == 0)
        {
            // Half the time any of the 216 parameters, else one that moves
            // notes, channels or controllers.
            const int index = rng.nextBool() ? rng.nextInt (ParamIndex::numParams)
                                             : engineParams[rng.nextInt ((int) std::size (engineParams))];
            // setParamValueAt takes normalised 0..1 values, as do the fixed values below.
            float value = rng.nextFloat();

            // Muting and the trigger modes silence the run: keep them occasional.
            if (index == ParamIndex::midiOutMute)
                value = rng.nextInt (8) == 0 ? 1.0f : 0.0f;
            else if (index == ParamIndex::trigMode)
                value = rng.nextInt (3) == 0 ? rng.nextFloat() : 0.0f;

            processor.setParamValueAt (index, value);
        }

        // Aux assignments that drive the mod wheel and pitch bend, often.
        if (rng.nextInt (40) == 0)
        {
            // About one block in 40, the aux target and MIDI sub-target are set to normalised
            // values, the sub-target to 1/6 or 2/6.
            processor.setParamValueAt (ParamIndex::auxTarget, 2.0f / 3.0f);
            processor.setParamValueAt (ParamIndex::auxTargetSubMidi, (float) (1 + rng.nextInt (2)) / 6.0f);
        }

        // Transport: starts, stops and jumps.
        bool stoppedNow = false;
        const int transportRoll = rng.nextInt (100);

        if (transportRoll < 2)
        {
            // stoppedNow is true only when a playing transport is turned off, so the stop checks
            // run on the first block processed after the stop.
            stoppedNow = head.playing;
            head.playing = ! head.playing;
        }
        else if (transportRoll < 4)
        {
            // Jumps to a beat in 0..64 and keeps sample time matched: samples = ppq × 60 / bpm ×
            // sampleRate.
            head.ppq = rng.nextDouble() * 64.0;
            head.timeInSamples = (juce::int64) (head.ppq * 60.0 / head.bpm * sampleRate);
        }

        // 1 to 2048 samples; setSize with avoidReallocating true reuses the storage allocated for
        // maxBlock.
        const int numSamples = 1 + rng.nextInt (maxBlock);
        audio.setSize (2, numSamples, false, false, true);
        midi.clear();

        // nextInt (3) gives zero to two events, each a note-on or note-off on channels 1..16 and
        // notes 40..79 at a random offset inside the block.
        for (int n = rng.nextInt (3); --n >= 0;)
        {
            const int note = 40 + rng.nextInt (40);
            const int pos = rng.nextInt (numSamples);
            midi.addEvent (rng.nextBool() ? juce::MidiMessage::noteOn (1 + rng.nextInt (16), note, (juce::uint8) 100)
                                          : juce::MidiMessage::noteOff (1 + rng.nextInt (16), note),
                           pos);
        }

        // The checker reads midi after this call, so the test takes the buffer to hold the
        // processor's output rather than the random input.
        processor.processBlock (audio, midi);

        for (const auto meta : midi)
            checker.feed (meta.getMessage());

        if (stoppedNow)
        {
            ++checker.stops;
            EXPECT_TRUE (checker.sounding.empty()) << "note left sounding after a stop, block " << block;
            EXPECT_TRUE (checker.controllersAtRest()) << "controller left away from rest after a stop, block " << block;
        }

        // Advanced after processing, so the next block reports the position that follows this one.
        head.advance (numSamples, sampleRate);

        // The message thread's timers: MIDI-input transposition and friends.
        if (block % 8 == 0)
            processor.timerCallback (2);

        // Stops the seed at its first failure, so the trace points at the nearest block.
        if (::testing::Test::HasFailure())
            return;
    }

    // The run must have exercised what it checks.
    EXPECT_GT (checker.noteOns, 100);
    EXPECT_GT (checker.stops, 5);
    EXPECT_GT (checker.controllerMoves, 10);
}
} // namespace

TEST (ProcessorProperty, NoStuckNotesOrControllersUnderRandomUse)
{
    // Eight seeds of 4000 blocks each; SCOPED_TRACE in runSeed names the seed in any failure.
    for (juce::int64 seed : { 1, 2, 3, 4, 5, 6, 7, 8 })
        runSeed (seed, 4000);
}
