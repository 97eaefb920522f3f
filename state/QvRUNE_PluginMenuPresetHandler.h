#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The preset menu and the plug-in menu of the editor: which presets the
    preset folder holds, their menu item IDs, stepping through them, and the
    fixed commands. Showing the menus is the editor's part. */
class QvRUNE_PluginMenuPresetHandler
{
public:
    /** Plug-in menu commands. */
    enum MenuCommand
    {
        cmdSave              = 100000001,
        cmdSaveAs            = 100000002,
        cmdInitializeAll     = 100000003,
        cmdSetPresetFolder   = 100000006,
        cmdOpenPresetFolder  = 100000007,
        cmdManualPage        = 100000009,
        cmdBugReport         = 100000010,
        cmdAbout             = 100000013,
        cmdResetWindowSize   = 100000014,
        cmdExportMidi        = 100000015
    };

    static constexpr const char* presetExtension = ".qvpreset";

    QvRUNE_PluginMenuPresetHandler() = default;
    virtual ~QvRUNE_PluginMenuPresetHandler() = default;

    /** The preset menu: the factory bank first, under its own heading, then
        the presets of the user's preset folder; rebuilds presetPaths in the
        same order. Either folder may be none. */
    juce::PopupMenu buildPresetMenu (const juce::File& userFolder, const juce::File& factoryFolder = {});
    /** Adds the presets lying in the folder, then one submenu per subfolder
        holding its presets and then its own subfolders. The excluded folder
        (the factory bank, should it lie inside the user's folder) is left out. */
    void addPresetFolderItems (juce::PopupMenu& menu, const juce::File& folder, const juce::File& excludedFolder = {});
    /** The plug-in menu with its fixed items. */
    juce::PopupMenu buildPluginMenu() const;

    /** The item ID of the next (or previous) preset in menu order (factory
        bank, then the user's folder), wrapping around; 0 when there is no
        preset. */
    int stepPreset (bool forward, const juce::String& currentPresetPath, const juce::String& userFolder,
                    const juce::File& factoryFolder = {});

    static constexpr const char* factoryHeading = "Factory presets";
    static constexpr const char* userHeading = "My presets";

    /** The preset file of an item ID; the path is filled in only when it
        names an existing file. */
    juce::File getPresetFileForId (int itemId, juce::String& path) const;

    const juce::StringArray& getPresetPaths() const noexcept   { return presetPaths; }

protected:
    static constexpr int maxFolderDepth = 16;

    void addPresetFolderItems (juce::PopupMenu&, const juce::File& folder, const juce::File& excludedFolder,
                               juce::Array<juce::File>& openFolders);

    /** Full paths of the presets of the last built menu; item ID = index + 1. */
    juce::StringArray presetPaths;
    /** Position of the preset last reached by stepping; -1 at start. */
    int presetStepPos = -1;
};
