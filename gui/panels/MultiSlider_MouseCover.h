#pragma once

#include "gui/DaRAR_GuiCommon.h"

#include <functional>

/** Reads one integer that the audio thread publishes for display (the playing
    step, the playing block, the chain position). Polled by panel timers; a
    stale value only shows a light one tick late. */
using DisplayIntSource = std::function<int()>;

/** Base of the panels that take every mouse event of their area themselves
    (the step lanes and the chain grid): each move, enter, exit, press, drag
    and release goes to handleCoverMouse with the event unchanged, and the
    last pointer position is kept in the panel's own coordinates. */
class MultiSlider_MouseCover : public DaRAR_GuiCommon
{
public:
    MultiSlider_MouseCover() = default;

    void mouseMove (const juce::MouseEvent& e) override   { handleCoverMouse (e); }
    void mouseEnter (const juce::MouseEvent& e) override  { handleCoverMouse (e); }
    void mouseExit (const juce::MouseEvent& e) override   { handleCoverMouse (e); }
    // A right-click edits nothing: it opens the MIDI learn menu of the step.
    void mouseDown (const juce::MouseEvent& e) override   { if (! e.mods.isPopupMenu()) handleCoverMouse (e); }
    void mouseDrag (const juce::MouseEvent& e) override   { if (! e.mods.isPopupMenu()) handleCoverMouse (e); }
    void mouseUp (const juce::MouseEvent& e) override     { if (! e.mods.isPopupMenu()) handleCoverMouse (e); }

    virtual void handleCoverMouse (const juce::MouseEvent&) = 0;

    int getLastMouseX() const noexcept    { return lastMouseX; }

protected:
    /** Stores the event's position; every handleCoverMouse starts with it. */
    void storeMousePosition (const juce::MouseEvent& e) noexcept
    {
        lastMouseX = e.x;
        lastMouseY = e.y;
    }

private:
    int lastMouseX = 0, lastMouseY = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiSlider_MouseCover)
};
