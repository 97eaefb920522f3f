/*
 * Keeps user-level settings in one XML file in a settings folder under the config home: the preset
 * folder, window size, transposition centre key, base note and MIDI output channel choice.
 * loadSettings reads the file. It creates the file from defaults when it is missing or unreadable,
 * and writes corrected values back when the stored window size or centre key is out of range. Each
 * setter changes its member and calls saveSettings at once. That call rereads the file, overwrites
 * only these keys and writes it back, so other attributes in the file are kept. An unreadable file
 * is copied aside as ".bak" before it is replaced.
 */
#include "RaderiVettingState.h"
#include "UserFolders.h"

#include "FactoryPresetFolder.h"
#include "StateXml.h"

namespace
{
    const char* const settingsFileName = "QV-KRT_free.settings";
    const char* const rootTag = "QVKRTFREE";

    // The same keys are used for reading and writing; renaming one makes existing files fall back
    // to the default for that value.
    const char* const keyPresetLocation = "presetLocation";
    const char* const keyWindowWidth = "window_width";
    const char* const keyWindowHeight = "window_height";
    const char* const keyCentreKey = "midisettings_transpassignednote";
    const char* const keyBaseNote = "basemidinote";
    const char* const keyOutputChannel = "midioutch";
}

RaderiVettingState::RaderiVettingState()
    : settingsFolder (getDefaultSettingsFolder())
{
    // Step i maps to i / 24, so step 12 is 0.5.
    for (int i = 0; i < numTranspositionSteps; ++i)
        transpositionStepTable[(size_t) i] = (float) i / 24.0f;
}

juce::File RaderiVettingState::getDefaultSettingsFolder()
{
    return UserFolders::configHome().getChildFile ("ZO-Revirid");
}

juce::File RaderiVettingState::getDefaultPresetFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("ZO-Revirid/QV-KRT_free");
}

juce::File RaderiVettingState::getFactoryPresetFolder() const
{
    // A set override wins, even when it holds a default File.
    return factoryFolderOverride.has_value() ? *factoryFolderOverride : FactoryPresetFolder::find();
}

juce::File RaderiVettingState::getSettingsFile() const
{
    return settingsFolder.getChildFile (settingsFileName);
}

//==============================================================================
std::unique_ptr<juce::XmlElement> RaderiVettingState::createNewSettingsElement (const juce::String& folderPath) const
{
    // Built from the current members plus the given folder; used when there is no readable file to
    // update.
    auto xml = std::make_unique<juce::XmlElement> (rootTag);
    xml->setAttribute (keyPresetLocation, folderPath);
    xml->setAttribute (keyWindowWidth, windowWidth);
    xml->setAttribute (keyWindowHeight, windowHeight);
    xml->setAttribute (keyCentreKey, transpositionCentreKey.get());
    xml->setAttribute (keyBaseNote, baseNote.get());
    xml->setAttribute (keyOutputChannel, outputChannelChoice);
    return xml;
}

bool RaderiVettingState::writeSettings (const juce::XmlElement& xml) const
{
    // The library's file writer writes a temporary file beside the settings
    // and replaces them only once that write has succeeded, so a failed
    // write never loses the old file. Failures are not reported.
    return xml.writeTo (getSettingsFile());
}

void RaderiVettingState::keepUnreadableCopy() const
{
    const auto file = getSettingsFile();
    // Copied to "<settings path>.bak"; an earlier backup there is overwritten.
    file.copyFileTo (juce::File (file.getFullPathName() + ".bak"));
}

//==============================================================================
void RaderiVettingState::loadSettings()
{
    // Made first so that writing the file can succeed on a first run.
    settingsFolder.createDirectory();
    const auto file = getSettingsFile();
    std::unique_ptr<juce::XmlElement> xml;

    if (file.existsAsFile())
    {
        xml = StateXml::parseFile (file);

        if (xml == nullptr)
            keepUnreadableCopy();   // then start again as without a file
    }

    // A new file is written with the default preset folder. The return skips the reading below, so
    // the other members keep their current values.
    if (xml == nullptr)
    {
        const auto folder = getDefaultPresetFolder().getFullPathName();
        writeSettings (*createNewSettingsElement (folder));
        presetFolder = folder;
        return;
    }

    // Taken as stored, which may be empty or relative; getUserPresetFolder falls back to the
    // default folder for either.
    presetFolder = xml->getStringAttribute (keyPresetLocation);

    int width = defaultWindowWidth, height = defaultWindowHeight;
    // Missing or non-numeric attributes read as 0, which fails the check below, so the defaults
    // are used and written back.
    const int storedWidth = xml->getIntAttribute (keyWindowWidth);
    const int storedHeight = xml->getIntAttribute (keyWindowHeight);

    // A window without height would be as unusable as one without width.
    if (xml->getDoubleAttribute (keyWindowWidth) > 0.0 && storedWidth > 0 && storedHeight > 0)
    {
        width = storedWidth;
        height = storedHeight;
    }
    else
    {
        xml->setAttribute (keyWindowWidth, width);
        xml->setAttribute (keyWindowHeight, height);
        writeSettings (*xml);
    }

    setBaseNote (xml->getIntAttribute (keyBaseNote, defaultBaseNote));
    outputChannelChoice = xml->getIntAttribute (keyOutputChannel, defaultOutputChannelChoice);

    const int centreKey = xml->getIntAttribute (keyCentreKey, 0);

    // Only MIDI notes 0 to 127 are kept; for example 200 becomes 0, and that 0 is written back.
    if (juce::isPositiveAndNotGreaterThan (centreKey, 127))
    {
        setTranspositionCentreKey (centreKey);
    }
    else
    {
        setTranspositionCentreKey (0);
        xml->setAttribute (keyCentreKey, 0);
        writeSettings (*xml);
    }

    // saveSettings rereads the file just written and stores the new members into it.
    if (width != windowWidth)
    {
        windowWidth = width;
        windowHeight = height;
        saveSettings();
    }
}

void RaderiVettingState::saveSettings()
{
    settingsFolder.createDirectory();
    const auto file = getSettingsFile();

    // With no file, the default window size and preset folder are written, not the members.
    if (! file.existsAsFile())
    {
        const auto folder = getDefaultPresetFolder().getFullPathName();
        auto xml = createNewSettingsElement (folder);
        xml->setAttribute (keyWindowWidth, defaultWindowWidth);
        xml->setAttribute (keyWindowHeight, defaultWindowHeight);
        writeSettings (*xml);
        presetFolder = folder;
        return;
    }

    auto xml = StateXml::parseFile (file);

    if (xml == nullptr)
    {
        // Another writer left something unreadable: keep it, and write what
        // this instance knows rather than defaults.
        keepUnreadableCopy();
        writeSettings (*createNewSettingsElement (getPresetFolder()));
        return;
    }

    // Only these keys are overwritten; any other attributes in the file stay.
    xml->setAttribute (keyPresetLocation, getPresetFolder());
    xml->setAttribute (keyWindowWidth, windowWidth);
    xml->setAttribute (keyWindowHeight, windowHeight);
    xml->setAttribute (keyCentreKey, transpositionCentreKey.get());
    xml->setAttribute (keyBaseNote, baseNote.get());
    xml->setAttribute (keyOutputChannel, outputChannelChoice);
    writeSettings (*xml);
}

//==============================================================================
void RaderiVettingState::setBaseNoteFromItemId (int itemId)
{
    // For example, item ID 3 sets base note 36.
    setBaseNote (itemId * 12);
    saveSettings();
}

void RaderiVettingState::setOutputChannelChoice (int itemId)
{
    outputChannelChoice = itemId;
    saveSettings();
}

void RaderiVettingState::setCentreKeyFromItemId (int itemId)
{
    // For example, item ID 5 gives 5 × 12 − 12 = 48, and ID 1 gives 0.
    setTranspositionCentreKey (itemId == 1 ? 0 : itemId * 12 - 12);
    saveSettings();
}

void RaderiVettingState::setWindowSize (int width, int height)
{
    windowWidth = width;
    windowHeight = height;
    saveSettings();
}

void RaderiVettingState::setPresetFolder (const juce::File& folder)
{
    // The full path is stored, so a later getUserPresetFolder accepts it as absolute.
    presetFolder = folder.getFullPathName();
    saveSettings();
}
