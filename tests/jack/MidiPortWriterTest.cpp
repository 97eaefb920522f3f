// The output port's writer with a port that holds only a few messages:
// other messages give way to the period's note-offs, a note-off that still
// does not fit goes out first thing in the next period, and every message
// that missed its period is counted.

#include "standalone/MidiPortWriter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

namespace
{
    /** A port buffer of a few bytes, each message taking MidiPortWriter::roomPerMessage. */
    struct TinyPort
    {
        struct Written { jack_nframes_t frame; std::vector<juce::uint8> bytes; int period; };

        size_t capacity = 0, used = 0;
        int period = 0;
        std::vector<Written> written;

        void nextPeriod()    { used = 0; ++period; }

        static int write (void* buffer, jack_nframes_t frame, const jack_midi_data_t* data, size_t size)
        {
            auto& port = *static_cast<TinyPort*> (buffer);

            if (port.used + MidiPortWriter::roomPerMessage > port.capacity)
                return ENOBUFS;

            port.used += MidiPortWriter::roomPerMessage;
            port.written.push_back ({ frame, std::vector<juce::uint8> (data, data + size), port.period });
            return 0;
        }

        static size_t maxEventSize (void* buffer)
        {
            const auto& port = *static_cast<TinyPort*> (buffer);
            return port.capacity - port.used >= MidiPortWriter::roomPerMessage ? port.capacity - port.used - 12 : 0;
        }
    };

    MidiPortWriter::PortFunctions tinyPortFunctions()
    {
        MidiPortWriter::PortFunctions f;
        f.write = TinyPort::write;
        f.maxEventSize = TinyPort::maxEventSize;
        return f;
    }

    struct Message { jack_nframes_t frame; juce::uint8 bytes[3]; };

    /** One period's messages through the writer, as the process callback writes them. */
    void writePeriod (MidiPortWriter& writer, TinyPort& port, const std::vector<Message>& messages)
    {
        port.nextPeriod();
        writer.beginPeriod (&port);
        int releases = 0;

        for (const auto& m : messages)
            releases += MidiPortWriter::isRelease (m.bytes, 3) ? 1 : 0;

        writer.keepRoomForReleases (releases);

        for (const auto& m : messages)
            writer.write (m.frame, m.bytes, 3);
    }

    int countReleases (const TinyPort& port)
    {
        int n = 0;

        for (const auto& w : port.written)
            n += MidiPortWriter::isRelease (w.bytes.data(), (int) w.bytes.size()) ? 1 : 0;

        return n;
    }
}

TEST (MidiPortWriterTest, ReleasesAreTheMessagesThatEndSomething)
{
    struct Case { juce::uint8 bytes[3]; bool release; };
    const Case cases[] = {
        { { 0x80, 60, 64 }, true },  { { 0x93, 60, 0 }, true },   { { 0x90, 60, 1 }, false },
        { { 0xb5, 123, 0 }, true },  { { 0xb0, 120, 0 }, true },  { { 0xb0, 121, 0 }, true },
        { { 0xb0, 7, 100 }, false }, { { 0xe0, 0, 64 }, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (MidiPortWriter::isRelease (c.bytes, 3), c.release) << (int) c.bytes[0] << " " << (int) c.bytes[1];
}

// A period with more controllers than the port holds and its note-offs at
// the end: the controllers give way, the note-offs all go out in the period.
TEST (MidiPortWriterTest, OtherMessagesGiveWayToThePeriodsNoteOffs)
{
    TinyPort port;
    port.capacity = 5 * MidiPortWriter::roomPerMessage;
    MidiPortWriter writer (tinyPortFunctions());

    std::vector<Message> messages;

    for (juce::uint8 i = 0; i < 10; ++i)
        messages.push_back ({ i, { 0xb0, 1, i } });

    for (juce::uint8 channel = 0; channel < 3; ++channel)
        messages.push_back ({ 20, { (juce::uint8) (0x80 | channel), 60, 0 } });

    writePeriod (writer, port, messages);

    EXPECT_EQ (countReleases (port), 3);
    EXPECT_EQ (port.written.size(), 5u);
    EXPECT_EQ (writer.getFailedWrites(), 8u);      // the controllers that did not fit
    EXPECT_EQ (writer.getCarriedReleases(), 0u);
}

// More note-offs than the port holds (all notes off on 16 channels into a
// port for five): the rest go out at frame 0 of the next periods, before
// anything else, and none is lost.
TEST (MidiPortWriterTest, NoteOffsThatDoNotFitGoOutFirstInTheNextPeriod)
{
    TinyPort port;
    port.capacity = 5 * MidiPortWriter::roomPerMessage;
    MidiPortWriter writer (tinyPortFunctions());

    std::vector<Message> allNotesOff;

    for (juce::uint8 channel = 0; channel < 16; ++channel)
        allNotesOff.push_back ({ 63, { (juce::uint8) (0xb0 | channel), 123, 0 } });

    writePeriod (writer, port, allNotesOff);
    EXPECT_EQ (port.written.size(), 5u);
    EXPECT_EQ (writer.getFailedWrites(), 11u);
    EXPECT_EQ (writer.getCarriedReleases(), 11u);

    // The next periods bring a note of their own at frame 10; it waits for the carried ones.
    for (int i = 0; i < 4; ++i)
        writePeriod (writer, port, { { 10, { 0x90, 62, 100 } } });

    std::vector<int> channels;

    for (const auto& w : port.written)
    {
        if (w.bytes[0] == 0x90)
            continue;

        channels.push_back (w.bytes[0] & 0x0f);

        if (w.period > 1)
            EXPECT_EQ (w.frame, 0u) << "a carried note-off not at the start of its period";
    }

    ASSERT_EQ (channels.size(), 16u) << "a note-off was lost";

    for (int c = 0; c < 16; ++c)
        EXPECT_EQ (channels[(size_t) c], c) << "out of order";

    // Within each period the carried note-offs come before the period's own note.
    for (size_t i = 1; i < port.written.size(); ++i)
        if (port.written[i].period == port.written[i - 1].period)
            EXPECT_LE (port.written[i - 1].frame, port.written[i].frame);
}
