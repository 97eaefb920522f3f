#pragma once

#include <juce_core/juce_core.h>

/** qvhost's screenshot mode: opens the editor of the plug-in that qvhost is
    built with in a real window at a given size, lets it paint and saves the
    window's content as a PNG.

        qvhost --screenshot FILE.png [--size WxH] [--settle MS]
*/
namespace EditorScreenshot
{
/** True when the command line asks for a screenshot. */
bool isRequested (const juce::StringArray& args);

/** Runs the screenshot mode; returns the process exit status (0 success,
    1 bad command line, 2 the plug-in or the window failed). */
int run (const juce::StringArray& args);

juce::String helpText();
} // namespace EditorScreenshot
