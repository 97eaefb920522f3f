#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

/** The per-user base folders of the XDG convention, read from the
    environment each time: $XDG_CONFIG_HOME (else ~/.config) for settings and
    the JACK program's state, $XDG_DATA_HOME (else ~/.local/share) for data.
    A relative path in either variable is ignored, as the convention asks. */
namespace UserFolders
{
    inline juce::File fromEnvironment (const char* variable, const char* fallbackInHome)
    {
        const auto* value = std::getenv (variable);

        if (value != nullptr && juce::File::isAbsolutePath (value))
            return juce::File (value);

        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (fallbackInHome);
    }

    inline juce::File configHome()    { return fromEnvironment ("XDG_CONFIG_HOME", ".config"); }
    inline juce::File dataHome()      { return fromEnvironment ("XDG_DATA_HOME", ".local/share"); }
}
