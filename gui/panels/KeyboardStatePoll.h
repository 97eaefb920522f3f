#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include <type_traits>

// A C-style cast to a base class is a conversion to that base even when the
// base is private; were the keyboard ever to lose its Timer base, the same
// cast would silently turn into a reinterpretation of the object. This check
// makes that a compile error instead.
static_assert (std::is_base_of_v<juce::Timer, juce::MidiKeyboardComponent>,
               "juce::MidiKeyboardComponent no longer derives from juce::Timer: keyboardStatePoll must change");

/** JUCE's keyboard polls its state for keys to redraw on a 20 Hz timer of its
    own, a private base that only a C-style cast reaches. The panels with a
    keyboard stop that timer and run the same poll (its timerCallback) from
    the editor's shared refresh timer, so an idle editor is not woken forty
    times a second by two keyboards. */
inline juce::Timer& keyboardStatePoll (juce::MidiKeyboardComponent& keyboard) noexcept
{
    return *(juce::Timer*) &keyboard;
}
