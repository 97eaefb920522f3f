/*
 * Decides which format a plug-in path names from its ending and loads the plug-in. VST2 files go
 * to Vst2Plugin and the other formats go to JuceHostedPlugin, with relative paths resolved against
 * the working directory.
 */
#include "HostedPlugin.h"

#include "JuceHostedPlugin.h"
#include "Vst2Plugin.h"

juce::String guessPluginFormat (const juce::String& location)
{
    // Trailing slashes are trimmed so that a bundle given as "x.vst3/" still matches.
    const auto trimmed = location.trimCharactersAtEnd ("/");

    if (trimmed.endsWithIgnoreCase (".vst3"))
        return "VST3";

    // Any location containing "://" is taken as an LV2 URI, whatever its ending.
    if (trimmed.endsWithIgnoreCase (".lv2") || location.contains ("://"))
        return "LV2";

    if (trimmed.endsWithIgnoreCase (".so"))
        return "VST2";

    return {};
}

std::unique_ptr<HostedPlugin> loadHostedPlugin (const juce::String& format, const juce::String& location, juce::String& error)
{
    if (format == "VST2")
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (location);

        if (! file.existsAsFile())
        {
            error = "no such file: " + file.getFullPathName();
            return {};
        }

        return Vst2Plugin::load (file, error);
    }

    // Only a VST3 bundle is checked here, because an LV2 location may be a URI rather than a path.
    if (format == "VST3" && ! juce::File::getCurrentWorkingDirectory().getChildFile (location).exists())
    {
        error = "no such bundle: " + location;
        return {};
    }

    // Paths are made absolute; URIs are passed on as given.
    const auto path = format == "VST3" || ! location.contains ("://")
                        ? juce::File::getCurrentWorkingDirectory().getChildFile (location).getFullPathName()
                        : location;
    return JuceHostedPlugin::load (format, path, error);
}
