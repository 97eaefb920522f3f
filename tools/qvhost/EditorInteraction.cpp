/*
 * Runs qvhost's interaction mode. run keeps its own options and hands the rest to HostOptions,
 * then opens the editor through EditorWindowSupport. It fills the editor's screen bounds into the
 * command, starts the command with ShellCommand and pumps the message loop until poll reports its
 * end. With --beats, an EditorPlayback plays alongside and is stopped before the final settle.
 * Teardown follows a fixed order: playback stops, the editor is removed and destroyed, the state
 * is read, and the instance is released last.
 */
#include "EditorInteraction.h"

#include "EditorPlayback.h"
#include "EditorWindowSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <iostream>
#include <string>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

// The environment of qvhost, handed to the spawned shell so that the command runs with the same
// variables.
extern char** environ;

using EditorWindowSupport::fail;

namespace
{
// Two minutes. A command still running after this makes run fail with status 2, and the
// ShellCommand destructor then kills it.
constexpr int commandTimeoutMs = 120000;

/** A shell command running next to the message loop; it inherits qvhost's
    standard output and error, so whatever it prints shows in order. */
class ShellCommand
{
public:
    // posix_spawn wants writable argument strings, so the command is copied into a NUL-terminated
    // buffer that outlives the call. Standard output is flushed first so that qvhost's earlier
    // lines come out before anything the child prints.
    explicit ShellCommand (const juce::String& command)
    {
        const std::string text = command.toStdString();
        char sh[] = "/bin/sh", dashC[] = "-c";
        std::vector<char> commandChars (text.begin(), text.end());
        commandChars.push_back (0);
        char* argv[] { sh, dashC, commandChars.data(), nullptr };

        std::cout.flush();
        started = posix_spawn (&pid, "/bin/sh", nullptr, nullptr, argv, environ) == 0;
    }

    // A command still running when the object goes, for example after the timeout, is killed and
    // reaped.
    ~ShellCommand()
    {
        if (started && ! finished)
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }
    }

    bool hasStarted() const noexcept   { return started; }

    /** True once the command has ended; its exit status is then kept. */
    bool poll()
    {
        // A command that never started counts as ended, so a wait on it returns at once. WNOHANG
        // keeps the check from blocking the message loop.
        if (! started || finished)
            return true;

        int status = 0;

        if (waitpid (pid, &status, WNOHANG) == pid)
        {
            finished = true;
            // A normal exit gives its code. A death by signal gives 128 plus the signal number, as
            // a shell reports it: SIGKILL (9) gives 137.
            exitStatus = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
        }

        return finished;
    }

    int getExitStatus() const noexcept   { return exitStatus; }

private:
    pid_t pid = 0;
    bool started = false, finished = false;
    int exitStatus = -1;
};
} // namespace

namespace EditorInteraction
{
bool isRequested (const juce::StringArray& args)
{
    return args.contains ("--interact");
}

juce::String helpText()
{
    return "  --interact \"COMMAND\"     open the plug-in's editor in a window at the\n"
           "                           top-left corner of the screen and run COMMAND\n"
           "                           (/bin/sh -c) while it runs; {x} {y} {w} {h}\n"
           "                           in COMMAND become the editor's screen\n"
           "                           position and size; with\n"
           "  --size WxH               the editor's size (default 954x702),\n"
           "  --settle MS              time to paint before and to settle after\n"
           "                           the command (default 500),\n"
           "  --save-state FILE        the plug-in's state afterwards, as a VST 2\n"
           "                           host stores its chunk;\n"
           "  --beats N and the other transport, block size, --set and incoming\n"
           "  MIDI options of a normal run: play that run in real time while the\n"
           "  command runs, printing the MIDI events (stopped when it ends)\n";
}

int run (const juce::StringArray& args)
{
    juce::String command;
    juce::StringArray transportArgs;
    juce::File stateFile;
    int width = 954, height = 702, settleMs = 500;

    // Only --interact, --size, --settle and --save-state are taken here; everything else, such as
    // --beats and --set, is kept in order for HostOptions.
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        const bool hasValue = i + 1 < args.size();

        if (arg == "--interact" && hasValue)
            command = args[++i];
        else if (arg == "--size" && hasValue)
        {
            if (! EditorWindowSupport::parseSize (args[++i], width, height))
                return fail ("--size needs WxH", 1);
        }
        else if (arg == "--settle" && hasValue)
            settleMs = args[++i].getIntValue();
        else if (arg == "--save-state" && hasValue)
            stateFile = juce::File::getCurrentWorkingDirectory().getChildFile (args[++i]);
        else
            transportArgs.add (arg);   // the options of a normal run
    }

    if (command.trim().isEmpty() || settleMs < 0)
        return fail ("interaction mode needs --interact \"COMMAND\"", 1);

    HostOptions hostOptions;

    if (! transportArgs.isEmpty())
    {
        juce::String error;
        // HostOptions::parse refuses a line without a plug-in location, so a placeholder fills
        // that slot; the editor's plug-in comes from openEditorWindow instead.
        transportArgs.add ("(the plug-in qvhost links)");

        if (! hostOptions.parse (transportArgs, error))
            return fail ("interaction mode: " + error, 1);
    }

    EditorWindowSupport::EditorWindow window;
    const auto error = EditorWindowSupport::openEditorWindow (window, width, height, settleMs);

    if (error.isNotEmpty())
        return fail ("interaction mode: " + error, 2);

    auto& editor = window.editor;
    auto& instance = window.instance;

    const auto area = editor->getScreenBounds();
    std::cout << "interact: editor at " << area.getX() << " " << area.getY()
              << " size " << area.getWidth() << " " << area.getHeight() << std::endl;

    // Each placeholder is replaced wherever it appears. With screen bounds 10,40 and 954 x 702,
    // "xdotool mousemove {x} {y}" becomes "xdotool mousemove 10 40".
    const auto expanded = command.replace ("{x}", juce::String (area.getX()))
                                 .replace ("{y}", juce::String (area.getY()))
                                 .replace ("{w}", juce::String (area.getWidth()))
                                 .replace ("{h}", juce::String (area.getHeight()));

    std::unique_ptr<EditorPlayback> playback;

    // Only --beats with a positive length turns playback on. The --set options reach the instance
    // before the playing thread starts.
    if (EditorPlayback::wantsPlayback (hostOptions))
    {
        playback = std::make_unique<EditorPlayback> (*instance, hostOptions);
        juce::String settingError;

        if (! playback->applySettings (settingError))
            return fail ("interaction mode: " + settingError, 1);

        playback->start();
        std::cout << "interact: playing " << hostOptions.transport.lengthBeats << " beats at "
                  << hostOptions.transport.bpm << " bpm" << std::endl;
    }

    int commandStatus = 0;
    {
        ShellCommand shell (expanded);

        if (! shell.hasStarted())
            return fail ("cannot start /bin/sh", 2);

        // The message loop keeps running while the command acts on the window, so the editor
        // answers the pointer and key events and repaints.
        if (! EditorWindowSupport::runMessageLoopUntil (commandTimeoutMs, [&] { return shell.poll(); }))
            return fail ("the command did not end within " + juce::String (commandTimeoutMs / 1000) + " s", 2);

        commandStatus = shell.getExitStatus();
    }

    std::cout << "interact: command ended with status " << commandStatus << std::endl;

    // Playback stops before the settle and before the editor goes, so no block is processed during
    // teardown; stop also prints the summary line.
    if (playback != nullptr)
    {
        playback->stop();
        playback.reset();
    }

    // Timers and async updates that the command set off get settleMs to finish before the state is
    // read.
    EditorWindowSupport::runMessageLoop (settleMs);

    editor->removeFromDesktop();
    editor.reset();

    if (stateFile != juce::File())
    {
        juce::MemoryBlock state;
        instance->getStateInformation (state);
        stateFile.getParentDirectory().createDirectory();

        if (! stateFile.replaceWithData (state.getData(), state.getSize()))
            return fail ("cannot write " + stateFile.getFullPathName(), 2);

        std::cout << "interact: saved state (" << state.getSize() << " bytes) to "
                  << stateFile.getFullPathName() << std::endl;
    }

    instance.reset();
    // A failed command makes the whole run fail with 2, even when the state was saved.
    return commandStatus == 0 ? 0 : 2;
}
} // namespace EditorInteraction
