/*
 * Finds the factory preset bank, which lives per user under the data home or system-wide in a
 * folder fixed when the program is built, and tells whether a file lies inside one of those bank
 * folders.
 */
#include "FactoryPresetFolder.h"
#include "UserFolders.h"

#ifndef QVKRT_FACTORY_PRESET_DIR
 #define QVKRT_FACTORY_PRESET_DIR "/usr/local/share/qv-krt-free/presets"
#endif

namespace FactoryPresetFolder
{
juce::File getUserLocation()
{
    return UserFolders::dataHome().getChildFile ("qv-krt-free/presets");
}

juce::File getSystemLocation()
{
    return juce::File (QVKRT_FACTORY_PRESET_DIR);
}

juce::File find()
{
    for (const auto& candidate : { getUserLocation(), getSystemLocation() })
        if (candidate.isDirectory())
            return candidate;

    return {};
}

bool contains (const juce::File& file, const juce::File& bankInUse)
{
    if (file == juce::File())
        return false;

    // An empty folder, such as an unset bankInUse, is skipped, so no file counts as lying inside
    // it.
    for (const auto& bank : { bankInUse, getUserLocation(), getSystemLocation() })
        if (bank != juce::File() && (file == bank || file.isAChildOf (bank)))
            return true;

    return false;
}
} // namespace FactoryPresetFolder
