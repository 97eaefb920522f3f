#include "EditorWindowSupport.h"

#include "../common/BareXServerAtoms.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <string>

namespace juce
{
// JUCE's own message pump (what runDispatchLoopUntil uses where modal loops are allowed).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
/** In the editor modes the window-manager atoms of a bare X server are
    created before JUCE connects. */
struct WindowManagerAtoms
{
    static bool commandLineOpensEditor()
    {
        // The arguments are separated by NUL characters.
        juce::MemoryBlock cmdline;
        juce::File ("/proc/self/cmdline").loadFileAsData (cmdline);
        const std::string text (static_cast<const char*> (cmdline.getData()), cmdline.getSize());
        return text.find ("--screenshot") != std::string::npos
            || text.find ("--interact") != std::string::npos;
    }

    WindowManagerAtoms()
    {
        if (commandLineOpensEditor())
            createWindowManagerAtomsOnBareXServer();
    }
};

const WindowManagerAtoms windowManagerAtoms;
} // namespace

namespace EditorWindowSupport
{
bool runMessageLoopUntil (int timeoutMs, const std::function<bool()>& condition)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return false;

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }

    return true;
}

void runMessageLoop (int milliseconds)
{
    runMessageLoopUntil (milliseconds, [] { return false; });
}

int fail (const juce::String& message, int status)
{
    std::cerr << "qvhost: " << message << std::endl;
    return status;
}

bool parseSize (const juce::String& text, int& width, int& height)
{
    if (! text.containsChar ('x'))
        return false;

    width = text.upToFirstOccurrenceOf ("x", false, true).getIntValue();
    height = text.fromFirstOccurrenceOf ("x", false, true).getIntValue();
    return width > 0 && height > 0;
}
} // namespace EditorWindowSupport
