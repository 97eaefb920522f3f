#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

/** The note-off sweep sent some time after the transport stops. */
class MidiAllNoteOffGenerator
{
public:
    static constexpr int sweepLength = 128;

    virtual ~MidiAllNoteOffGenerator() = default;

    /** Appends a note-off on channel 1 for every note 0..127, note k at
        sample position k. */
    static void appendAllNoteOffs (juce::MidiBuffer& buffer)
    {
        for (int note = 0; note < sweepLength; ++note)
            buffer.addEvent (juce::MidiMessage::noteOff (1, note, (juce::uint8) 0), note);
    }

protected:
    juce::Value sweepValue { juce::var (0.0) };
};
