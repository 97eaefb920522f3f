#pragma once

#include <juce_events/juce_events.h>

/** The one timer that keeps every open editor of the process up to date.

    Panels that show what changes outside them (the playing step, the chain
    position, the MIDI input, controls that follow their parameters, undo and
    redo) register as clients; each tick polls them all, and each repaints
    only what changed. While anything changes, or the mouse is at work, it
    ticks every quickMs; after quickHoldMs without a change it slows down to
    idleMs, so an idle editor wakes the process a few times a second only.
*/
class EditorRefreshTimer : private juce::Timer
{
public:
    static constexpr int quickMs = 33;
    static constexpr int idleMs = 200;
    static constexpr int quickHoldMs = 3000;

    struct Client
    {
        virtual ~Client() = default;
        /** One poll; true when something changed (the timer stays quick). */
        virtual bool refreshTick() = 0;
    };

    EditorRefreshTimer() = default;
    ~EditorRefreshTimer() override;

    void add (Client&);
    void remove (Client&);

    /** Something happens (a click, a drag): tick quickly from now on. */
    void stayQuick();

    int getCurrentInterval() const noexcept   { return getTimerInterval(); }

private:
    void timerCallback() override;

    juce::Array<Client*> clients;
    int quietMs = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorRefreshTimer)
};
