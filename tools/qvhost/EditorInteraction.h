#pragma once

#include <juce_core/juce_core.h>

/** qvhost's interaction mode: opens the editor of the plug-in code qvhost is
    built with in a real window at the top-left corner of the screen, runs a
    shell command that acts on it (real pointer and key events, e.g. from
    xdotool) while the editor's message loop keeps running, then saves the
    plug-in's state as a VST 2 host stores its chunk.

        qvhost --interact "COMMAND" [--size WxH] [--settle MS] [--save-state FILE]
                                    [--beats N and the options of a normal run]

    In COMMAND, {x} {y} {w} {h} are replaced by the editor's position on the
    screen and its size. With --beats the transport plays that run in real
    time while the command runs (see EditorPlayback). */
namespace EditorInteraction
{
bool isRequested (const juce::StringArray& args);

/** Runs the mode; returns 0 when the command succeeded and the state was
    saved, 1 for a bad command line, 2 when the plug-in, the window or the
    command failed. */
int run (const juce::StringArray& args);

juce::String helpText();
} // namespace EditorInteraction
