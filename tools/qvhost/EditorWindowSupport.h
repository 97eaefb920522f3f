#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** What qvhost's editor modes (screenshot, interaction) share: the message
    pump and the error report. Both open the editor of the plug-in code qvhost
    links, in this process: a plug-in loaded from its bundle would draw into
    its own embedded X window, out of reach of a snapshot or a test. */
namespace EditorWindowSupport
{
/** Dispatches messages (timers, repaints, async updates) for a while. */
void runMessageLoop (int milliseconds);

/** Dispatches messages until the condition holds; false when the time ran out. */
bool runMessageLoopUntil (int timeoutMs, const std::function<bool()>& condition);

/** Prints "qvhost: message" to stderr and returns status. */
int fail (const juce::String& message, int status);

/** Parses "WxH"; false if it is not two positive numbers. */
bool parseSize (const juce::String& text, int& width, int& height);
} // namespace EditorWindowSupport
