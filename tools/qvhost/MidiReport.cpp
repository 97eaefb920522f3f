/*
 * Turns the MIDI events a MidiReport has collected into readable lines and into a Standard MIDI
 * File. describeMessage tests the message kinds in a fixed order and falls back to hex bytes.
 * formatEvent puts the event's run sample, beat, block and offset in front of that description.
 * writeMidiFile times each event by its run sample at one fixed tempo, so the host's beat position
 * plays no part in the file.
 */
#include "MidiReport.h"

#include <cmath>

juce::String MidiReport::describeMessage (const juce::MidiMessage& m)
{
    const auto ch = juce::String (m.getChannel());

    // Passing true makes a note-on with velocity 0 count as a note-on. Such a message is reported
    // as "note-on ... vel=0", and the note-off test below, given false, does not claim it.
    if (m.isNoteOn (true))
        return "note-on ch=" + ch + " note=" + juce::String (m.getNoteNumber()) + " vel=" + juce::String (m.getVelocity());

    if (m.isNoteOff (false))
        return "note-off ch=" + ch + " note=" + juce::String (m.getNoteNumber()) + " vel=" + juce::String (m.getVelocity());

    if (m.isController())
        return "cc ch=" + ch + " num=" + juce::String (m.getControllerNumber()) + " val=" + juce::String (m.getControllerValue());

    if (m.isPitchWheel())
        return "pitch-bend ch=" + ch + " val=" + juce::String (m.getPitchWheelValue());

    if (m.isProgramChange())
        return "program ch=" + ch + " num=" + juce::String (m.getProgramChangeNumber());

    if (m.isChannelPressure())
        return "pressure ch=" + ch + " val=" + juce::String (m.getChannelPressureValue());

    if (m.isAftertouch())
        return "aftertouch ch=" + ch + " note=" + juce::String (m.getNoteNumber()) + " val=" + juce::String (m.getAfterTouchValue());

    // Anything not matched above, such as system exclusive, clock or meta messages, is printed as
    // its raw bytes in hex.
    return "raw bytes=" + juce::String::toHexString (m.getRawData(), m.getRawDataSize(), 0);
}

juce::String MidiReport::formatEvent (const Event& e)
{
    return "midi sample=" + juce::String (e.runSample)
         + " beat=" + juce::String (e.beat, 6)
         + " block=" + juce::String (e.block)
         + " offset=" + juce::String (e.offset)
         + " " + describeMessage (e.message);
}

bool MidiReport::writeMidiFile (const juce::File& file, double sampleRate, double bpm, int ticksPerQuarterNote) const
{
    juce::MidiMessageSequence track;
    // The tempo meta event takes microseconds per quarter note, so 120 bpm gives 60e6 / 120 =
    // 500000.
    track.addEvent (juce::MidiMessage::tempoMetaEvent ((int) std::llround (60.0e6 / bpm)), 0.0);
    track.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0.0);

    // At 120 bpm, 48000 Hz and 960 ticks per quarter, this is 2 / 48000 * 960 = 0.04 ticks per
    // sample, so run sample 48000 lands on tick 1920, two beats in.
    const auto ticksPerSample = bpm / 60.0 / sampleRate * ticksPerQuarterNote;
    double lastTick = 0.0;

    for (const auto& e : events)
    {
        lastTick = std::round ((double) e.runSample * ticksPerSample);
        track.addEvent (e.message.withTimeStamp (lastTick));
    }

    // End-of-track goes at the tick of the last event in the list; with no events it sits at tick
    // 0.
    track.addEvent (juce::MidiMessage::endOfTrack().withTimeStamp (lastTick));
    track.updateMatchedPairs();

    juce::MidiFile midiFile;
    midiFile.setTicksPerQuarterNote (ticksPerQuarterNote);
    midiFile.addTrack (track);

    // The file is deleted first because a FileOutputStream on an existing file writes after its
    // old contents.
    file.deleteFile();
    juce::FileOutputStream out (file);

    return out.openedOk() && midiFile.writeTo (out, 1);
}
