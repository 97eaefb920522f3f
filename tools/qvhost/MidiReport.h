#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** The MIDI a plug-in sent during a run, kept with where it happened. */
class MidiReport
{
public:
    struct Event
    {
        juce::int64 runSample = 0;  // from the start of the run
        double beat = 0.0;          // the host's beat position there
        int block = 0;
        int offset = 0;             // sample position inside the block
        juce::MidiMessage message;
    };

    void add (Event e)                                  { events.push_back (std::move (e)); }
    const std::vector<Event>& getEvents() const noexcept { return events; }

    /** One line per event: "midi sample=N beat=B block=K offset=O <message>",
        where the message reads e.g. "note-on ch=1 note=48 vel=102". */
    static juce::String formatEvent (const Event&);
    static juce::String describeMessage (const juce::MidiMessage&);

    /** A Standard MIDI File (format 1, one track) of the events, timed by
        the run's elapsed time at the given tempo, with tempo and 4/4
        time-signature meta events at its start. */
    bool writeMidiFile (const juce::File&, double sampleRate, double bpm, int ticksPerQuarterNote = 960) const;

private:
    std::vector<Event> events;
};
