#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The plug-in's own system-exclusive messages, through which a host or a
    controller reaches what has no parameter (step recording, MIDI learn) in
    every plug-in format alike:

        F0 7D 51 56 <command> <data...> F7

    7D is the manufacturer ID for non-commercial use, 51 56 the plug-in's
    mark. Commands and their data bytes (each 0..127):
        01 b        step recording: b = 1..3 records that block, 0 stops
        02 hi lo    MIDI learn for the parameter at index hi * 128 + lo
        03 hi lo    forget the parameter's controller
        04          forget every controller mapping
    Anything else, and any other system-exclusive message, is ignored. */
namespace RemoteSysEx
{
    enum Command { stepRecord = 1, learn = 2, forget = 3, clearAll = 4 };

    constexpr int headerSize = 5;   // F0 7D 51 56 command

    inline int dataSizeOf (int command) noexcept
    {
        switch (command)
        {
            case stepRecord: return 1;
            case learn:
            case forget:     return 2;
            case clearAll:   return 0;
            default:         return -1;
        }
    }

    /** The command of a complete message of the plug-in, or 0. */
    inline int commandOf (const juce::uint8* data, int numBytes) noexcept
    {
        if (numBytes < headerSize + 1 || data[0] != 0xf0 || data[1] != 0x7d || data[2] != 0x51 || data[3] != 0x56)
            return 0;

        const int command = data[4];
        const int size = dataSizeOf (command);

        if (size < 0 || numBytes != headerSize + size + 1 || data[numBytes - 1] != 0xf7)
            return 0;

        for (int i = headerSize; i < headerSize + size; ++i)
            if (data[i] > 0x7f)
                return 0;

        return command;
    }

    /** True for a message with this command; its data as one number (a
        single byte, or two bytes high first). */
    inline bool parse (const juce::uint8* data, int numBytes, int command, int& value) noexcept
    {
        if (commandOf (data, numBytes) != command)
            return false;

        const int size = dataSizeOf (command);
        value = size == 1 ? data[headerSize] : size == 2 ? data[headerSize] * 128 + data[headerSize + 1] : 0;
        return true;
    }

    /** The message for a command and its number. */
    inline juce::MidiMessage make (int command, int value = 0)
    {
        juce::uint8 bytes[] { 0x7d, 0x51, 0x56, (juce::uint8) command, 0, 0 };
        const int size = juce::jmax (0, dataSizeOf (command));

        if (size == 1)
            bytes[4] = (juce::uint8) (value & 0x7f);
        else if (size == 2)
        {
            bytes[4] = (juce::uint8) ((value >> 7) & 0x7f);
            bytes[5] = (juce::uint8) (value & 0x7f);
        }

        return juce::MidiMessage::createSysExMessage (bytes, 4 + size);
    }
}
