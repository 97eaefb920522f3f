#pragma once

#include "engine/RelaxedAtomic.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

class QvParamBase;
class SequencerEngine;

/** Step recording: while a block records, each incoming note-on writes the
    block's cursor step of its current snapshot (pitch, octave, velocity, on)
    and moves the cursor on; pressing the sustain pedal writes a rest.

    The audio thread reads the notes and hands each written step through a
    pre-sized single-producer FIFO to the message thread, which sets the
    step's parameters with a host gesture each, one undo step per note.
    Recording is a mode of the running instance, never saved.

    A system-exclusive message switches the mode, so that a host or a
    controller can reach it in every plug-in format:
        F0 7D 51 56 01 bb F7   bb = 1..3 records that block, 0 stops. */
class StepRecorder
{
public:
    static constexpr int numBlocks = 3;
    static constexpr int fifoSize = 256;
    /** Note-ons less than this apart form a chord: the lowest note is written. */
    static constexpr double chordWindowSeconds = 0.03;

    /** One written step; pitch 0..11 and octave 0..4 in the lanes' own units. */
    struct Entry
    {
        int block = 0, step = 0;
        bool rest = false;
        int pitch = 0, octave = 2;
        int velocity = 0;           // 1..127
    };

    /** Pitch and octave of an incoming note relative to the base note and
        root; an octave outside the lane's range folds to the nearest that fits. */
    static Entry noteToStep (int note, int velocity, int baseNote, int root) noexcept;

    //==============================================================================
    /** Any thread. Block 0..2 records (the others stop) with its cursor on the
        first step; -1 stops recording. */
    void setRecordingBlock (int block) noexcept;
    int getRecordingBlock() const noexcept          { return recordingBlock.load (std::memory_order_acquire); }
    bool isRecording() const noexcept               { return getRecordingBlock() >= 0; }
    /** The step the next note writes in a block (0..7). */
    int getCursor (int block) const noexcept;

    //==============================================================================
    /** Audio thread. */
    void prepare (double sampleRate) noexcept;
    /** Reads one block's incoming MIDI: the recording switch, and while a
        block records its note-ons and sustain pedal. */
    void processIncoming (const juce::MidiBuffer& midi, int numSamples, SequencerEngine& engine) noexcept
    {
        // Most blocks bring nothing and close no chord (the buffer's own
        // bytes: its isEmpty() is a call, once a block).
        if (midi.data.isEmpty() && ! chordPending)
            clock += numSamples;
        else
            readIncoming (midi, numSamples, engine);
    }

    /** The switch message for a block (0..2, or -1 to stop). */
    static juce::MidiMessage makeSwitchMessage (int block);

    //==============================================================================
    /** Any thread: steps wait for the message thread. */
    bool hasPendingSteps() const noexcept           { return fifo.getNumReady() > 0; }
    /** Message thread: writes the waiting steps into the parameters, each
        with a host gesture and as one undo step. Returns how many. */
    int applyPendingSteps (QvParamBase& params);

private:
    void readIncoming (const juce::MidiBuffer& midi, int numSamples, SequencerEngine& engine) noexcept;
    void handleNoteOn (int note, int velocity, juce::int64 time, SequencerEngine& engine) noexcept;
    void handlePedal (int channel, int value, SequencerEngine& engine) noexcept;
    void flushChord() noexcept;
    void push (const Entry&) noexcept;
    int takeCursorStep (int block, SequencerEngine& engine) noexcept;

    std::atomic<int> recordingBlock { -1 };
    std::array<RelaxedAtomic<int>, numBlocks> cursor {};

    // Audio thread only.
    double sampleRate = 44100.0;
    juce::int64 clock = 0;                  // samples since prepare
    std::array<bool, 16> pedalDown {};
    bool chordPending = false;
    Entry chord;
    juce::int64 chordStart = 0;

    juce::AbstractFifo fifo { fifoSize };
    std::array<Entry, fifoSize> entries {};
};
