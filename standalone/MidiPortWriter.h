#pragma once

#include <jack/midiport.h>

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

/** Writes a period's MIDI into a JACK output port so that nothing that ends
    a note can be lost when the port's buffer fills up. Process thread only,
    except the counters.

    A message that releases something (a note-off, a note-on of velocity 0,
    all sound off, reset all controllers, all notes off) is never dropped:
    room is kept for the period's releases while the other messages are
    written, and a release that still does not fit is carried to the start
    of the next period, written there before anything else. Any other
    message that does not fit is dropped. Both are counted, so the program
    can say that its output port overflowed. */
class MidiPortWriter
{
public:
    /** The port's two operations, JACK's own unless a test gives others. */
    struct PortFunctions
    {
        int (*write) (void* buffer, jack_nframes_t frame, const jack_midi_data_t* data, size_t size) = jack_midi_event_write;
        size_t (*maxEventSize) (void* buffer) = jack_midi_max_event_size;
    };

    MidiPortWriter() = default;
    explicit MidiPortWriter (PortFunctions f) : port (f) {}

    /** A release: a message whose loss would leave a note or a controller hanging. */
    static bool isRelease (const juce::uint8* data, int size) noexcept;

    /** Starts a period: writes what the last period carried, at frame 0. */
    void beginPeriod (void* buffer) noexcept;

    /** How many releases the period's own messages hold: room is kept for them. */
    void keepRoomForReleases (int count) noexcept    { releasesLeft = count > 0 ? count : 0; }

    /** Writes one message (frames in order, after beginPeriod). */
    void write (jack_nframes_t frame, const juce::uint8* data, int size) noexcept;

    /** Messages that could not go out in their period: dropped, or (releases) carried on. */
    juce::uint32 getFailedWrites() const noexcept          { return failed.load (std::memory_order_relaxed); }
    /** Releases that went out a period late. */
    juce::uint32 getCarriedReleases() const noexcept       { return carriedTotal.load (std::memory_order_relaxed); }

    /** Room a short message takes in a port's buffer, with JACK's event header. */
    static constexpr size_t roomPerMessage = 16;

private:
    bool tryWrite (jack_nframes_t frame, const juce::uint8* data, int size) noexcept;
    void carry (const juce::uint8* data, int size) noexcept;

    PortFunctions port;
    void* buffer = nullptr;
    int releasesLeft = 0;

    struct Short { juce::uint8 bytes[3] {}; juce::uint8 size = 0; };
    static constexpr int maxCarried = 512;      // more notes than a period could ever end
    std::array<Short, maxCarried> carried {}, next {};     // written this period, for the next
    int numNext = 0;

    std::atomic<juce::uint32> failed { 0 }, carriedTotal { 0 };
};
