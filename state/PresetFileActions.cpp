/*
 * Reads and writes preset files for one processor: saving over the current preset, saving under a
 * chosen file, and loading by file or by preset-menu item ID. Both save paths refuse to write into
 * the factory bank. "Save as" moves such a file into the user's folder under a free numbered name.
 * The save paths set the processor's preset name, and "Save as" also sets its current path and
 * last save folder, before the write. Loading by ID sets the current path even when the ID names
 * no file, which leaves no preset current.
 */
#include "PresetFileActions.h"

#include "FactoryPresetFolder.h"
#include "StateXml.h"
#include "plugin/DararAudioProcessor.h"

bool PresetFileActions::writePresetFile (DararAudioProcessor& p, const juce::File& file)
{
    // A default-constructed File has an empty path, and an existing directory cannot be replaced
    // by a file, so neither is written.
    if (file == juce::File() || file.isDirectory())
        return false;

    // Made first so that a preset can go into a folder that does not exist yet.
    file.getParentDirectory().createDirectory();

    const auto xml = p.createStateXml();
    // A null state element counts as a failed write.
    return xml != nullptr && xml->writeTo (file);
}

bool PresetFileActions::saveCurrentPreset()
{
    const auto& path = processor.getCurrentPresetPath();

    // An empty or relative path means no preset is current, and a factory preset is left as
    // installed; either way the caller goes on with "Save as".
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path)
        || FactoryPresetFolder::contains (juce::File (path), processor.getFactoryPresetFolder()))
        return false;

    // The old preset is never deleted first: if the write fails it stays as it was.
    const juce::File file (path);
    // For example "/x/Bass.qvpreset" names the preset "Bass".
    processor.setPresetName (file.getFileNameWithoutExtension());
    writePresetFile (processor, file);
    return true;
}

juce::File PresetFileActions::getUserPresetFolder() const
{
    const auto folder = processor.getPresetFolder();
    // An empty or relative stored folder falls back to the default folder in the user's documents.
    return juce::File::isAbsolutePath (folder) ? juce::File (folder) : RaderiVettingState::getDefaultPresetFolder();
}

juce::File PresetFileActions::getSaveAsStartFolder() const
{
    const auto& last = processor.getLastSaveFolder();

    // An empty, relative or factory-bank folder is passed over for the user's preset folder.
    if (juce::File::isAbsolutePath (last)
        && ! FactoryPresetFolder::contains (juce::File (last), processor.getFactoryPresetFolder()))
        return juce::File (last);

    return getUserPresetFolder();
}

juce::File PresetFileActions::makeSaveAsStartFolder() const
{
    const auto folder = getSaveAsStartFolder();
    folder.createDirectory();
    return folder;
}

bool PresetFileActions::savePresetAs (const juce::File& chosenFile)
{
    if (chosenFile == juce::File() || chosenFile.isDirectory())
        return false;

    auto file = chosenFile;

    // For example "Lead" becomes "Lead.qvpreset", and "Lead.txt" becomes "Lead.txt.qvpreset".
    if (! file.hasFileExtension (QvRUNE_PluginMenuPresetHandler::presetExtension))
        file = juce::File (file.getFullPathName() + QvRUNE_PluginMenuPresetHandler::presetExtension);

    // The bank stays as installed; the user's copy never replaces a preset
    // of theirs without the chooser's warning, so it takes a free name.
    if (FactoryPresetFolder::contains (file, processor.getFactoryPresetFolder()))
    {
        const auto folder = getUserPresetFolder();
        const auto name = file.getFileNameWithoutExtension();
        file = folder.getChildFile (file.getFileName());

        // For example, if "Pad.qvpreset" exists the loop tries "Pad (2).qvpreset", then "Pad
        // (3).qvpreset", and stops at the first free name.
        for (int n = 2; file.exists(); ++n)
            file = folder.getChildFile (name + " (" + juce::String (n) + ")" + QvRUNE_PluginMenuPresetHandler::presetExtension);
    }

    // Set before the write, so the returned value reports only the write itself.
    processor.setCurrentPresetPath (file.getFullPathName());
    processor.setLastSaveFolder (file.getParentDirectory().getFullPathName());
    processor.setPresetName (file.getFileNameWithoutExtension());
    return writePresetFile (processor, file);
}

void PresetFileActions::loadPresetFile (const juce::File& file)
{
    const auto xml = StateXml::parseFile (file);
    // A missing or unparsable file reaches the processor as a null pointer.
    processor.loadStateFromXml (xml.get());
}

void PresetFileActions::loadPresetById (const QvRUNE_PluginMenuPresetHandler& handler, int itemId)
{
    juce::String path;
    const auto file = handler.getPresetFileForId (itemId, path);

    if (path.isNotEmpty())
        loadPresetFile (file);

    // An empty path here leaves no preset current, so a later "Save" returns false and "Save as"
    // follows.
    processor.setCurrentPresetPath (path);
}
