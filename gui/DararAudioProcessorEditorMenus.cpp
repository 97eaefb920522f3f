// The plug-in menu and the preset menu of the editor, and their commands.
#include "DararAudioProcessorEditor.h"

#include "plugin/DararAudioProcessor.h"

using namespace juce;

#ifndef QVKRT_MANUAL_FILE
 #define QVKRT_MANUAL_FILE "/usr/local/share/doc/QV-KRT_free/manual.html"
#endif

// The page callable takes a URL and the folder callable takes a File, so each lambda can only fill
// the launcher slot of its own type; performMenuCommand reaches them as openPage and openFolder.
DararAudioProcessorEditor::ExternalLauncher DararAudioProcessorEditor::ExternalLauncher::system()
{
    // JUCE's own launch calls: the path or address is handed over as one
    // argument and never passes through a shell command line.
    return { [] (const URL& url) { return url.launchInDefaultBrowser(); },
             [] (const File& folder) { return folder.startAsProcess(); } };
}

File DararAudioProcessorEditor::getManualFile()
{
    // A per-user install (beside the plug-ins in the user's folders) comes
    // first, then the system-wide one; when neither is there, the page names
    // where a system install puts it.
    const auto* dataHome = std::getenv ("XDG_DATA_HOME");
    // XDG_DATA_HOME counts only when it is set to an absolute path. When it is unset or relative,
    // the home folder is used instead: with a home of /home/u, the first candidate is
    // /home/u/.local/share/doc/QV-KRT_free/manual.html.
    const auto userData = (dataHome != nullptr && File::isAbsolutePath (dataHome))
                              ? File (dataHome)
                              : File::getSpecialLocation (File::userHomeDirectory).getChildFile (".local/share");

    // The first candidate that exists wins, so a per-user copy shadows the system-wide one.
    for (const auto& candidate : { userData.getChildFile ("doc/QV-KRT_free/manual.html"), File (QVKRT_MANUAL_FILE) })
        if (candidate.existsAsFile())
            return candidate;

    // The system path is returned even when no file is there, so callers always get a full path
    // and never an empty File.
    return File (QVKRT_MANUAL_FILE);
}

URL DararAudioProcessorEditor::getManualPage()
{
    // A file URL of whichever path getManualFile chose; it is not checked for existence here.
    return URL (getManualFile());
}

URL DararAudioProcessorEditor::getBugReportPage()
{
    // toString (false) leaves out any URL parameters, then the fragment is appended, so the link
    // points at the problem-reporting section of the same manual page.
    return URL (getManualPage().toString (false) + "#reporting-a-problem");
}

String DararAudioProcessorEditor::getAboutText()
{
    // The build's version string is spliced in after the name; the adjacent literals that follow
    // join into one string at compile time.
    return String ("QV-KRT_free ver ") + JucePlugin_VersionString + " by ZO-Revirid\n"
           "MIDI step sequencer: three blocks of eight steps, a block chainer and snapshots.\n"
           "Free software under the GNU General Public License, version 3 or later.";
}

//==============================================================================
PopupMenu::Options DararAudioProcessorEditor::pluginMenuOptions (int editorWidth, int editorHeight, Button* button)
{
    // Sizes scale with the editor and the casts truncate: for an editor 954 by 702 the minimum
    // width is 238 and the item height 31. A long menu may spread over up to 16 columns.
    return PopupMenu::Options()
        .withTargetComponent (button)
        .withParentComponent (getTopLevelComponent())
        .withMinimumWidth ((int) (editorWidth * 0.25))
        .withStandardItemHeight ((int) (editorHeight * 0.045))
        .withMaximumNumColumns (16);
}

// Narrower than the plug-in menu, at 0.18 of the editor width (171 for a width of 954), and at
// most 8 columns; the item height is the same.
PopupMenu::Options DararAudioProcessorEditor::presetMenuOptions (int editorWidth, int editorHeight, Button* button)
{
    return PopupMenu::Options()
        .withTargetComponent (button)
        .withParentComponent (getTopLevelComponent())
        .withMinimumWidth ((int) (editorWidth * 0.18))
        .withStandardItemHeight ((int) (editorHeight * 0.045))
        .withMaximumNumColumns (8);
}

void DararAudioProcessorEditor::showMenu (const PopupMenu& source, const PopupMenu::Options& options,
                                          std::function<void (int)> onChosen)
{
    // A copy, so a const menu can take the editor's menu look and feel without the caller's menu
    // being changed.
    auto menu = source;
    menu.setLookAndFeel (&menuLookAndFeel);
    // onChosen runs later, after showMenu has returned. A dismissed menu reports 0, and jmax keeps
    // any negative result at 0, so callers only ever see 0 or an item ID.
    menu.showMenuAsync (options, [onChosen = std::move (onChosen)] (int result) { onChosen (jmax (0, result)); });
}

void DararAudioProcessorEditor::showPluginMenu (int editorWidth, int editorHeight, Button* button,
                                                std::function<void (int)> onChosen)
{
    // The menu is built afresh on each opening, so the MIDI learn items match the learn state at
    // that moment.
    showMenu (buildFullPluginMenu(), pluginMenuOptions (editorWidth, editorHeight, button), std::move (onChosen));
}

PopupMenu DararAudioProcessorEditor::buildFullPluginMenu() const
{
    auto menu = buildPluginMenu();
    const auto& learn = processor.getMidiLearn();
    bool anyMapping = false;

    // A slot whose parameter index is negative is unmapped. The loop stops at the first mapped
    // slot it finds.
    for (int slot = 0; slot < MidiLearn::numSlots && ! anyMapping; ++slot)
        anyMapping = learn.getParameterOf (slot) >= 0;

    menu.addSeparator();

    // Offered only while a learn target is pending (index 0 or above).
    if (learn.getLearnTarget() >= 0)
        menu.addItem (cmdCancelMidiLearn, "Cancel MIDI Learn");

    // Always listed, but greyed out when no slot holds a mapping.
    menu.addItem (cmdClearMidiMappings, "Clear All MIDI Mappings", anyMapping);
    return menu;
}

void DararAudioProcessorEditor::showPresetMenu (int editorWidth, int editorHeight, Button* button,
                                                const File& folder, std::function<void (int)> onChosen)
{
    const auto factoryFolder = processor.getFactoryPresetFolder();

    // With neither a user folder nor a factory folder there is nothing to list. onChosen gets 0 at
    // once, synchronously, just as if the menu had been dismissed.
    if (folder == File() && factoryFolder == File())
    {
        onChosen (0);
        return;
    }

    showMenu (buildPresetMenu (folder, factoryFolder), presetMenuOptions (editorWidth, editorHeight, button),
              std::move (onChosen));
}

//==============================================================================
void DararAudioProcessorEditor::performMenuCommand (int itemId)
{
    // Fixed command IDs are handled first; any other ID falls to the default branch and is taken
    // as a preset item ID.
    switch (itemId)
    {
        case cmdSave:
            // When the preset cannot be saved in place, the Save As dialog opens instead, so Save
            // never ends silently unsaved.
            if (! presetFiles.saveCurrentPreset())
                savePresetAs();
            break;

        case cmdSaveAs:
            savePresetAs();
            break;

        case cmdInitializeAll:
            processor.initializeAllParams();
            break;

        case cmdSetPresetFolder:
            choosePresetFolder();
            break;

        case cmdOpenPresetFolder:
        {
            const auto folder = processor.getPresetFolder();

            // Only an absolute path to a folder that exists is opened; an empty, relative or
            // vanished setting does nothing, without a message.
            if (folder.isNotEmpty() && File::isAbsolutePath (folder) && File (folder).isDirectory())
                externalLauncher.openFolder (File (folder));
            break;
        }

        case cmdExportMidi:
            showMidiExport();
            break;

        case cmdResetWindowSize:
            setSize (RaderiVettingState::defaultWindowWidth, RaderiVettingState::defaultWindowHeight);
            break;

        case cmdManualPage:
            externalLauncher.openPage (getManualPage());
            break;

        case cmdBugReport:
            externalLauncher.openPage (getBugReportPage());
            break;

        case cmdClearMidiMappings:
            processor.getMidiLearn().clearAll();
            // The catcher's tooltips are refreshed after each change to the learn state, so they
            // match the new mappings.
            midiLearnCatcher->refreshTooltips();
            break;

        case cmdCancelMidiLearn:
            // -1 is the "no target" value that getLearnTarget reports, so this drops the pending
            // learn.
            processor.getMidiLearn().requestLearn (-1);
            midiLearnCatcher->refreshTooltips();
            break;

        case cmdAbout:
            AlertWindow::showMessageBoxAsync (MessageBoxIconType::NoIcon, "About", getAboutText(), "OK", this);
            break;

        default:
            // The ID is resolved against the preset menu's entries by presetFiles.
            loadPresetById (itemId);
            break;
    }
}

void DararAudioProcessorEditor::loadPresetById (int itemId)
{
    presetFiles.loadPresetById (*this, itemId);

    // mainGui may not exist, so it is checked before the block panels are refreshed.
    if (mainGui != nullptr)
        mainGui->refreshBlockPanels();
}

void DararAudioProcessorEditor::savePresetAs()
{
    // The chooser starts where the preset menu will list the new preset: the
    // user's preset folder (made when missing) unless a preset was saved
    // elsewhere before; never in the factory bank.
    fileChooser = std::make_unique<FileChooser> ("save preset as...", presetFiles.makeSaveAsStartFolder(),
                                                 "*.qvpreset");

    // The chooser calls back after its dialog closes, possibly after this editor is gone; the weak
    // reference turns null then and the callback returns. The fileChooser member keeps the chooser
    // alive while it is open.
    WeakReference<DararAudioProcessorEditor> self (this);
    fileChooser->launchAsync (FileBrowserComponent::saveMode | FileBrowserComponent::canSelectFiles
                                  | FileBrowserComponent::warnAboutOverwriting,
                              [self] (const FileChooser& chooser)
                              {
                                  if (self == nullptr)
                                      return;

                                  const auto chosen = chooser.getResult();

                                  // A cancelled dialog yields an empty File, which saves nothing.
                                  if (chosen != File())
                                      self->presetFiles.savePresetAs (chosen);
                              });
}

void DararAudioProcessorEditor::choosePresetFolder()
{
    const auto current = processor.getPresetFolder();
    // The chooser starts in the parent of the current folder, so that folder shows as an entry. A
    // relative or empty setting gives File(), which leaves the start place to the chooser.
    const auto start = File::isAbsolutePath (current) ? File (current).getParentDirectory() : File();

    fileChooser = std::make_unique<FileChooser> ("Select Preset Folder of QV-KRT", start);

    WeakReference<DararAudioProcessorEditor> self (this);
    fileChooser->launchAsync (FileBrowserComponent::openMode | FileBrowserComponent::canSelectDirectories,
                              [self] (const FileChooser& chooser)
                              {
                                  if (self == nullptr)
                                      return;

                                  const auto chosen = chooser.getResult();

                                  if (chosen != File())
                                      self->processor.setPresetFolder (chosen);
                              });
}

//==============================================================================
void DararAudioProcessorEditor::showMidiExport()
{
    // At most one export window: a second request raises the open one instead.
    if (midiExportWindow != nullptr)
    {
        midiExportWindow->toFront (true);
        return;
    }

    auto panel = std::make_unique<MidiExportPanel> (processor);
    panel->followEditor (*this);   // sized for the editor, as everything in it is

    DialogWindow::LaunchOptions options;
    // The dialog takes ownership of the panel once it is released here.
    options.content.setOwned (panel.release());
    options.dialogTitle = "Export MIDI";
    options.dialogBackgroundColour = Colour (Palette::panel);
    options.componentToCentreAround = this;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    midiExportWindow = options.launchAsync();
}

MidiExportPanel* DararAudioProcessorEditor::getMidiExportPanel() const
{
    // nullptr when no window is open or its content is not a MidiExportPanel.
    return midiExportWindow != nullptr ? dynamic_cast<MidiExportPanel*> (midiExportWindow->getContentComponent()) : nullptr;
}
