#pragma once

#include "ParameterFlags.h"
#include "RemoteSysEx.h"
#include "engine/ParamIndex.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>

class QvParamBase;

/** MIDI learn: incoming controllers bound to parameters.

    The table of bindings (16 channels x 128 controllers, each holding a
    parameter index + 1, 0 for none) and the learn request are atomics, so
    the audio thread reads and writes them without a lock. A bound
    controller sets its parameter on the audio thread at the controller's
    sample position, over the parameter's whole range (stepped parameters
    to their steps); the message thread tells the host, with a gesture
    around each burst of moves. Changes of the bindings (learn, forget,
    clear) are undo steps of their own; the bindings are saved with the
    host's project, never in presets.

    Only incoming controllers are read: the aux lane's outgoing
    controllers never reach the bindings. Pitch bend, aftertouch and the
    channel-mode controllers 120..127 are never learned. */
class MidiLearn
{
public:
    static constexpr int numChannels = 16;
    static constexpr int numControllers = 128;
    static constexpr int numSlots = numChannels * numControllers;
    static constexpr int firstModeController = 120;
    /** A gesture ends when its controller has not moved for this long. */
    static constexpr double gestureEndMs = 250.0;

    using Table = std::array<std::int16_t, numSlots>;

    explicit MidiLearn (QvParamBase&);

    static int slotOf (int channel, int controller) noexcept     { return channel * numControllers + controller; }
    /** "CC 74, channel 1" for a slot. */
    static juce::String describeSlot (int slot);

    //==============================================================================
    // Any thread.
    /** The parameter bound to a slot, or -1. */
    int getParameterOf (int slot) const noexcept;
    /** The slot bound to a parameter, or -1. */
    int getSlotOf (int parameterIndex) const noexcept;
    /** The next incoming controller binds to this parameter; -1 cancels. */
    void requestLearn (int parameterIndex) noexcept;
    int getLearnTarget() const noexcept           { return learnTarget.load (std::memory_order_relaxed); }
    /** Counts every change of the table, for the editor's tooltips. */
    std::uint32_t getGeneration() const noexcept  { return generation.load (std::memory_order_relaxed); }

    //==============================================================================
    /** Audio thread: runs processRange (from, to) over the block in pieces
        split at every bound controller of the incoming MIDI in [from, to),
        applying the controller between the pieces. With lastRange, events
        at or after `to` are applied at its end. Nothing is split while no
        binding and no learn request exists. */
    template <typename ProcessRange>
    void process (const juce::MidiBuffer& midi, int from, int to, bool lastRange, ProcessRange&& processRange) noexcept
    {
        // The buffer's own bytes: its isEmpty() is a call, once a block.
        if (! active.load (std::memory_order_relaxed) && midi.data.isEmpty())
        {
            processRange (from, to);
            return;
        }

        if (! active.load (std::memory_order_relaxed))
        {
            // Only the plug-in's own messages can start learning.
            for (const auto event : midi)
                if (event.numBytes > 0 && event.data[0] == 0xf0 && event.samplePosition >= from
                     && (event.samplePosition < to || lastRange))
                    handleRemote (event.data, event.numBytes);

            if (! active.load (std::memory_order_relaxed))
            {
                processRange (from, to);
                return;
            }
        }

        int position = from;

        for (const auto event : midi)
        {
            const int at = event.samplePosition;

            if (at < from || (at >= to && ! lastRange))
                continue;

            const int clipped = juce::jmin (at, to);

            if (clipped > position)
            {
                processRange (position, clipped);
                position = clipped;
            }

            handleEvent (event.data, event.numBytes);
        }

        if (position < to)
            processRange (position, to);
    }

    //==============================================================================
    // Message thread.
    void forget (int parameterIndex);
    void clearAll();
    /** Host reports and gestures for moved parameters, and an undo step for
        a binding the audio thread made; true while something is under way. */
    bool runMessageThreadWork();
    bool hasMessageThreadWork() const noexcept
    {
        // Once per audio block: two loads.
        return messageWork.load (std::memory_order_relaxed) || openGestures.load (std::memory_order_relaxed) > 0;
    }

    /** The bindings as saved in the host's state ("CH:CC:identifier ..."),
        empty when there are none. */
    juce::String toStateText() const;
    /** Any thread: replaces the bindings by those of a saved state (none
        when the text is empty); not an undo step. */
    void loadStateText (const juce::String& text);

private:
    void handleRemote (const juce::uint8* data, int numBytes) noexcept;
    void handleEvent (const juce::uint8* data, int numBytes) noexcept;
    void applyController (int parameterIndex, int value) noexcept;
    void bind (int slot, int parameterIndex) noexcept;
    void unbind (int parameterIndex) noexcept;
    void unbindAll() noexcept;

    Table readTable() const noexcept;
    void storeTable (const Table&) noexcept;
    void writeTable (const Table&) noexcept;
    /** Any thread but the message thread changed the bindings: the message
        thread takes the change into the undo history. */
    void changedHere() noexcept;
    /** A step of its own in the undo history, from one table to another. */
    void addUndoStep (const Table& before, const Table& after);
    void changeWithUndo (const Table& after);
    /** Message thread: bindings the audio thread made (or a restore) become
        the committed table, the audio thread's as an undo step; true when there were any. */
    bool commitAudioThreadChanges();
    void tableChanged() noexcept;

    struct Change;

    QvParamBase& params;
    std::array<std::atomic<std::int16_t>, numSlots> table {};
    std::atomic<int> learnTarget { -1 };
    std::atomic<bool> active { false };             // a binding or a learn request exists
    std::atomic<std::uint32_t> generation { 0 };
    std::atomic<bool> changedOnAudioThread { false };
    std::atomic<bool> adoptTable { false };         // a restored table becomes the committed one
    std::atomic<bool> messageWork { false };        // any of the above, or a moved parameter

    // Parameters moved by a controller and not yet reported to the host.
    ParameterFlags moved;

    // Message thread only.
    Table committed {};
    std::array<double, ParamIndex::numParams> lastMoveMs {};
    std::array<bool, ParamIndex::numParams> gestureOpen {};
    std::atomic<int> openGestures { 0 };     // written by the message thread only
};
