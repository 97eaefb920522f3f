// The preset menu with the factory bank and the user's preset folder, the
// arrows across both, saving beside the bank, and "Save as..." on a first
// run, in the editor in a real window; and a contact sheet of the editor on
// a few factory presets.

#include "EditorTestSupport.h"

#include "engine/ParamIndex.h"
#include "state/PresetFileActions.h"

using namespace juce;
using namespace edtest;

namespace
{
class FactoryPresetsInWindow : public EditorFixture
{
protected:
    void SetUp() override
    {
        if (skipWithoutDisplay())
            GTEST_SKIP() << "needs a display (run under xvfb-run)";

        root = File::getSpecialLocation (File::tempDirectory).getNonexistentChildFile ("qvkrt-factory-menu", "");
        factory = root.getChildFile ("factory");
        user = root.getChildFile ("user");
        writePitchPreset (factory.getChildFile ("Basics/One.qvpreset"), 1);
        writePitchPreset (factory.getChildFile ("Basics/Two.qvpreset"), 2);
        writePitchPreset (factory.getChildFile ("Live/Three.qvpreset"), 3);
        processor->setFactoryPresetFolder (factory);
        openEditor (true);
    }

    void TearDown() override
    {
        ModalComponentManager::getInstance()->cancelAllModalComponents();
        runMessageLoop (50);
        EditorFixture::TearDown();
        root.deleteRecursively();
    }

    /** Clicks one of the editor's own buttons, as the mouse would. */
    void press (DaRAR_GuiMain::MenuButtonIndex index)
    {
        gui().getMenuButton (index)->triggerClick();
        runMessageLoop (40);
    }

    std::vector<int> stepThrough (int count)
    {
        std::vector<int> pitches;

        for (int i = 0; i < count; ++i)
        {
            press (DaRAR_GuiMain::presetRightButton);
            pitches.push_back (firstPitch());
        }

        return pitches;
    }

    StringArray presetMenuTexts()
    {
        StringArray texts;
        const auto menu = editor().buildPresetMenu (File (processor->getPresetFolder()), factory);

        for (PopupMenu::MenuItemIterator it (menu, true); it.next();)
        {
            const auto& item = it.getItem();
            texts.add (item.isSeparator ? String ("-") : item.text);
        }

        return texts;
    }

    /** JUCE's own save dialog (the desktop offers no other here), once it is up. */
    FileBrowserComponent* waitForSaveDialog()
    {
        FileBrowserComponent* browser = nullptr;

        runMessageLoopUntil (2000, [&]
        {
            auto* dialog = dynamic_cast<FileChooserDialogBox*> (ModalComponentManager::getInstance()->getModalComponent (0));
            browser = dialog != nullptr ? findChild<FileBrowserComponent> (*dialog) : nullptr;
            return browser != nullptr;
        });

        return browser;
    }

    /** Types a name into the open save dialog and clicks its "Save" button. */
    void saveInDialog (FileBrowserComponent& browser, const String& name)
    {
        browser.setFileName (name);
        auto* dialog = ModalComponentManager::getInstance()->getModalComponent (0);
        ASSERT_NE (dialog, nullptr);
        auto* save = findButton (*dialog, "Save");
        ASSERT_NE (save, nullptr);
        save->triggerClick();
        runMessageLoopUntil (2000, [] { return ModalComponentManager::getInstance()->getNumModalComponents() == 0; });
        runMessageLoop (50);
    }

    template <typename Type>
    static Type* findChild (Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* found = dynamic_cast<Type*> (child))
                return found;

            if (auto* deeper = findChild<Type> (*child))
                return deeper;
        }

        return nullptr;
    }

    static Button* findButton (Component& parent, const String& text)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* button = dynamic_cast<Button*> (child); button != nullptr && button->getButtonText() == text)
                return button;

            if (auto* deeper = findButton (*child, text))
                return deeper;
        }

        return nullptr;
    }

    static bool nativeDialogs()   { return FileChooser::isPlatformDialogAvailable(); }

    File root, factory, user;
};
} // namespace

TEST_F (FactoryPresetsInWindow, MenuListsTheBankFirstAndTheArrowsCrossIntoTheUserFolder)
{
    writePitchPreset (user.getChildFile ("A/u1.qvpreset"), 4);
    writePitchPreset (user.getChildFile ("u0.qvpreset"), 5);   // straight in the preset folder
    processor->setPresetFolder (user);

    EXPECT_EQ (presetMenuTexts(), StringArray ({ "Factory presets", "Basics", "One", "Two", "Live", "Three", "-",
                                                 "My presets", "u0", "A", "u1" }));

    // The preset button opens it in the window.
    const int children = editor().getNumChildComponents();
    press (DaRAR_GuiMain::presetButton);
    EXPECT_TRUE (runMessageLoopUntil (500, [&] { return editor().getNumChildComponents() > children; }));
    PopupMenu::dismissAllActiveMenus();
    runMessageLoopUntil (500, [&] { return editor().getNumChildComponents() == children; });

    // The arrows follow the menu: the bank, then the user's presets, around.
    EXPECT_EQ (stepThrough (6), (std::vector<int> { 1, 2, 3, 5, 4, 1 }));
    press (DaRAR_GuiMain::presetLeftButton);
    EXPECT_EQ (firstPitch(), 4);
    EXPECT_EQ (processor->getPresetName(), "u1");

    // Without a preset folder of the user's, the bank alone.
    processor->setPresetFolder (File());
    EXPECT_EQ (presetMenuTexts(), StringArray ({ "Factory presets", "Basics", "One", "Two", "Live", "Three", "-",
                                                 "My presets", "(none yet: Menu > Save as...)" }));
    EXPECT_EQ (stepThrough (1), (std::vector<int> { 1 }));
}

TEST_F (FactoryPresetsInWindow, SaveOnAFactoryPresetSavesACopyInTheUserFolder)
{
    if (nativeDialogs())
        GTEST_SKIP() << "the desktop's own file dialog would open";

    processor->setPresetFolder (user);
    press (DaRAR_GuiMain::presetRightButton);
    const auto factoryFile = factory.getChildFile ("Basics/One.qvpreset");
    ASSERT_EQ (processor->getCurrentPresetPath(), factoryFile.getFullPathName());
    const auto factoryText = factoryFile.loadFileAsString();

    // An edit, then "Save": the chooser opens in the user's folder instead
    // of overwriting the factory file.
    processor->setParamValueAt (ParamIndex::stepParam (0, ParamIndex::pitch, 1), 9.0f / 11.0f);
    editor().performMenuCommand (QvRUNE_PluginMenuPresetHandler::cmdSave);
    auto* browser = waitForSaveDialog();
    ASSERT_NE (browser, nullptr);
    EXPECT_EQ (browser->getRoot(), user);
    EXPECT_TRUE (user.isDirectory());
    saveInDialog (*browser, "One");

    const auto copy = user.getChildFile ("One.qvpreset");
    ASSERT_TRUE (copy.existsAsFile());
    EXPECT_EQ (factoryFile.loadFileAsString(), factoryText);
    EXPECT_EQ (processor->getCurrentPresetPath(), copy.getFullPathName());

    // From now on "Save" writes the copy, without asking.
    processor->setParamValueAt (ParamIndex::stepParam (0, ParamIndex::pitch, 1), 10.0f / 11.0f);
    editor().performMenuCommand (QvRUNE_PluginMenuPresetHandler::cmdSave);
    runMessageLoop (50);
    EXPECT_EQ (ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_TRUE (copy.loadFileAsString().contains ("block1_pitch_step2=\"0.9090909"));
    EXPECT_EQ (factoryFile.loadFileAsString(), factoryText);

    // A file picked inside the bank by hand goes to the user's folder too, under a free name.
    EXPECT_TRUE (PresetFileActions (*processor).savePresetAs (factory.getChildFile ("Basics/One.qvpreset")));
    EXPECT_TRUE (user.getChildFile ("One (2).qvpreset").existsAsFile());
    EXPECT_EQ (factoryFile.loadFileAsString(), factoryText);
}

TEST_F (FactoryPresetsInWindow, FirstRunSaveAsWithTheDefaultsIsListedAndReachedByTheArrows)
{
    if (nativeDialogs())
        GTEST_SKIP() << "the desktop's own file dialog would open";

    // No settings file yet: the preset folder is the default one, not made yet.
    processor->setSettingsFolder (root.getChildFile ("settings"));
    processor->loadSettings();
    const File presetFolder (processor->getPresetFolder());
    ASSERT_EQ (presetFolder, RaderiVettingState::getDefaultPresetFolder());
    presetFolder.deleteRecursively();

    processor->setParamValueAt (ParamIndex::stepParam (0, ParamIndex::pitch, 0), 7.0f / 11.0f);
    press (DaRAR_GuiMain::menuButton);
    PopupMenu::dismissAllActiveMenus();
    editor().performMenuCommand (QvRUNE_PluginMenuPresetHandler::cmdSaveAs);

    // The chooser opens in the preset folder, made for it; the name is all the user types.
    auto* browser = waitForSaveDialog();
    ASSERT_NE (browser, nullptr);
    EXPECT_EQ (browser->getRoot(), presetFolder);
    EXPECT_TRUE (presetFolder.isDirectory());
    saveInDialog (*browser, "My Bassline");

    ASSERT_TRUE (presetFolder.getChildFile ("My Bassline.qvpreset").existsAsFile());
    EXPECT_EQ (gui().getPresetNameLabel().getText(), "My Bassline");

    // The arrows reach it from the factory bank.
    EXPECT_EQ (presetMenuTexts().indexOf ("My Bassline"), presetMenuTexts().indexOf ("My presets") + 1);
    EXPECT_EQ (stepThrough (2), (std::vector<int> { 1, 2 }));   // around into the bank
    press (DaRAR_GuiMain::presetLeftButton);
    press (DaRAR_GuiMain::presetLeftButton);
    EXPECT_EQ (processor->getPresetName(), "My Bassline");
    EXPECT_EQ (firstPitch(), 7);

    // The menu in the window offers it: its last item, picked with the keys.
    press (DaRAR_GuiMain::presetRightButton);
    ASSERT_EQ (firstPitch(), 1);
    const int children = editor().getNumChildComponents();
    press (DaRAR_GuiMain::presetButton);
    ASSERT_TRUE (runMessageLoopUntil (500, [&] { return editor().getNumChildComponents() > children; }));
    auto* menuWindow = editor().getChildComponent (editor().getNumChildComponents() - 1);
    menuWindow->keyPressed (KeyPress (KeyPress::upKey));
    menuWindow->keyPressed (KeyPress (KeyPress::returnKey));
    EXPECT_TRUE (runMessageLoopUntil (1000, [&] { return processor->getPresetName() == "My Bassline"; }));
    EXPECT_EQ (firstPitch(), 7);

    presetFolder.deleteRecursively();
}

#ifdef QVKRT_FACTORY_PRESET_SOURCE
// The editor on a few presets of the real bank, two by two at half size, for review.
TEST_F (FactoryPresetsInWindow, ContactSheetOfFactoryPresets)
{
    const File bank (QVKRT_FACTORY_PRESET_SOURCE);
    const char* shown[] = { "Basics/Eight Steps Rests And Accents", "Chains/Sixteen Positions",
                            "Scales and Roots/Major Scale In D", "Aux/Filter Controller 74" };

    editor().setSize (954, 702);
    const int w = editor().getWidth() / 2, h = editor().getHeight() / 2, caption = 22;
    Image sheet (Image::RGB, w * 2, (h + caption) * 2, true);
    Graphics g (sheet);
    g.fillAll (Colours::black);
    PresetFileActions files (*processor);

    for (int i = 0; i < 4; ++i)
    {
        const auto file = bank.getChildFile (String (shown[i]) + ".qvpreset");
        ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();
        files.loadPresetFile (file);
        gui().refreshBlockPanels();
        runMessageLoop (250);
        EXPECT_EQ (processor->getPresetName(), file.getFileNameWithoutExtension());

        const int x = (i % 2) * w, y = (i / 2) * (h + caption);
        g.setColour (Colours::white);
        g.setFont (15.0f);
        g.drawText (String (shown[i]).replace ("/", ": "), x + 6, y, w - 12, caption, Justification::centredLeft);
        g.drawImage (snapshot (editor()), x, y + caption, w, h, 0, 0, editor().getWidth(), editor().getHeight());
    }

    EXPECT_TRUE (writePng (sheet, File (String (QVKRT_EDITOR_SCREENSHOT_DIR) + "/factory-presets.png")));
}
#endif
