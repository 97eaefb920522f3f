#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

/** JUCE's keyboard polls its state for keys to redraw on a 20 Hz timer of its
    own, a private base that only a C-style cast reaches. The panels with a
    keyboard stop that timer and run the same poll (its timerCallback) from
    the editor's shared refresh timer, so an idle editor is not woken forty
    times a second by two keyboards. */
inline juce::Timer& keyboardStatePoll (juce::MidiKeyboardComponent& keyboard) noexcept
{
    return *(juce::Timer*) &keyboard;
}
