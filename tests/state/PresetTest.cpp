// Presets on disk: the preset list built from the preset folder, stepping
// through it, and writing and loading ".qvpreset" files.

#include "StateTestSupport.h"
#include "state/FactoryPresetFolder.h"
#include "state/PresetFileActions.h"

using namespace StateTest;

namespace
{
    // The smallest preset the tests write: an XML declaration and a DARAR root element with a
    // presetName attribute.
    const juce::String minimalPreset ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DARAR presetName=\"x\"/>\n");

    // Cuts each path to "parent/name", so expectations do not depend on where the temporary folder
    // lives.
    juce::StringArray fileNames (const juce::StringArray& paths)
    {
        juce::StringArray names;
        for (const auto& path : paths)
            names.add (juce::File (path).getParentDirectory().getFileName() + "/" + juce::File (path).getFileName());
        return names;
    }

    // Flattens the menu with a recursive iterator, so submenu items follow their heading.
    // Separators become "-", items with an ID become "text=id", and items with ID 0, such as
    // submenu headings, keep only their text.
    juce::StringArray menuTexts (const juce::PopupMenu& menu)
    {
        juce::StringArray texts;

        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        {
            const auto& item = it.getItem();
            texts.add (item.isSeparator ? juce::String ("-")
                                        : item.text + (item.itemID != 0 ? "=" + juce::String (item.itemID) : juce::String()));
        }

        return texts;
    }
}

// Expects the folder's own presets first, then each subfolder's presets by name, recursing into
// deeper folders. IDs run from 1 in that order, and non-preset files are skipped.
TEST (Presets, ThePresetsOfTheFolderThenItsSubfoldersAreListedByName)
{
    TempFolder presets;
    presets.write ("top.qvpreset", minimalPreset);
    presets.write ("B/q1.qvpreset", minimalPreset);
    presets.write ("A/p2.qvpreset", minimalPreset);
    presets.write ("A/p1.qvpreset", minimalPreset);
    presets.write ("A/notes.txt", "not a preset");
    presets.write ("A/deeper/d1.qvpreset", minimalPreset);
    presets.file ("Empty").createDirectory();

    QvRUNE_PluginMenuPresetHandler handler;
    const auto menu = handler.buildPresetMenu (presets.get());

    // The top-level preset's parent is the temporary folder itself, hence its own name in the
    // expected path.
    EXPECT_EQ (fileNames (handler.getPresetPaths()),
               juce::StringArray (presets.get().getFileName() + "/top.qvpreset", "A/p1.qvpreset", "A/p2.qvpreset",
                                  "deeper/d1.qvpreset", "B/q1.qvpreset"));
    // An empty folder still appears as a heading in the menu but adds no preset paths.
    EXPECT_EQ (menuTexts (menu), juce::StringArray ({ "top=1", "A", "p1=2", "p2=3", "deeper", "d1=4", "B", "q1=5", "Empty" }));

    // A preset saved straight into the preset folder is listed and reached.
    TempFolder flat;
    flat.write ("alone.qvpreset", minimalPreset);
    EXPECT_EQ (menuTexts (handler.buildPresetMenu (flat.get())), juce::StringArray (juce::String ("alone=1")));
    // Stepping forward with no current preset reaches the only one, ID 1.
    EXPECT_EQ (handler.stepPreset (true, {}, flat.get().getFullPathName()), 1);

    // No folder, or an empty one: nothing.
    EXPECT_EQ (menuTexts (handler.buildPresetMenu ({})).size(), 0);
    // A folder without presets gives 0 from stepPreset.
    EXPECT_EQ (handler.stepPreset (true, {}, presets.file ("Empty").getFullPathName()), 0);
}

TEST (Presets, TheFactoryBankComesFirstUnderItsHeadingAndIsNotListedTwice)
{
    TempFolder bank, user;
    bank.write ("Basics/f1.qvpreset", minimalPreset);
    bank.write ("Live/f2.qvpreset", minimalPreset);
    user.write ("u1.qvpreset", minimalPreset);

    QvRUNE_PluginMenuPresetHandler handler;
    // The bank sits under its heading, then a separator and the user's heading; IDs continue
    // across both, so the user's preset is 3.
    EXPECT_EQ (menuTexts (handler.buildPresetMenu (user.get(), bank.get())),
               juce::StringArray ({ "Factory presets", "Basics", "f1=1", "Live", "f2=2", "-", "My presets", "u1=3" }));
    // Stepping backward from no current preset reaches the last ID across bank and user presets.
    EXPECT_EQ (handler.stepPreset (false, {}, user.get().getFullPathName(), bank.get()), 3);
    // With an empty user folder path, only the bank is listed and stepping still works on it.
    EXPECT_EQ (handler.stepPreset (true, {}, {}, bank.get()), 1);   // the bank alone

    // A user's folder holding the bank, or inside it, lists the bank once.
    TempFolder outer;
    outer.write ("mine.qvpreset", minimalPreset);
    outer.write ("bank/B/f.qvpreset", minimalPreset);
    // The user's folder contains the bank: its preset is listed once and first, ahead of the
    // user's own.
    handler.buildPresetMenu (outer.get(), outer.file ("bank"));
    EXPECT_EQ (fileNames (handler.getPresetPaths()), juce::StringArray ("B/f.qvpreset", outer.get().getFileName() + "/mine.qvpreset"));
    // A user folder inside the bank adds no second copy, so only one path is listed.
    handler.buildPresetMenu (outer.file ("bank/B"), outer.file ("bank"));
    EXPECT_EQ (handler.getPresetPaths().size(), 1);

    // No bank (not installed): the user's folder as before, without headings.
    EXPECT_EQ (menuTexts (handler.buildPresetMenu (user.get(), bank.file ("missing"))), juce::StringArray (juce::String ("u1=1")));
}

TEST (Presets, SteppingWrapsAroundAndFollowsTheCurrentPreset)
{
    TempFolder presets;
    const auto p1 = presets.write ("A/p1.qvpreset", minimalPreset).getFullPathName();
    const auto p2 = presets.write ("A/p2.qvpreset", minimalPreset).getFullPathName();
    const auto q1 = presets.write ("B/q1.qvpreset", minimalPreset).getFullPathName();
    const auto folder = presets.get().getFullPathName();

    // The handler remembers its position. An unknown or empty current path continues from that
    // position: after reaching 3, forward wraps to 1, and from 1, backward wraps to 3.
    const struct { bool forward; juce::String current; int expected; } steps[] = {
        { true,  {}, 1 },        // from the start: the first preset
        { true,  p2, 3 },        // p2 -> q1
        { true,  q1, 1 },        // q1 wraps to p1
        { false, p1, 3 },        // p1 back wraps to q1
        { true,  "/elsewhere/unknown.qvpreset", 1 },   // unknown path: continue from the last position
        { false, {}, 3 },
    };

    QvRUNE_PluginMenuPresetHandler handler;

    for (const auto& s : steps)
        EXPECT_EQ (handler.stepPreset (s.forward, s.current, folder), s.expected) << s.current;

    QvRUNE_PluginMenuPresetHandler fresh;
    // A fresh handler stepping backward starts from the last preset.
    EXPECT_EQ (fresh.stepPreset (false, {}, folder), 3);   // backward from the start: the last one
    EXPECT_EQ (fresh.stepPreset (true, {}, {}), 0);        // no preset folder
}

TEST (Presets, PresetFileForIdNamesOnlyExistingFiles)
{
    TempFolder presets;
    const auto p1 = presets.write ("A/p1.qvpreset", minimalPreset);
    const auto p2 = presets.write ("A/p2.qvpreset", minimalPreset);

    QvRUNE_PluginMenuPresetHandler handler;
    handler.buildPresetMenu (presets.get());
    // The list was built before the deletion, so ID 2 still has an entry whose file is gone.
    ASSERT_TRUE (p2.deleteFile());

    // Only an ID that is listed and whose file still exists yields a path; 0, -1 and the
    // out-of-range 3 yield an empty one.
    const struct { int id; juce::String path; } cases[] = {
        { 1, p1.getFullPathName() }, { 2, {} }, { 0, {} }, { 3, {} }, { -1, {} },
    };

    for (const auto& c : cases)
    {
        juce::String path;
        handler.getPresetFileForId (c.id, path);
        EXPECT_EQ (path, c.path) << c.id;
    }
}

TEST (Presets, SaveAsWritesTheStateAndMakesThePresetCurrent)
{
    TempFolder presets;
    DararAudioProcessor p;
    PresetFileActions actions (p);
    setReal (p, ParamIndex::root, 5.0f);

    // The name does not end in ".qvpreset", so the extension is appended and the missing "new
    // folder" is created.
    ASSERT_TRUE (actions.savePresetAs (presets.file ("new folder/mine.txt")));

    const auto file = presets.file ("new folder/mine.txt.qvpreset");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (p.getCurrentPresetPath(), file.getFullPathName());
    EXPECT_EQ (p.getLastSaveFolder(), presets.file ("new folder").getFullPathName());
    // The preset name is the chosen name without the appended extension.
    EXPECT_EQ (p.getPresetName(), "mine.txt");
    EXPECT_EQ (actions.getSaveAsStartFolder(), presets.file ("new folder"));

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    // The written file parses back to exactly the processor's state XML.
    EXPECT_EQ (xml->toString(), p.createStateXml()->toString());
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "mine.txt");

    // Already a preset name: nothing is appended.
    ASSERT_TRUE (actions.savePresetAs (presets.file ("other.qvpreset")));
    EXPECT_TRUE (presets.file ("other.qvpreset").existsAsFile());
    EXPECT_FALSE (presets.file ("other.qvpreset.qvpreset").exists());
}

TEST (Presets, SaveOverwritesTheCurrentPresetOnlyOnceItHasOne)
{
    TempFolder presets;
    DararAudioProcessor p;
    PresetFileActions actions (p);

    // There is no current preset yet, so nothing is written, and Save as starts in the preset
    // folder.
    EXPECT_FALSE (actions.saveCurrentPreset());   // the editor goes on with "Save as..."
    EXPECT_EQ (actions.getSaveAsStartFolder(), juce::File (p.getPresetFolder()));

    ASSERT_TRUE (actions.savePresetAs (presets.file ("A/keep.qvpreset")));
    setReal (p, ParamIndex::scale, 4.0f);
    // initializeAllParams resets the scale set just before, which the file must reflect.
    p.initializeAllParams();
    p.setPresetName ("renamed meanwhile");
    EXPECT_TRUE (actions.saveCurrentPreset());

    const auto xml = juce::parseXML (presets.file ("A/keep.qvpreset"));
    ASSERT_NE (xml, nullptr);
    // The saved name comes from the preset file, not from the name set on the processor meanwhile.
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "keep");
    EXPECT_EQ (xml->getStringAttribute ("krt_scale"), "0");

    // The new content replaced the old file; no temporary file is left.
    EXPECT_EQ (presets.file ("A").getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST (Presets, NothingIsEverSavedIntoTheFactoryBank)
{
    TempFolder bank, user;
    const auto factoryFile = bank.write ("Basics/f.qvpreset", minimalPreset);
    const auto factoryText = factoryFile.loadFileAsString();
    DararAudioProcessor p;
    p.setFactoryPresetFolder (bank.get());
    p.setPresetFolder (user.file ("not made yet"));
    PresetFileActions actions (p);

    // "Save" on a factory preset leaves it alone: the editor goes on with
    // "Save as...", which starts in the user's folder, made for it.
    p.setCurrentPresetPath (factoryFile.getFullPathName());
    p.setLastSaveFolder (bank.file ("Basics").getFullPathName());
    // A current preset inside the bank is never overwritten; saveCurrentPreset returns false.
    EXPECT_FALSE (actions.saveCurrentPreset());
    // Even though the last save folder is inside the bank, the start folder is the user's folder,
    // and asking for it creates that folder.
    EXPECT_EQ (actions.makeSaveAsStartFolder(), user.file ("not made yet"));
    EXPECT_TRUE (user.file ("not made yet").isDirectory());

    // A name picked inside the bank lands in the user's folder.
    ASSERT_TRUE (actions.savePresetAs (factoryFile));
    EXPECT_EQ (factoryFile.loadFileAsString(), factoryText);
    EXPECT_EQ (p.getCurrentPresetPath(), user.file ("not made yet/f.qvpreset").getFullPathName());

    // No preset folder set: the default one.
    p.setPresetFolder (juce::File());
    p.setLastSaveFolder ({});
    // With neither a preset folder nor a last save folder, Save as starts in the default preset
    // folder.
    EXPECT_EQ (actions.getSaveAsStartFolder(), RaderiVettingState::getDefaultPresetFolder());
}

TEST (Presets, TheFactoryBankIsFoundPerUserFirstThenUnderTheInstallPrefix)
{
    // The test run's own data folder stands for the user's.
    const auto perUser = FactoryPresetFolder::getUserLocation();
    // The per-user bank location lies under the data folder named by XDG_DATA_HOME, which the test
    // run provides.
    ASSERT_TRUE (perUser.isAChildOf (juce::File (std::getenv ("XDG_DATA_HOME"))));
    EXPECT_TRUE (perUser.getFullPathName().endsWith ("/qv-krt-free/presets"));
    EXPECT_TRUE (FactoryPresetFolder::getSystemLocation().getFullPathName().endsWith ("/share/qv-krt-free/presets"));

    const auto installed = FactoryPresetFolder::getSystemLocation().isDirectory();
    // Without a per-user bank, the processor uses the system location if that directory exists,
    // and an empty File otherwise.
    EXPECT_EQ (DararAudioProcessor().getFactoryPresetFolder(),
               installed ? FactoryPresetFolder::getSystemLocation() : juce::File());

    ASSERT_TRUE (perUser.getChildFile ("Basics").createDirectory());
    // Once the per-user bank holds a folder, the processor prefers it over the system location.
    EXPECT_EQ (DararAudioProcessor().getFactoryPresetFolder(), perUser);
    EXPECT_TRUE (FactoryPresetFolder::contains (perUser.getChildFile ("Basics/x.qvpreset"), {}));
    EXPECT_FALSE (FactoryPresetFolder::contains (perUser.getSiblingFile ("mine.qvpreset"), {}));
    // Removes the per-user bank so other tests see the earlier situation.
    perUser.deleteRecursively();
}

TEST (Presets, LoadingByIdAppliesTheFileAndRemembersItsPath)
{
    TempFolder presets;
    DararAudioProcessor source;
    setReal (source, ParamIndex::root, 7.0f);
    // The saved file stores the name "seven" along with a root of 7.
    PresetFileActions (source).savePresetAs (presets.file ("A/seven.qvpreset"));

    // Renamed on disk: the name inside the file wins.
    ASSERT_TRUE (presets.file ("A/seven.qvpreset").moveFileTo (presets.file ("A/renamed.qvpreset")));
    presets.write ("B/foreign.qvpreset", "<?xml version=\"1.0\"?>\n<OTHER krt_root=\"1\"/>\n");
    presets.write ("B/broken.qvpreset", "<DARAR krt_root=");

    DararAudioProcessor p;
    PresetFileActions actions (p);
    QvRUNE_PluginMenuPresetHandler handler;
    handler.buildPresetMenu (presets.get());
    // Paths are sorted by folder and then by name, which fixes IDs 1, 2 and 3 for the loads below.
    ASSERT_EQ (fileNames (handler.getPresetPaths()),
               juce::StringArray ({ "A/renamed.qvpreset", "B/broken.qvpreset", "B/foreign.qvpreset" }));

    actions.loadPresetById (handler, 1);
    EXPECT_EQ (getReal (p, ParamIndex::root), 7.0f);
    EXPECT_EQ (p.getPresetName(), "seven");
    EXPECT_EQ (p.getCurrentPresetPath(), presets.file ("A/renamed.qvpreset").getFullPathName());

    // Not a state, or not XML: nothing changes, but the preset is current.
    for (int id : { 2, 3 })
    {
        actions.loadPresetById (handler, id);
        EXPECT_EQ (getReal (p, ParamIndex::root), 7.0f) << id;
        // A file that is not this plug-in's state, or not XML at all, still becomes the current
        // preset.
        EXPECT_EQ (p.getCurrentPresetPath(), handler.getPresetPaths()[id - 1]) << id;
    }

    // A preset that vanished: nothing changes and no preset is current.
    ASSERT_TRUE (presets.file ("A/renamed.qvpreset").deleteFile());
    actions.loadPresetById (handler, 1);
    EXPECT_EQ (getReal (p, ParamIndex::root), 7.0f);
    // A file missing at load time clears the current preset path.
    EXPECT_TRUE (p.getCurrentPresetPath().isEmpty());
}

TEST (Presets, APresetCannotPullInOtherFilesThroughEntities)
{
    TempFolder presets;
    const auto secret = presets.write ("secret.txt", "SECRET");
    // The entity names another file by its full path; loading must not place that file's text into
    // the preset name or the state.
    presets.write ("A/evil.qvpreset",
                   "<?xml version=\"1.0\"?>\n<!DOCTYPE DARAR [<!ENTITY leak SYSTEM \"" + secret.getFullPathName() + "\">]>\n"
                   "<DARAR presetName=\"&leak;\" krt_root=\"0.5\"/>\n");

    DararAudioProcessor p;
    PresetFileActions actions (p);
    QvRUNE_PluginMenuPresetHandler handler;
    handler.buildPresetMenu (presets.get());
    actions.loadPresetById (handler, 1);

    EXPECT_FALSE (p.getPresetName().contains ("SECRET"));
    EXPECT_FALSE (p.createStateXml()->toString().contains ("SECRET"));
}

TEST (Presets, PluginMenuHasTheFixedItemsInOrder)
{
    QvRUNE_PluginMenuPresetHandler handler;
    // Fixed items with their IDs in order, with separators between groups.
    EXPECT_EQ (menuTexts (handler.buildPluginMenu()),
               juce::StringArray ({ "Save=100000001", "Save as...=100000002", "-", "Initialize All Param Values=100000003", "-",
                                    "Export MIDI...=100000015", "-",
                                    "Set Preset Folder Location=100000006", "Open Preset Folder=100000007", "-",
                                    "Reset Window Size=100000014", "-", "Go to Manual Page=100000009", "Bug Report=100000010",
                                    "-", "About=100000013" }));
}
