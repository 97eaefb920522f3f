/*
 * Records a test run's MIDI output as a flat list of events stamped with absolute sample
 * positions, and offers filtered views of it. A test calls append once per rendered buffer with
 * that buffer's starting sample, and append adds each event's offset in the buffer to it, so
 * positions keep rising across buffers. Every query copies what it returns, mostly through where,
 * so reading the log never changes it.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <ostream>
#include <vector>

/** One outgoing MIDI event at an absolute sample position of a test run. */
struct LoggedEvent
{
    /* The buffer start given to append plus the event's offset within its buffer. */
    juce::int64 sample = 0;
    juce::MidiMessage message;

    bool isNoteOn() const      { return message.isNoteOn(); }
    bool isNoteOff() const     { return message.isNoteOff(); }
    int note() const           { return message.getNoteNumber(); }
    int channel() const        { return message.getChannel(); }
    int velocityByte() const   { return (int) message.getVelocity(); }
};

inline std::ostream& operator<< (std::ostream& os, const LoggedEvent& e)
{
    /* Prints as "@<sample> <description>", so gtest failure output shows where each logged event
       fell. */
    return os << "@" << e.sample << " " << e.message.getDescription();
}

/** Collects the events of consecutive output buffers with absolute sample
    positions, in the order the buffers held them. */
class MidiEventLog
{
public:
    void append (const juce::MidiBuffer& buffer, juce::int64 blockStart)
    {
        /* An event at offset 10 in a buffer that starts at sample 1024 is logged at 1034; events
           keep the buffer's own order. */
        for (const auto metadata : buffer)
            events.push_back ({ blockStart + metadata.samplePosition, metadata.getMessage() });
    }

    void clear()                                        { events.clear(); }
    bool empty() const                                  { return events.empty(); }
    size_t size() const                                 { return events.size(); }
    const std::vector<LoggedEvent>& all() const         { return events; }
    const LoggedEvent& operator[] (size_t i) const      { return events[i]; }

    /* Returns copies in logged order; an empty log or no match gives an empty vector. */
    std::vector<LoggedEvent> where (const std::function<bool (const LoggedEvent&)>& pred) const
    {
        std::vector<LoggedEvent> result;

        for (const auto& e : events)
            if (pred (e))
                result.push_back (e);

        return result;
    }

    std::vector<LoggedEvent> noteOns() const   { return where ([] (const auto& e) { return e.isNoteOn(); }); }
    std::vector<LoggedEvent> noteOffs() const  { return where ([] (const auto& e) { return e.isNoteOff(); }); }

    std::vector<juce::int64> noteOnSamples() const
    {
        std::vector<juce::int64> result;

        for (const auto& e : noteOns())
            result.push_back (e.sample);

        return result;
    }

    std::vector<int> noteOnNotes() const
    {
        std::vector<int> result;

        for (const auto& e : noteOns())
            result.push_back (e.note());

        return result;
    }

    /** Events in [from, to). */
    std::vector<LoggedEvent> between (juce::int64 from, juce::int64 to) const
    {
        /* from and to are captured by value; an event exactly at to is left out, so adjacent
           ranges never share an event. */
        return where ([=] (const auto& e) { return e.sample >= from && e.sample < to; });
    }

private:
    std::vector<LoggedEvent> events;
};
