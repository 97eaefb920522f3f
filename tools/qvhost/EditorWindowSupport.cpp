/*
 * Holds what both editor modes share: a message pump on JUCE's own dispatch function, the error
 * printer, the size parser, and the code that creates the linked plug-in and shows its editor. A
 * static object runs before main and, when the command line asks for an editor mode, creates the
 * window-manager atoms before JUCE connects to the X server.
 */
#include "EditorWindowSupport.h"

#include "../common/BareXServerAtoms.h"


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
    // This runs during static initialisation, before main has its arguments, so it reads the
    // process's own command line and matches the option text anywhere in it.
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
// The condition is checked before the deadline, so one that already holds returns true even with a
// zero timeout. When no message is pending, the loop sleeps 1 ms instead of spinning.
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

    // "954x702" gives 954 and 702. "x702" gives width 0 and fails, and an uppercase X is no
    // separator.
    width = text.upToFirstOccurrenceOf ("x", false, true).getIntValue();
    height = text.fromFirstOccurrenceOf ("x", false, true).getIntValue();
    return width > 0 && height > 0;
}
EditorWindow::~EditorWindow()
{
    if (editor != nullptr)
        editor->removeFromDesktop();

    editor.reset();
    instance.reset();
}

juce::String openEditorWindow (EditorWindow& window, int width, int height, int settleMs)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        return "no display to open the editor on (run it under xvfb-run)";

    window.instance.reset (createPluginFilter());

    if (window.instance == nullptr)
        return "cannot create the plug-in";

    window.editor.reset (window.instance->createEditorIfNeeded());

    if (window.editor == nullptr)
        return "the plug-in has no editor";

    auto& editor = *window.editor;
    editor.setSize (width, height);
    editor.setOpaque (true);
    editor.setTopLeftPosition (0, 0);
    editor.addToDesktop (juce::ComponentPeer::windowIsResizable);
    editor.setVisible (true);
    editor.toFront (true);
    runMessageLoop (settleMs);
    return {};
}
} // namespace EditorWindowSupport
