// qvhost: a headless plug-in host for trying the sequencer's built plug-ins
// (VST 2, VST3, LV2) from the command line and from the integration tests.

#include "EditorInteraction.h"
#include "EditorScreenshot.h"
#include "HostOptions.h"
#include "HostSession.h"

#include <algorithm>
#include <iostream>

int main (int argc, char* argv[])
{
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    if (EditorScreenshot::isRequested (args))
    {
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        return EditorScreenshot::run (args);
    }

    if (EditorInteraction::isRequested (args))
    {
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        return EditorInteraction::run (args);
    }

    HostOptions options;
    juce::String error;

    if (! options.parse (args, error))
    {
        std::cerr << "qvhost: " << error << "\n(see qvhost --help)" << std::endl;
        return 1;
    }

    if (options.showHelp)
    {
        std::cout << HostOptions::helpText() << "\nScreenshot mode:\n" << EditorScreenshot::helpText()
                  << "\nInteraction mode:\n" << EditorInteraction::helpText();
        return 0;
    }

    // The hosting classes expect a message thread: this one, run synchronously.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

    int status = 0;

    if (options.presetFiles.isEmpty())
    {
        HostSession session (options);
        status = session.run();
    }

    // Many presets: one fresh instance each, in this one process.
    for (const auto& preset : options.presetFiles)
    {
        auto presetOptions = options;
        presetOptions.presetFile = preset;
        HostSession session (presetOptions);
        status = std::max (status, session.run());
    }

    return status;
}
