/*
 * Builds the editor's preset menu from a factory folder and a user folder, and the fixed plug-in
 * menu. Each preset gets an item ID equal to its index in presetPaths plus one. Building a preset
 * menu clears and refills that list, so getPresetFileForId and stepPreset work on the last built
 * menu. stepPreset rebuilds the list itself before it moves. Folders are walked recursively in
 * natural name order, down to maxFolderDepth levels, and a folder is not entered again while one
 * of its ancestors is still being listed.
 */
#include "QvRUNE_PluginMenuPresetHandler.h"

namespace
{
    /** Folders and presets are listed by name, so the menu and the step
        buttons follow the same order on every system. */
    juce::Array<juce::File> listSorted (const juce::File& folder, int whatToLookFor, const juce::String& pattern)
    {
        // Not recursive; the pattern is "*.qvpreset" for presets or "*" for folders.
        auto files = folder.findChildFiles (whatToLookFor, false, pattern);

        std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
        {
            // Natural order puts "Preset 2" before "Preset 10". Names that compare equal that way,
            // such as "bass" and "Bass" under the case-insensitive default, are ordered by plain
            // string comparison so the sort stays strict.
            const int byName = a.getFileName().compareNatural (b.getFileName());
            return byName != 0 ? byName < 0 : a.getFileName() < b.getFileName();
        });

        return files;
    }
}

juce::PopupMenu QvRUNE_PluginMenuPresetHandler::buildPresetMenu (const juce::File& userFolder, const juce::File& factoryFolder)
{
    presetPaths.clear();
    juce::PopupMenu menu;

    // The factory presets are added first, so they take IDs 1 to factoryCount.
    addPresetFolderItems (menu, factoryFolder);

    // With no factory presets, because the folder is missing or empty, the user's presets form a
    // flat menu without headings.
    if (presetPaths.isEmpty())
    {
        addPresetFolderItems (menu, userFolder);
        return menu;
    }

    // With a factory bank, both parts under their headings; the user's part
    // says where a first preset of one's own will go.
    juce::PopupMenu userMenu;
    // If the list has not grown past this count, the user's folder added no presets.
    const int factoryCount = presetPaths.size();

    // A user's folder that is the bank, or lies inside it, adds nothing new.
    if (userFolder != factoryFolder && ! userFolder.isAChildOf (factoryFolder))
        addPresetFolderItems (userMenu, userFolder, factoryFolder);

    juce::PopupMenu result;
    result.addSectionHeader (factoryHeading);

    // Items are copied with their IDs, and any submenus come with them.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        result.addItem (it.getItem());

    result.addSeparator();
    result.addSectionHeader (userHeading);

    // The placeholder has ID -1 and is disabled, so it has no entry in presetPaths.
    if (presetPaths.size() == factoryCount)
        result.addItem (-1, "(none yet: Menu > Save as...)", false);
    else
        for (juce::PopupMenu::MenuItemIterator it (userMenu); it.next();)
            result.addItem (it.getItem());

    return result;
}

void QvRUNE_PluginMenuPresetHandler::addPresetFolderItems (juce::PopupMenu& menu, const juce::File& folder,
                                                            const juce::File& excludedFolder)
{
    // A missing folder adds nothing. Each top-level call starts with an empty chain of open
    // folders.
    if (folder == juce::File() || ! folder.isDirectory())
        return;

    juce::Array<juce::File> openFolders;
    addPresetFolderItems (menu, folder, excludedFolder, openFolders);
}

void QvRUNE_PluginMenuPresetHandler::addPresetFolderItems (juce::PopupMenu& menu, const juce::File& folder,
                                                            const juce::File& excludedFolder,
                                                            juce::Array<juce::File>& openFolders)
{
    // Linked folders are followed, but never back into a folder being listed.
    const auto resolved = folder.isSymbolicLink() ? folder.getLinkedTarget() : folder;

    // A folder is skipped at 16 open levels, when it or its link target is the excluded folder, or
    // when an open folder equals its target or lies inside it, which would be a cycle.
    if (openFolders.size() >= maxFolderDepth
        || (excludedFolder != juce::File() && (folder == excludedFolder || resolved == excludedFolder))
        || std::any_of (openFolders.begin(), openFolders.end(),
                        [&] (const juce::File& open) { return open == resolved || open.isAChildOf (resolved); }))
        return;

    // Pushed before the recursion and popped at the end, so sibling links to the same target are
    // each listed.
    openFolders.add (resolved);

    // The folder's own presets first (a preset saved straight into the
    // preset folder is listed too), then its subfolders.
    for (const auto& preset : listSorted (folder, juce::File::findFiles, juce::String ("*") + presetExtension))
    {
        // The ID is taken before the add, so IDs run 1, 2, 3… and stay equal to the index plus
        // one.
        menu.addItem (presetPaths.size() + 1, preset.getFileNameWithoutExtension());
        presetPaths.add (preset.getFullPathName());
    }

    for (const auto& subfolder : listSorted (folder, juce::File::findDirectories, "*"))
    {
        if (excludedFolder != juce::File() && subfolder == excludedFolder)
            continue;

        juce::PopupMenu submenu;
        addPresetFolderItems (submenu, subfolder, excludedFolder, openFolders);
        // The submenu is added even when it holds no presets.
        menu.addSubMenu (subfolder.getFileName(), submenu, true);
    }

    openFolders.removeLast();
}

juce::PopupMenu QvRUNE_PluginMenuPresetHandler::buildPluginMenu() const
{
    juce::PopupMenu menu;
    // Command IDs start at 100000001, far from preset IDs, which start at 1.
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

int QvRUNE_PluginMenuPresetHandler::stepPreset (bool forward, const juce::String& currentPresetPath,
                                                const juce::String& userFolder, const juce::File& factoryFolder)
{
    // An empty or relative user folder counts as none.
    const auto user = juce::File::isAbsolutePath (userFolder) ? juce::File (userFolder) : juce::File();

    if (user == juce::File() && factoryFolder == juce::File())
        return 0;

    // Only the rebuilt presetPaths is used; the menu is discarded.
    buildPresetMenu (user, factoryFolder);
    const int count = presetPaths.size();

    if (count == 0)
        return 0;

    // When the current preset is listed, stepping starts from it. Otherwise it starts from the
    // last stepped position, which is -1 at first, so forward reaches the first preset and
    // backward the last.
    if (const int current = presetPaths.indexOf (currentPresetPath); current >= 0)
        presetStepPos = current;

    int next = presetStepPos + (forward ? 1 : -1);

    // For example, with 5 presets, stepping forward from index 4 gives 5, which wraps to 0, and ID
    // 1 is returned.
    if (next >= count)
        next = 0;
    else if (next < 0)
        next = count - 1;

    presetStepPos = next;
    return next + 1;
}

juce::File QvRUNE_PluginMenuPresetHandler::getPresetFileForId (int itemId, juce::String& path) const
{
    // IDs outside 1 to size, such as the -1 placeholder or a command ID, give a default File.
    if (itemId < 1 || itemId > presetPaths.size())
        return {};

    const auto& entry = presetPaths[itemId - 1];

    if (entry.isEmpty() || ! juce::File::isAbsolutePath (entry))
        return {};

    const juce::File file (entry);

    // The File is returned even for a missing file, so callers check the path, not the File.
    if (file.existsAsFile())
        path = entry;

    return file;
}
