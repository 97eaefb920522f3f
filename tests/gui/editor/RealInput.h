#pragma once

// Real pointer and keyboard input for tests in a window: xdotool sends X
// events through the X server, so they reach whichever window and component
// has the focus, as a user's would, while the message loop runs here.

#include "EditorTestSupport.h"

namespace edtest
{
inline bool haveXdotool()
{
    for (auto dir : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
        if (dir.isNotEmpty() && juce::File (dir).getChildFile ("xdotool").existsAsFile())
            return true;

    return false;
}

/** Runs xdotool with these arguments to its end, the message loop running. */
inline bool xdotool (const juce::StringArray& args)
{
    juce::StringArray command { "xdotool" };
    command.addArray (args);
    juce::ChildProcess process;

    if (! process.start (command, juce::ChildProcess::wantStdErr))
        return false;

    runMessageLoopUntil (15000, [&] { return ! process.isRunning(); });
    runMessageLoop (120);   // the events it sent arrive
    return ! process.isRunning() && process.getExitCode() == 0;
}

inline bool typeText (const juce::String& text)   { return xdotool ({ "type", "--delay", "20", "--", text }); }
/** Keys by xdotool's names, separated by spaces ("ctrl+a Return"). */
inline bool pressKeys (const juce::String& keys)
{
    juce::StringArray args { "key", "--delay", "40" };
    args.addTokens (keys, " ", {});
    return xdotool (args);
}

/** The editor in a window at the size that places it on the screen whatever
    size an earlier test stored; the test skips without a display or xdotool. */
class RealInputFixture : public EditorFixture
{
protected:
    void SetUp() override
    {
        if (skipWithoutDisplay() || ! haveXdotool())
            GTEST_SKIP() << "needs a display and xdotool";

        openEditor (true);
        editor().setSize (954, 702);
        runMessageLoop (150);
    }
};

/** A click of the left button at the middle of a component on the screen. */
inline bool clickOn (juce::Component& c)
{
    const auto centre = c.getScreenBounds().getCentre();
    return xdotool ({ "mousemove", juce::String (centre.x), juce::String (centre.y), "sleep", "0.1", "click", "1" });
}
} // namespace edtest
