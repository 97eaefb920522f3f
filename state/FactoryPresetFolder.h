#pragma once

#include <juce_core/juce_core.h>

/** Where the factory preset bank lives. It is installed read-only beside the
    plug-ins: per user in the data folder ($XDG_DATA_HOME, by default
    ~/.local/share, then "qv-krt-free/presets", where scripts/demo puts it),
    system-wide in the install prefix's share/qv-krt-free/presets (where
    `cmake --install` and the Debian package put it). The per-user bank comes
    first. Saving never writes into either. */
namespace FactoryPresetFolder
{
    /** The per-user place of the bank (it may not exist). */
    juce::File getUserLocation();
    /** The system-wide place under the install prefix the build was configured with. */
    juce::File getSystemLocation();
    /** The first of the two places that exists as a folder; none when neither does. */
    juce::File find();

    /** True when the file lies in one of the bank's places, or in the given
        folder (the bank the processor uses). */
    bool contains (const juce::File& file, const juce::File& bankInUse);
}
