#include "MidiPortWriter.h"

#include <cstring>
#include <utility>

bool MidiPortWriter::isRelease (const juce::uint8* data, int size) noexcept
{
    if (size < 3)
        return false;

    const int kind = data[0] & 0xf0;

    if (kind == 0x80 || (kind == 0x90 && data[2] == 0))
        return true;

    // All sound off, reset all controllers, all notes off.
    return kind == 0xb0 && (data[1] == 120 || data[1] == 121 || data[1] == 123);
}

void MidiPortWriter::beginPeriod (void* portBuffer) noexcept
{
    buffer = portBuffer;
    releasesLeft = 0;

    // Last period's carried releases first, at frame 0. What still does not
    // fit (a port smaller than one period's releases) waits another period.
    if (numNext == 0)
        return;

    std::swap (carried, next);
    const int count = numNext;
    numNext = 0;

    for (int i = 0; i < count; ++i)
    {
        const auto& m = carried[(size_t) i];

        if (! tryWrite (0, m.bytes, m.size))
            carry (m.bytes, m.size);
    }
}

void MidiPortWriter::write (jack_nframes_t frame, const juce::uint8* data, int size) noexcept
{
    if (isRelease (data, size))
    {
        releasesLeft = juce::jmax (0, releasesLeft - 1);

        if (! tryWrite (frame, data, size))
            carry (data, size);

        return;
    }

    // Other messages leave room for the releases still to come.
    const size_t room = port.maxEventSize (buffer);
    const size_t kept = (size_t) releasesLeft * roomPerMessage;

    if (room < (size_t) size + kept || ! tryWrite (frame, data, size))
        failed.fetch_add (1, std::memory_order_relaxed);
}

bool MidiPortWriter::tryWrite (jack_nframes_t frame, const juce::uint8* data, int size) noexcept
{
    return size > 0 && port.write (buffer, frame, data, (size_t) size) == 0;
}

void MidiPortWriter::carry (const juce::uint8* data, int size) noexcept
{
    failed.fetch_add (1, std::memory_order_relaxed);

    if (numNext < maxCarried && size > 0 && size <= 3)
    {
        auto& m = next[(size_t) numNext++];
        std::memcpy (m.bytes, data, (size_t) size);
        m.size = (juce::uint8) size;
        carriedTotal.fetch_add (1, std::memory_order_relaxed);
    }
}
