#pragma once

#include "QvHostRunner.h"

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <memory>
#include <vector>

/** Command-line pieces for qvhost that several end-to-end tests share, and
    reading back the state qvhost prints. */
namespace qvtest
{
    /** The formats every end-to-end case runs in. */
    inline constexpr PluginFormat everyFormat[] = { PluginFormat::vst2, PluginFormat::vst3, PluginFormat::lv2 };

    /** "--set-real ID=VALUE". */
    juce::StringArray setReal (const juce::String& identifier, const juce::String& value);

    /** One lane ("pitch", "aux", ...) set to one real value on steps 1..8 of
        the given blocks. */
    juce::StringArray laneSteps (const juce::String& lane, const juce::String& value,
                                 std::initializer_list<int> blocks = { 1, 2, 3 });

    juce::StringArray join (std::initializer_list<juce::StringArray> parts);

    /** The state element printed by --print-state, or nullptr. */
    std::unique_ptr<juce::XmlElement> printedState (const HostResult&);

    /** A number as the plug-in writes it into its state: 20 significant digits. */
    juce::String stateNumberText (double value);

    /** The first block start after a run sample: where an incoming event
        delivered at that sample takes effect, since the plug-in reads its
        trigger flags before a block's MIDI. -1 if no block follows. */
    juce::int64 firstBlockAfter (const HostResult&, juce::int64 runSample);

    /** A stretch of the host's timeline played without a relocation, from
        the block list that --print-blocks prints, up to the first stopped block. */
    struct HostStretch
    {
        juce::int64 fromSample = 0, toSample = 0;
        double fromBeat = 0.0, toBeat = 0.0;
    };

    std::vector<HostStretch> playedStretches (const HostResult&, double samplesPerBeat);

    /** The value of qvhost's --note-on ("b<beat>,<channel>,<note>,<velocity>")
        or, without a velocity, of its --note-off. */
    juce::String eventAtBeat (double beat, int channel, int note, int velocity = -1);
}
