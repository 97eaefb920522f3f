#pragma once

#include "engine/RelaxedAtomic.h"

#include <juce_core/juce_core.h>

/** Per-user settings of the plug-in and the current preset's name. */
class RaderiVettingState
{
public:
    virtual ~RaderiVettingState() = default;

    /** Centre key of MIDI-input transposition; 0 switches it off. */
    void setTranspositionCentreKey (int note) noexcept
    {
        transpositionCentreKey = juce::jlimit (0, 127, note);
        transpositionEnabled = transpositionCentreKey.get() != 0;
    }
    int getTranspositionCentreKey() const noexcept  { return transpositionCentreKey; }
    bool isTranspositionEnabled() const noexcept    { return transpositionEnabled; }

    /** MIDI note of pitch 0 / octave 0 in every block. */
    void setBaseNote (int note) noexcept            { baseNote = juce::jlimit (0, 127, note); }
    int getBaseNote() const noexcept                { return baseNote; }

    const juce::String& getPresetName() const noexcept      { return presetName; }
    void setPresetName (const juce::String& name)           { presetName = name; }

protected:
    RelaxedAtomic<int> transpositionCentreKey { 0 };
    RelaxedAtomic<bool> transpositionEnabled { false };
    RelaxedAtomic<int> baseNote { 48 };
    juce::String presetName { "Preset" };
};
