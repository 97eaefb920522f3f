/*
 * Turns incoming MIDI on the audio thread into written steps and hands them to the message thread.
 * readIncoming takes the system-exclusive recording switch, note-ons and sustain-pedal presses;
 * note-ons that start within chordWindowSeconds of the first merge into one pending chord entry,
 * which is flushed by a later note, a pedal press, the switch, or the passing of the window. Each
 * flushed chord or rest takes the block's cursor step and goes into the fixed-size AbstractFifo,
 * and applyPendingSteps drains it into the step parameters.
 */
#include "StepRecorder.h"

#include "ParamValueSteps.h"
#include "QvParamBase.h"
#include "RemoteSysEx.h"
#include "engine/ParamIndex.h"
#include "engine/SequencerEngine.h"

namespace
{
    // Controller 64 is the MIDI sustain pedal.
    constexpr int pedalController = 64;
    constexpr int octaveLaneTop = 4;        // the octave lane's values 0..4 are octaves -2..+2

    // Rounds toward negative infinity for a positive b, unlike `/`: floorDiv (-1, 12) is -((1 +
    // 11) / 12) = -1, so notes below the base fall into the lower octave rather than octave 0.
    int floorDiv (int a, int b) noexcept    { return a >= 0 ? a / b : -((-a + b - 1) / b); }
}

// Example: note 58, base 60, root 0 gives difference -2, floorDiv -1, pitch -2 + 12 = 10 and
// octave -1 + 2 = 1. A difference of 40 gives pitch 4 and octave 5, clamped to 4.
StepRecorder::Entry StepRecorder::noteToStep (int note, int velocity, int baseNote, int root) noexcept
{
    const int difference = note - baseNote - root;
    Entry e;
    e.pitch = difference - 12 * floorDiv (difference, 12);
    e.octave = juce::jlimit (0, octaveLaneTop, floorDiv (difference, 12) + 2);
    e.velocity = juce::jlimit (1, 127, velocity);
    return e;
}

// Any block outside 0..numBlocks-1, -1 included, stops recording. The cursor is reset before the
// release store, so a thread that loads the block with acquire also sees the cursor at 0.
void StepRecorder::setRecordingBlock (int block) noexcept
{
    if (! juce::isPositiveAndBelow (block, numBlocks))
    {
        recordingBlock.store (-1, std::memory_order_release);
        return;
    }

    cursor[(size_t) block] = 0;
    recordingBlock.store (block, std::memory_order_release);
}

int StepRecorder::getCursor (int block) const noexcept
{
    return juce::isPositiveAndBelow (block, numBlocks) ? cursor[(size_t) block].get() : 0;
}

// Any block outside 0..2 yields data byte 0, the stop message.
juce::MidiMessage StepRecorder::makeSwitchMessage (int block)
{
    return RemoteSysEx::make (RemoteSysEx::stepRecord, juce::isPositiveAndBelow (block, numBlocks) ? block + 1 : 0);
}

// A non-positive rate keeps the previous one, so the chord window never becomes zero or negative.
void StepRecorder::prepare (double rate) noexcept
{
    if (rate > 0.0)
        sampleRate = rate;
}

void StepRecorder::readIncoming (const juce::MidiBuffer& midi, int numSamples, SequencerEngine& engine) noexcept
{
    for (const auto event : midi)
    {
        const auto* data = event.data;
        // Event offsets are clamped into the block, so clock + time stays within this block's
        // samples.
        const int time = juce::jlimit (0, juce::jmax (0, numSamples - 1), event.samplePosition);

        // Data 1..3 selects block 0..2; 0 gives -1, and any value above 3 is rejected by
        // setRecordingBlock, so both stop. A pending chord is flushed first so that it lands in
        // the block it was played in.
        if (int value = 0; RemoteSysEx::parse (data, event.numBytes, RemoteSysEx::stepRecord, value))
        {
            flushChord();
            setRecordingBlock (value - 1);
            continue;
        }

        // Shorter messages, including any other system-exclusive message of under three bytes, are
        // skipped.
        if (! isRecording() || event.numBytes < 3)
            continue;

        const int kind = data[0] & 0xf0;

        // A note-on with velocity 0 counts as a note-off and is ignored; notes on any channel
        // record.
        if (kind == 0x90 && data[2] > 0)
            handleNoteOn (data[1], data[2], clock + time, engine);
        else if (kind == 0xb0 && data[1] == pedalController)
            handlePedal (data[0] & 0x0f, data[2], engine);
    }

    // The clock advances only after the events, since their times are taken as clock plus their
    // offset within this block.
    clock += juce::jmax (0, numSamples);

    // A chord is written once no further note can join it.
    if (chordPending && (double) (clock - chordStart) > chordWindowSeconds * sampleRate)
        flushChord();
}

// The block's current size is clamped to 1..numStepsPerBlock, and the stored cursor is reduced
// modulo it, so a cursor left beyond a block that has since shrunk wraps. Example: size 4 and
// cursor 6 give step 2 and leave the cursor at 3.
int StepRecorder::takeCursorStep (int block, SequencerEngine& engine) noexcept
{
    const int size = juce::jlimit (1, ParamIndex::numStepsPerBlock,
                                   engine.getBlock (block).getSize());
    const int step = cursor[(size_t) block].get() % size;
    cursor[(size_t) block] = (step + 1) % size;
    return step;
}

void StepRecorder::handleNoteOn (int note, int velocity, juce::int64 time, SequencerEngine& engine) noexcept
{
    const int block = getRecordingBlock();

    if (block < 0)
        return;

    const auto entry = noteToStep (note, velocity, engine.getBlock (block).getBaseNote(), engine.getRoot());

    // The window is measured from the chord's first note, not from the latest one, so a slow
    // arpeggio does not keep extending one chord.
    if (chordPending && chord.block == block && (double) (time - chordStart) <= chordWindowSeconds * sampleRate)
    {
        // Part of the chord on the same step: the lowest note is written.
        if (entry.octave * 12 + entry.pitch < chord.octave * 12 + chord.pitch)
        {
            chord.pitch = entry.pitch;
            chord.octave = entry.octave;
            chord.velocity = entry.velocity;
        }

        return;
    }

    // A note outside the window writes the previous chord and takes a new cursor step; all notes
    // of one chord share a single step.
    flushChord();

    chord = entry;
    chord.block = block;
    chord.step = takeCursorStep (block, engine);
    chordPending = true;
    chordStart = time;
}

// Only the transition from up to down on a channel writes a rest; values of 64 and above count as
// down. The channel comes from the status byte's low nibble, so it always indexes within the 16
// entries.
void StepRecorder::handlePedal (int channel, int value, SequencerEngine& engine) noexcept
{
    const bool down = value >= 64;
    const bool pressed = down && ! pedalDown[(size_t) channel];
    pedalDown[(size_t) channel] = down;

    const int block = getRecordingBlock();

    if (! pressed || block < 0)
        return;

    // The pending chord is flushed first so that its step comes before the rest's.
    flushChord();
    Entry rest;
    rest.block = block;
    rest.step = takeCursorStep (block, engine);
    rest.rest = true;
    push (rest);
}

void StepRecorder::flushChord() noexcept
{
    if (! chordPending)
        return;

    chordPending = false;
    push (chord);
}

void StepRecorder::push (const Entry& e) noexcept
{
    // A full queue (the message thread stalled for hundreds of notes) drops the note.
    const auto scope = fifo.write (1);

    // The write scope commits its slot when it is destroyed. When both block sizes are 0 the queue
    // is full and nothing is written.
    if (scope.blockSize1 > 0)
        entries[(size_t) scope.startIndex1] = e;
    else if (scope.blockSize2 > 0)
        entries[(size_t) scope.startIndex2] = e;
}

int StepRecorder::applyPendingSteps (QvParamBase& params)
{
    int applied = 0;

    while (fifo.getNumReady() > 0)
    {
        Entry e;

        {
            const auto scope = fifo.read (1);
            // The read scope closes before any parameter is set, freeing the slot for the audio
            // thread.
            e = entries[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
        }

        // Each recorded note is one undo step, told to the host as a gesture
        // per parameter so that its automation and undo see a user's edit.
        params.beginUndoTransaction();

        // For whole values, the lane's integer value is converted to a normalised value by
        // ParamValueSteps. Otherwise the value is already normalised. A step whose parameter is
        // missing is skipped.
        auto set = [&] (int lane, bool whole, float value)
        {
            if (auto* p = params.getParameterAt (ParamIndex::stepParam (e.block, lane, e.step)))
            {
                p->beginChangeGesture();
                p->setValueNotifyingHost (whole ? ParamValueSteps::normalisedForWholeValue (*p, (int) value) : value);
                p->endChangeGesture();
            }
        };

        if (e.rest)
        {
            // A rest clears only the on/off lane; the step's pitch, octave and velocity stay as
            // they were.
            set (ParamIndex::onoff, true, 0.0f);
        }
        else
        {
            set (ParamIndex::pitch, true, (float) e.pitch);
            set (ParamIndex::oct, true, (float) e.octave);
            // Velocity is mapped into 0..1 by dividing by 127, so 127 gives 1.0 and 64 gives about
            // 0.504.
            set (ParamIndex::velo, false, (float) e.velocity / 127.0f);
            set (ParamIndex::onoff, true, 1.0f);
        }

        params.beginUndoTransaction();
        ++applied;
    }

    return applied;
}
