#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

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

/** The plug-in and its editor, shown in a window. The editor goes first. */
struct EditorWindow
{
    std::unique_ptr<juce::AudioProcessor> instance;
    std::unique_ptr<juce::AudioProcessorEditor> editor;

    ~EditorWindow();
};

/** Creates the plug-in qvhost links and shows its editor at width x height
    in a window at the top-left corner of the screen, then lets it paint for
    settleMs. On failure returns an error text and leaves window empty. */
juce::String openEditorWindow (EditorWindow& window, int width, int height, int settleMs);
} // namespace EditorWindowSupport
