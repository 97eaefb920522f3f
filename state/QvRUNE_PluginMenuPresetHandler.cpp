#include "QvRUNE_PluginMenuPresetHandler.h"

namespace
{
    /** Folders and presets are listed by name, so the menu and the step
        buttons follow the same order on every system. */
    juce::Array<juce::File> listSorted (const juce::File& folder, int whatToLookFor, const juce::String& pattern)
    {
        auto files = folder.findChildFiles (whatToLookFor, false, pattern);

        std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
        {
            const int byName = a.getFileName().compareNatural (b.getFileName());
            return byName != 0 ? byName < 0 : a.getFileName() < b.getFileName();
        });

        return files;
    }
}

juce::PopupMenu QvRUNE_PluginMenuPresetHandler::buildPresetMenu (const juce::File& folder)
{
    presetPaths.clear();
    juce::PopupMenu menu;
    addPresetFolderItems (menu, folder);
    return menu;
}

void QvRUNE_PluginMenuPresetHandler::addPresetFolderItems (juce::PopupMenu& menu, const juce::File& folder)
{
    juce::Array<juce::File> openFolders;
    addPresetFolderItems (menu, folder, openFolders);
}

void QvRUNE_PluginMenuPresetHandler::addPresetFolderItems (juce::PopupMenu& menu, const juce::File& folder,
                                                            juce::Array<juce::File>& openFolders)
{
    // Linked folders are followed, but never back into a folder being listed.
    const auto resolved = folder.isSymbolicLink() ? folder.getLinkedTarget() : folder;

    if (openFolders.size() >= maxFolderDepth
        || std::any_of (openFolders.begin(), openFolders.end(),
                        [&] (const juce::File& open) { return open == resolved || open.isAChildOf (resolved); }))
        return;

    openFolders.add (resolved);

    for (const auto& subfolder : listSorted (folder, juce::File::findDirectories, "*"))
    {
        juce::PopupMenu submenu;

        for (const auto& preset : listSorted (subfolder, juce::File::findFiles, juce::String ("*") + presetExtension))
        {
            submenu.addItem (presetPaths.size() + 1, preset.getFileNameWithoutExtension());
            presetPaths.add (preset.getFullPathName());
        }

        addPresetFolderItems (submenu, subfolder, openFolders);
        menu.addSubMenu (subfolder.getFileName(), submenu, true);
    }

    openFolders.removeLast();
}

juce::PopupMenu QvRUNE_PluginMenuPresetHandler::buildPluginMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (cmdSave, "Save");
    menu.addItem (cmdSaveAs, "Save as...");
    menu.addSeparator();
    menu.addItem (cmdInitializeAll, "Initialize All Param Values");
    menu.addSeparator();
    menu.addItem (cmdExportMidi, "Export MIDI...");
    menu.addSeparator();
    menu.addItem (cmdSetPresetFolder, "Set Preset Folder Location");
    menu.addItem (cmdOpenPresetFolder, "Open Preset Folder");
    menu.addSeparator();
    menu.addItem (cmdResetWindowSize, "Reset Window Size");
    menu.addSeparator();
    menu.addItem (cmdManualPage, "Go to Manual Page");
    menu.addItem (cmdBugReport, "Bug Report");
    menu.addSeparator();
    menu.addItem (cmdAbout, "About");
    return menu;
}

int QvRUNE_PluginMenuPresetHandler::stepPreset (bool forward, const juce::String& currentPresetPath, const juce::String& folder)
{
    if (folder.isEmpty())
        return 0;

    buildPresetMenu (juce::File (folder));
    const int count = presetPaths.size();

    if (count == 0)
        return 0;

    if (const int current = presetPaths.indexOf (currentPresetPath); current >= 0)
        presetStepPos = current;

    int next = presetStepPos + (forward ? 1 : -1);

    if (next >= count)
        next = 0;
    else if (next < 0)
        next = count - 1;

    presetStepPos = next;
    return next + 1;
}

juce::File QvRUNE_PluginMenuPresetHandler::getPresetFileForId (int itemId, juce::String& path) const
{
    if (itemId < 1 || itemId > presetPaths.size())
        return {};

    const auto& entry = presetPaths[itemId - 1];

    if (entry.isEmpty() || ! juce::File::isAbsolutePath (entry))
        return {};

    const juce::File file (entry);

    if (file.existsAsFile())
        path = entry;

    return file;
}
