#pragma once

/** A bare X server (as xvfb-run starts) has no window manager, which would
    normally create the window-manager atoms that JUCE looks up when it
    creates a window; without them, creating any window fails. This creates
    them, before JUCE connects, over a connection that stays open so that the
    server does not reset. Does nothing without a DISPLAY. */
void createWindowManagerAtomsOnBareXServer();
