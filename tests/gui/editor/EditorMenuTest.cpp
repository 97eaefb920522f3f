// The plug-in menu's commands, the preset menu and the preset step buttons.

#include "EditorTestSupport.h"

#include "engine/ParamIndex.h"
#include "state/PresetFileActions.h"

using namespace juce;
using namespace edtest;

namespace
{
// Each test gets a fresh, empty preset folder in the temporary directory, made before the editor
// opens and deleted after the base teardown.
class EditorMenu : public EditorFixture
{
protected:
    void SetUp() override
    {
        // getNonexistentChildFile picks a name not yet taken, so leftovers from an earlier run
        // cannot seed this folder.
        folder = File::getSpecialLocation (File::tempDirectory).getNonexistentChildFile ("qvkrt-presets", "");
        folder.createDirectory();
        processor->setFactoryPresetFolder (File());   // the user's folder alone
        openEditor (false);
    }

    void TearDown() override
    {
        EditorFixture::TearDown();
        folder.deleteRecursively();
    }

    /** Writes a preset whose first pitch step holds the given value (0..11). */
    File writePreset (const String& relativePath, int pitch)   { return writePitchPreset (folder.getChildFile (relativePath), pitch); }

    File folder;
};
} // namespace

TEST_F (EditorMenu, ManualAndBugReportOpenTheInstalledManual)
{
    // launched.pages records the pages in command order. Bug Report must open the same manual page
    // as Manual, with the reporting-a-problem fragment appended.
    editor().performMenuCommand (QvRUNE_PluginMenuPresetHandler::cmdManualPage);
    editor().performMenuCommand (QvRUNE_PluginMenuPresetHandler::cmdBugReport);

    ASSERT_EQ (launched.pages.size(), 2u);
    EXPECT_TRUE (launched.pages[0].isLocalFile());
    EXPECT_TRUE (launched.pages[0].toString (false).endsWith ("/manual.html"));
    EXPECT_EQ (launched.pages[1].toString (true), launched.pages[0].toString (true) + "#reporting-a-problem");

    // The section that "Bug Report" points at exists in the manual that is installed.
    const auto manual = File (QVKRT_SOURCE_MANUAL).loadFileAsString();
    EXPECT_TRUE (manual.contains ("id=\"reporting-a-problem\""));
    EXPECT_TRUE (manual.contains ("<img"));
}

TEST_F (EditorMenu, APerUserManualComesFirst)
{
    const File userManual (File::getSpecialLocation (File::userHomeDirectory)
                               .getChildFile (".local/share/doc/QV-KRT_free/manual.html"));
    // The test needs XDG_DATA_HOME to end in .local/share and the per-user manual to be absent, so
    // the two lookups differ only by the file created here.
    ASSERT_TRUE (String (std::getenv ("XDG_DATA_HOME")).endsWith (".local/share"));
    EXPECT_FALSE (userManual.exists());
    EXPECT_NE (DararAudioProcessorEditor::getManualFile(), userManual);

    ASSERT_TRUE (userManual.getParentDirectory().createDirectory());
    ASSERT_TRUE (userManual.replaceWithText ("<html></html>"));
    editor().performMenuCommand (QvRUNE_PluginMenuPresetHandler::cmdBugReport);
    // Removed before the assertions below, so a failing assertion does not leave the manual behind
    // for later tests.
    userManual.getParentDirectory().deleteRecursively();

    ASSERT_EQ (launched.pages.size(), 1u);
    EXPECT_EQ (launched.pages[0].getLocalFile(), userManual);
    EXPECT_EQ (launched.pages[0].toString (true), URL (userManual).toString (true) + "#reporting-a-problem");
}

TEST_F (EditorMenu, OpenPresetFolderOpensOnlyAnExistingFolder)
{
    // The preset folder is an existing directory, a path that does not exist, or a regular file;
    // only the first may be opened. The file case writes its preset when the table is built.
    const struct { const char* name; File presetFolder; bool opens; } cases[] = {
        { "existing", folder, true },
        { "missing", folder.getChildFile ("gone"), false },
        { "a file", writePreset ("A/p.qvpreset", 1), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        launched.folders.clear();
        processor->setPresetFolder (c.presetFolder);
        editor().performMenuCommand (QvRUNE_PluginMenuPresetHandler::cmdOpenPresetFolder);
        ASSERT_EQ (launched.folders.size(), c.opens ? 1u : 0u);

        if (c.opens)
        {
            EXPECT_EQ (launched.folders[0], c.presetFolder);
        }
    }

    // None of these commands may open a page.
    EXPECT_TRUE (launched.pages.empty());
}

TEST_F (EditorMenu, StepButtonsWalkThroughThePresetsOfTheFolderAndItsSubfolders)
{
    writePreset ("A/p1.qvpreset", 1);
    writePreset ("A/p2.qvpreset", 2);
    writePreset ("top.qvpreset", 9);   // directly in the folder: listed first
    processor->setPresetFolder (folder);

    // Forward from the start gives the first preset; the list wraps.
    std::vector<int> forward;
    // Four steps forward from no current preset: top, A/p1, A/p2, then back to top after the end.
    for (int i = 0; i < 4; ++i)
    {
        click ("button_preset_right");
        forward.push_back (firstPitch());
    }
    EXPECT_EQ (forward, (std::vector<int> { 9, 1, 2, 9 }));
    EXPECT_EQ (processor->getPresetName(), "top");

    // Stepping back from the first preset wraps to the last one, A/p2.
    click ("button_preset_left");
    EXPECT_EQ (firstPitch(), 2);
    EXPECT_TRUE (processor->getCurrentPresetPath().endsWith ("p2.qvpreset"));
}

TEST_F (EditorMenu, StepButtonsDoNothingWithoutPresets)
{
    // An empty subfolder and a non-preset file give nothing to step to, so both buttons must leave
    // the first pitch at 0 and the current path empty.
    folder.getChildFile ("A").createDirectory();
    folder.getChildFile ("notes.txt").replaceWithText ("not a preset");
    processor->setPresetFolder (folder);

    click ("button_preset_right");
    click ("button_preset_left");
    EXPECT_EQ (firstPitch(), 0);
    EXPECT_TRUE (processor->getCurrentPresetPath().isEmpty());
}

TEST_F (EditorMenu, SaveOverwritesTheCurrentPresetAndInitializeResetsEverything)
{
    const auto file = writePreset ("A/mine.qvpreset", 3);
    processor->setPresetFolder (folder);
    click ("button_preset_right");
    ASSERT_EQ (firstPitch(), 3);

    // Initialize resets the first pitch but keeps the current preset, so Save below writes to
    // mine.qvpreset under the name mine.
    editor().performMenuCommand (QvRUNE_PluginMenuPresetHandler::cmdInitializeAll);
    EXPECT_EQ (firstPitch(), 0);

    editor().performMenuCommand (QvRUNE_PluginMenuPresetHandler::cmdSave);
    const auto xml = XmlDocument::parse (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "mine");

    // The step is moved to 5/11 first, so reading 0 afterwards comes from the loaded preset and
    // not from the value just set.
    processor->setParamValueAt (ParamIndex::stepParam (0, ParamIndex::pitch, 0), 5.0f / 11.0f);
    editor().loadPresetById (1);
    EXPECT_EQ (firstPitch(), 0);
}

TEST_F (EditorMenu, MenusAreSizedFromTheEditor)
{
    editor().setSize (1060, 780);
    TextButton button;

    // At 1060 x 780 the plug-in menu's minimum width is a quarter of the editor width (265). The
    // preset menu scales with the editor: at 424 x 312, 0.4 of the size, 190 becomes 76 and the
    // item height of 35 becomes 14.
    const struct { const char* name; PopupMenu::Options options; int minWidth, itemHeight, columns; } cases[] = {
        { "plug-in menu", editor().pluginMenuOptions (1060, 780, &button), 265, 35, 16 },
        { "preset menu", editor().presetMenuOptions (1060, 780, &button), 190, 35, 8 },
        { "preset menu, small", editor().presetMenuOptions (424, 312, &button), 76, 14, 8 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.options.getMinimumWidth(), c.minWidth);
        EXPECT_EQ (c.options.getStandardItemHeight(), c.itemHeight);
        EXPECT_EQ (c.options.getMaximumNumColumns(), c.columns);
        EXPECT_EQ (c.options.getTargetComponent(), &button);
    }

    // A dynamic_cast to a reference throws std::bad_cast if the menu look-and-feel is not a
    // LookAndFeel.
    auto& menuLaf = dynamic_cast<LookAndFeel&> (editor().getMenuLookAndFeel());
    EXPECT_EQ (menuLaf.findColour (PopupMenu::textColourId), Colour (0xff393939));
    EXPECT_EQ (menuLaf.findColour (PopupMenu::backgroundColourId), Colour (0xfedddddd));
}

TEST_F (EditorMenu, MenuButtonsOpenTheirMenusAndAboutOpensAMessage)
{
    if (skipWithoutDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    // The editor opened by SetUp is closed and reopened with openEditor (true) for this display
    // test.
    closeEditor();
    openEditor (true);
    writePreset ("A/p1.qvpreset", 1);
    processor->setPresetFolder (folder);

    for (auto index : { DaRAR_GuiMain::menuButton, DaRAR_GuiMain::presetButton })
    {
        SCOPED_TRACE (index);
        auto* button = gui().getMenuButton (index);
        // The menu opens inside the editor's window, beside its two children.
        const int children = editor().getNumChildComponents();
        // An extra child of the editor shows the menu is open. Dismissing it must bring the count
        // back and leave the button neither pressed nor toggled.
        button->triggerClick();
        EXPECT_TRUE (runMessageLoopUntil (500, [&] { return editor().getNumChildComponents() > children; }));
        PopupMenu::dismissAllActiveMenus();
        EXPECT_TRUE (runMessageLoopUntil (500, [&] { return editor().getNumChildComponents() == children; }));
        EXPECT_EQ (button->getState(), Button::buttonNormal);
        EXPECT_FALSE (button->getToggleState());
    }

    EXPECT_EQ (firstPitch(), 0);   // a dismissed menu changes nothing

    // About must put an AlertWindow named About at the top of the modal stack. It is then
    // cancelled and the loop run briefly, so no modal window outlives the test.
    editor().performMenuCommand (QvRUNE_PluginMenuPresetHandler::cmdAbout);
    runMessageLoop (100);
    auto* modal = ModalComponentManager::getInstance()->getModalComponent (0);
    ASSERT_NE (dynamic_cast<AlertWindow*> (modal), nullptr);
    EXPECT_EQ (modal->getName(), "About");
    EXPECT_TRUE (DararAudioProcessorEditor::getAboutText().startsWith ("QV-KRT_free ver 1.1.7 by ZO-Revirid\n"));
    ModalComponentManager::getInstance()->cancelAllModalComponents();
    runMessageLoop (50);
}
