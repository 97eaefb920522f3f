/*
 * Holds a settings file in place for as long as a ScopedUserSettings object lives: the constructor
 * keeps the bytes of any file already at location() and writes the test's XML there, and the
 * destructor restores those bytes or, when there were none, deletes the file.
 */
#include "UserSettingsFile.h"

namespace qvtest
{
juce::File ScopedUserSettings::location()
{
    // The user's application-data folder: $XDG_CONFIG_HOME, else ~/.config.
    auto config = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});

    if (config.isEmpty())
        config = juce::SystemStats::getEnvironmentVariable ("HOME", "/nonexistent") + "/.config";

    return juce::File (config).getChildFile ("ZO-Revirid").getChildFile ("QV-KRT_free.settings");
}

ScopedUserSettings::ScopedUserSettings (int centreKey, int baseNote)
{
    const auto file = location();

    if (file.existsAsFile())
    {
        juce::MemoryBlock old;
        file.loadFileAsData (old);
        previous = old;
    }

    juce::XmlElement xml ("QVKRTFREE");
    xml.setAttribute ("presetLocation", file.getParentDirectory().getChildFile ("presets").getFullPathName());
    xml.setAttribute ("window_width", 954);
    xml.setAttribute ("window_height", 702);
    xml.setAttribute ("midisettings_transpassignednote", centreKey);
    xml.setAttribute ("basemidinote", baseNote);
    xml.setAttribute ("midioutch", 1);

    // written is false if either the folder or the file could not be made; the destructor restores
    // or deletes regardless.
    written = file.getParentDirectory().createDirectory() && xml.writeTo (file);
}

ScopedUserSettings::~ScopedUserSettings()
{
    const auto file = location();

    if (previous.has_value())
        file.replaceWithData (previous->getData(), previous->getSize());
    else
        file.deleteFile();
}
}
