// The per-user settings file: first start, the load and save rules, the
// editor's setters, and files that are damaged or vanish while running.

#include "StateTestSupport.h"
#include "state/RaderiVettingState.h"

#include <functional>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
    // A settings state pointed at a fresh temporary folder, so tests never touch the user's real
    // settings file.
    struct Settings
    {
        TempFolder folder;
        RaderiVettingState state;

        // The settings file sits inside a subfolder that does not exist yet, so loading has to
        // create the folder too.
        Settings()   { state.setSettingsFolder (folder.get().getChildFile ("ZO-Revirid")); }

        juce::File file() const   { return state.getSettingsFile(); }

        void writeFile (const juce::String& attributes) const
        {
            file().getParentDirectory().createDirectory();
            // Every file written here has the XML header and a single root element carrying the
            // given attributes.
            ASSERT_TRUE (file().replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QVKRTFREE " + attributes + "/>\n"));
        }

        std::unique_ptr<juce::XmlElement> readFile() const   { return juce::parseXML (file()); }

        juce::StringArray filesInFolder() const
        {
            juce::StringArray names;
            for (const auto& f : file().getParentDirectory().findChildFiles (juce::File::findFiles, false, "*"))
                names.add (f.getFileName());
            // Sorted so that folder listings compare the same no matter what order the file system
            // returns.
            names.sort (false);
            return names;
        }
    };

    juce::StringArray attributeNames (const juce::XmlElement& xml)
    {
        juce::StringArray names;
        for (int i = 0; i < xml.getNumAttributes(); ++i)
            names.add (xml.getAttributeName (i));
        return names;
    }

    // The default attributes in the order the loader writes them to a new file.
    const juce::StringArray sixKeys { "presetLocation", "window_width", "window_height",
                                      "midisettings_transpassignednote", "basemidinote", "midioutch" };
}

TEST (SettingsFile, FirstStartCreatesTheFolderAndAFileWithTheDefaults)
{
    Settings s;
    s.state.loadSettings();

    ASSERT_TRUE (s.file().existsAsFile());
    EXPECT_TRUE (s.file().loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

    const auto xml = s.readFile();
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("QVKRTFREE"));
    EXPECT_EQ (attributeNames (*xml), sixKeys);

    const auto presetFolder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                                  .getChildFile ("ZO-Revirid/QV-KRT_free").getFullPathName();
    EXPECT_EQ (xml->getStringAttribute ("presetLocation"), presetFolder);
    EXPECT_EQ (xml->getStringAttribute ("window_width"), "954");
    EXPECT_EQ (xml->getStringAttribute ("window_height"), "702");
    EXPECT_EQ (xml->getStringAttribute ("midisettings_transpassignednote"), "0");
    EXPECT_EQ (xml->getStringAttribute ("basemidinote"), "48");
    EXPECT_EQ (xml->getStringAttribute ("midioutch"), "1");

    EXPECT_EQ (s.state.getPresetFolder(), presetFolder);
    // The preset folder is only named in the settings; loading does not create it.
    EXPECT_FALSE (juce::File (presetFolder).exists());   // named, not created
    EXPECT_EQ (s.state.getWindowWidth(), 954);
    EXPECT_EQ (s.state.getBaseNote(), 48);
    EXPECT_FALSE (s.state.isTranspositionEnabled());
}

TEST (SettingsFile, LoadRulesForWindowSizeCentreKeyAndNotes)
{
    struct Case
    {
        const char* attributes;
        int width, height, centreKey, baseNote, channel;
        const char* fileWidth; const char* fileHeight; const char* fileCentreKey;
    };

    // Each case gives the file's attributes, the values expected in memory, and the width, height
    // and centre key expected in the rewritten file (nullptr means not checked).
    const Case cases[] = {
        { R"(presetLocation="/p" window_width="1200" window_height="883" midisettings_transpassignednote="0" basemidinote="48" midioutch="1")",
          1200, 883, 0, 48, 1, "1200", "883", "0" },
        // Only the width is compared: an equal width keeps the current height.
        { R"(presetLocation="/p" window_width="954" window_height="800" midisettings_transpassignednote="0" basemidinote="48" midioutch="1")",
          954, 702, 0, 48, 1, "954", "800", "0" },
        { R"(presetLocation="/p" window_width="0" window_height="600" midisettings_transpassignednote="60" basemidinote="36" midioutch="5")",
          954, 702, 60, 36, 5, "954", "702", "60" },
        { R"(presetLocation="/p" window_height="600")",
          954, 702, 0, 48, 1, "954", "702", nullptr },
        { R"(presetLocation="/p" window_width="1000" window_height="-5" midisettings_transpassignednote="200")",
          954, 702, 0, 48, 1, "954", "702", "0" },
        { R"(presetLocation="/p" window_width="1000" window_height="740" midisettings_transpassignednote="-1")",
          1000, 740, 0, 48, 1, "1000", "740", "0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        Settings s;
        s.writeFile (c.attributes);
        s.state.loadSettings();

        EXPECT_EQ (s.state.getWindowWidth(), c.width);
        EXPECT_EQ (s.state.getWindowHeight(), c.height);
        EXPECT_EQ (s.state.getTranspositionCentreKey(), c.centreKey);
        EXPECT_EQ (s.state.isTranspositionEnabled(), c.centreKey != 0);
        EXPECT_EQ (s.state.getBaseNote(), c.baseNote);
        EXPECT_EQ (s.state.getOutputChannelChoice(), c.channel);
        EXPECT_EQ (s.state.getPresetFolder(), "/p");

        const auto xml = s.readFile();
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getStringAttribute ("window_width"), c.fileWidth);
        EXPECT_EQ (xml->getStringAttribute ("window_height"), c.fileHeight);

        if (c.fileCentreKey != nullptr)
        {
            EXPECT_EQ (xml->getStringAttribute ("midisettings_transpassignednote"), c.fileCentreKey);
        }
    }
}

TEST (SettingsFile, SaveKeepsOtherAttributesAndTheirPlaces)
{
    Settings s;
    s.writeFile (R"(midioutch="3" other="keep me" window_width="954" presetLocation="/presets")");
    s.state.loadSettings();
    // Item id 3 gives base note 36 (id 5 gives 60 in the next test).
    s.state.setBaseNoteFromItemId (3);

    const auto xml = s.readFile();
    ASSERT_NE (xml, nullptr);
    // Existing attributes keep their places, unknown ones included, and the missing default keys
    // are appended after them in default order.
    EXPECT_EQ (attributeNames (*xml), juce::StringArray ({ "midioutch", "other", "window_width", "presetLocation",
                                                           "window_height", "midisettings_transpassignednote", "basemidinote" }));
    EXPECT_EQ (xml->getStringAttribute ("other"), "keep me");
    EXPECT_EQ (xml->getStringAttribute ("midioutch"), "3");
    EXPECT_EQ (xml->getStringAttribute ("basemidinote"), "36");
    EXPECT_EQ (xml->getStringAttribute ("presetLocation"), "/presets");
}

TEST (SettingsFile, EditorSettersChangeMemoryAndFile)
{
    struct Case
    {
        const char* name;
        std::function<void (RaderiVettingState&)> apply;
        const char* key; const char* fileValue;
        std::function<bool (const RaderiVettingState&)> check;
    };

    // Each setter must change the value in memory and in the file at once, while the file keeps
    // exactly the six keys.
    const Case cases[] = {
        { "base note", [] (auto& st) { st.setBaseNoteFromItemId (5); }, "basemidinote", "60",
          [] (auto& st) { return st.getBaseNote() == 60; } },
        { "output channel", [] (auto& st) { st.setOutputChannelChoice (7); }, "midioutch", "7",
          [] (auto& st) { return st.getOutputChannelChoice() == 7; } },
        { "centre key on", [] (auto& st) { st.setCentreKeyFromItemId (6); }, "midisettings_transpassignednote", "60",
          [] (auto& st) { return st.getTranspositionCentreKey() == 60 && st.isTranspositionEnabled(); } },
        { "centre key off", [] (auto& st) { st.setCentreKeyFromItemId (6); st.setCentreKeyFromItemId (1); },
          "midisettings_transpassignednote", "0",
          [] (auto& st) { return st.getTranspositionCentreKey() == 0 && ! st.isTranspositionEnabled(); } },
        { "window size", [] (auto& st) { st.setWindowSize (1100, 809); }, "window_height", "809",
          [] (auto& st) { return st.getWindowWidth() == 1100 && st.getWindowHeight() == 809; } },
        { "preset folder", [] (auto& st) { st.setPresetFolder (juce::File ("/somewhere/presets")); },
          "presetLocation", "/somewhere/presets",
          [] (auto& st) { return st.getPresetFolder() == "/somewhere/presets"; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Settings s;
        s.state.loadSettings();
        c.apply (s.state);

        EXPECT_TRUE (c.check (s.state));
        const auto xml = s.readFile();
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getStringAttribute (c.key), c.fileValue);
        EXPECT_EQ (attributeNames (*xml), sixKeys);
        // Saving leaves only the settings file in the folder, with no temporary files.
        EXPECT_EQ (s.filesInFolder(), juce::StringArray ("QV-KRT_free.settings"));   // no temporary files left
    }
}

TEST (SettingsFile, AFileDeletedWhileRunningIsWrittenAgainWithDefaultFolderAndWindow)
{
    Settings s;
    s.writeFile (R"(presetLocation="/mine" window_width="1200" window_height="883" basemidinote="36")");
    s.state.loadSettings();
    // The file disappears after the load while the state stays in memory.
    ASSERT_TRUE (s.file().deleteFile());

    // Item 5 gives centre key 48.
    s.state.setCentreKeyFromItemId (5);

    const auto xml = s.readFile();
    ASSERT_NE (xml, nullptr);
    // The rewritten file takes the default preset folder and window size, but the in-memory base
    // note 36 and the new centre key.
    EXPECT_EQ (attributeNames (*xml), sixKeys);
    EXPECT_EQ (xml->getStringAttribute ("presetLocation"), RaderiVettingState::getDefaultPresetFolder().getFullPathName());
    EXPECT_EQ (xml->getStringAttribute ("window_width"), "954");
    EXPECT_EQ (xml->getStringAttribute ("window_height"), "702");
    EXPECT_EQ (xml->getStringAttribute ("midisettings_transpassignednote"), "48");
    EXPECT_EQ (xml->getStringAttribute ("basemidinote"), "36");
    EXPECT_EQ (s.state.getPresetFolder(), RaderiVettingState::getDefaultPresetFolder().getFullPathName());
    // Only the file gets the default window; the width in memory stays 1200.
    EXPECT_EQ (s.state.getWindowWidth(), 1200);
}

TEST (SettingsFile, AnUnreadableFileIsKeptAsBackupAndReplacedByDefaults)
{
    // Plain text, an unclosed tag, an unclosed element, an empty file, and mismatched nesting.
    const char* contents[] = { "this is not xml", "<QVKRTFREE window_width=\"1200\"", "<QVKRTFREE window_width=\"1200\">", "", "<QVKRTFREE><open></QVKRTFREE>" };

    for (const auto* text : contents)
    {
        SCOPED_TRACE (text);
        Settings s;
        s.file().getParentDirectory().createDirectory();
        ASSERT_TRUE (s.file().replaceWithText (text));

        s.state.loadSettings();

        const juce::File backup (s.file().getFullPathName() + ".bak");
        ASSERT_TRUE (backup.existsAsFile());
        // The backup holds the damaged file's exact contents before defaults replace it.
        EXPECT_EQ (backup.loadFileAsString(), juce::String (text));

        const auto xml = s.readFile();
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (attributeNames (*xml), sixKeys);
        EXPECT_EQ (s.state.getWindowWidth(), 954);
        EXPECT_EQ (s.state.getPresetFolder(), RaderiVettingState::getDefaultPresetFolder().getFullPathName());
    }
}

TEST (SettingsFile, ProcessorTakesBaseNoteAndCentreKeyFromTheUsersFile)
{
    // The processor reads the file of the (test) user's application data.
    const auto file = RaderiVettingState::getDefaultSettingsFolder().getChildFile ("QV-KRT_free.settings");
    ASSERT_TRUE (file.getFullPathName().startsWith (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName()));

    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithText (R"(<QVKRTFREE window_width="954" window_height="702" midisettings_transpassignednote="60" basemidinote="36" midioutch="1"/>)"));

    {
        DararAudioProcessor p;
        EXPECT_EQ (p.getBaseNote(), 36);
        EXPECT_EQ (p.getTranspositionCentreKey(), 60);
        EXPECT_TRUE (p.isTranspositionEnabled());

        // Timer 3 hands the base note to the blocks.
        StateTest::runMessageLoop (400);
        // The first and eighth blocks both got the base note once the message loop had run.
        EXPECT_EQ (p.getEngine().getBlock (0).getBaseNote(), 36);
        EXPECT_EQ (p.getEngine().getBlock (7).getBaseNote(), 36);
    }

    file.deleteFile();
}

TEST (SettingsFile, LoadingAlwaysLeavesAFileItCanRead)
{
    // Found by the state fuzzer: a file nested deeper than the depth limit
    // behind comments passed the depth scan, was read, and the load wrote
    // it back with the comments dropped and its real depth visible, so the
    // file left behind could not be read by the next start. Each file here
    // is read and rewritten (no window size) or replaced by defaults.
    const auto nestedBehindComments = [] (int depth)
    {
        // Each level opens <a> and then a comment holding "</a>", so a scan that ignores comments
        // sees the levels close early.
        juce::String text ("<QVKRTFREE>");
        for (int i = 1; i < depth; ++i)
            text << "<a><!--</a>-->";
        for (int i = 1; i < depth; ++i)
            text << "</a>";
        return text + "</QVKRTFREE>";
    };

    // A wrong root, nesting at the depth limit, one level past it, far past it, and a CDATA
    // section and attribute value that contain text that looks like closing tags.
    const juce::String contents[] = {
        "<Y/>",
        nestedBehindComments (StateXml::maxNestingDepth),
        nestedBehindComments (StateXml::maxNestingDepth + 1),
        nestedBehindComments (1000),
        "<QVKRTFREE><![CDATA[</QVKRTFREE>]]><a b=\"></a>\"/></QVKRTFREE>",
    };

    for (const auto& text : contents)
    {
        SCOPED_TRACE (text.substring (0, 40) + "... (" + juce::String (text.length()) + " characters)");
        Settings s;
        s.file().getParentDirectory().createDirectory();
        ASSERT_TRUE (s.file().replaceWithText (text));

        s.state.loadSettings();

        // Whatever the input, the file left after loading can be parsed again.
        EXPECT_NE (StateXml::parseFile (s.file()), nullptr);
        EXPECT_EQ (s.state.getWindowWidth(), 954);

        // And the next start reads it as it is: no backup of an unreadable file.
        const juce::File backup (s.file().getFullPathName() + ".bak");
        // The backup from this first load is removed, so any backup seen afterwards can only come
        // from the second load.
        backup.deleteFile();
        const auto written = s.file().loadFileAsString();
        RaderiVettingState next;
        next.setSettingsFolder (s.file().getParentDirectory());
        next.loadSettings();
        EXPECT_FALSE (backup.existsAsFile());
        // The second start reads the file without treating it as damaged and without changing it.
        EXPECT_EQ (s.file().loadFileAsString(), written);
    }
}

TEST (SettingsFile, LoadingLeavesAFileItCanReadWhateverEarlierRunsLeftInTheFolder)
{
    // What an earlier run, an interrupted write or the user may have left
    // beside the file: a backup (a file, or a folder the backup cannot
    // replace), the library's temporary files of a write that never
    // finished, and a file without write permission.
    const std::function<void (const juce::File&)> leftovers[] = {
        [] (const juce::File&) {},
        [] (const juce::File& f) { juce::File (f.getFullPathName() + ".bak").replaceWithText ("<older/>"); },
        [] (const juce::File& f) { juce::File (f.getFullPathName() + ".bak").getChildFile ("inside").create(); },
        [] (const juce::File& f)
        {
            f.getSiblingFile ("QV-KRT_free_temp1c2d3e4f.settings").replaceWithText ("<QVKRTFREE window_wid");
            f.getSiblingFile (".QV-KRT_free_temp5a6b7c8d.settings").replaceWithText ("<Y/>");
        },
        [] (const juce::File& f) { f.setReadOnly (true); },
    };

    // Each leftover is combined with each of four settings file contents: wrong root, mismatched
    // tags, plain text and empty.
    const juce::String contents[] = { "<Y/>", "<DARAR6></DARAR>", "this is not xml", "" };

    for (size_t n = 0; n < std::size (leftovers); ++n)
    {
        for (const auto& text : contents)
        {
            SCOPED_TRACE ("leftover " + juce::String ((int) n) + ", file [" + text + "]");
            Settings s;
            s.file().getParentDirectory().createDirectory();
            ASSERT_TRUE (s.file().replaceWithText (text));
            leftovers[n] (s.file());

            s.state.loadSettings();

            // Whatever was left beside it, a parseable file remains after loading.
            EXPECT_NE (StateXml::parseFile (s.file()), nullptr);
        }
    }
}

TEST (SettingsFile, WithoutAFreeFileDescriptorALoadChangesNoFileAndTheNextLoadReadsIt)
{
    // A host that has used up its file descriptors can neither read nor
    // write the file. The load then keeps the defaults in memory and leaves
    // the folder as it was, so the next load, with descriptors free again,
    // reads the user's settings. (A check that reads the file back under
    // the same shortage cannot read it either, whatever the loader did.)
    Settings s;
    // The user's values, not the defaults, so the next load can show they were read.
    s.writeFile ("window_width=\"1200\" window_height=\"883\" basemidinote=\"60\"");
    const auto before = s.file().loadFileAsString();

    rlimit limit {};
    ASSERT_EQ (getrlimit (RLIMIT_NOFILE, &limit), 0);

    {
        // The lowest free descriptor becomes the limit: no file can be opened.
        const int lowestFree = dup (0);
        ASSERT_GE (lowestFree, 0);
        close (lowestFree);

        rlimit exhausted = limit;
        // Lowering the soft limit to that number means no new descriptor can be opened while the
        // limit holds.
        exhausted.rlim_cur = (rlim_t) lowestFree;
        ASSERT_EQ (setrlimit (RLIMIT_NOFILE, &exhausted), 0);

        s.state.loadSettings();
        // Checked before the limit is restored, to confirm that opening a file was really
        // impossible during the load.
        const bool anyOpens = juce::FileInputStream (s.file()).openedOk();

        // The limit is restored before the assertion, because a failing ASSERT returns from the
        // test and would otherwise leave the process unable to open files.
        ASSERT_EQ (setrlimit (RLIMIT_NOFILE, &limit), 0);
        ASSERT_FALSE (anyOpens);
    }

    // The file and the folder listing are just as they were: nothing was rewritten, backed up or
    // left behind.
    EXPECT_EQ (s.file().loadFileAsString(), before);
    EXPECT_EQ (s.filesInFolder(), juce::StringArray ({ "QV-KRT_free.settings" }));

    RaderiVettingState next;
    next.setSettingsFolder (s.file().getParentDirectory());
    next.loadSettings();
    EXPECT_EQ (next.getWindowWidth(), 1200);
    EXPECT_EQ (next.getBaseNote(), 60);
}

// The settings folder follows $XDG_CONFIG_HOME, and ~/.config without it.
TEST (SettingsFile, DefaultFolderFollowsXdgConfigHome)
{
    TempFolder folder;
    // The current value is saved so it can be put back at the end.
    const auto before = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});

    setenv ("XDG_CONFIG_HOME", folder.file ("elsewhere").getFullPathName().toRawUTF8(), 1);
    EXPECT_EQ (RaderiVettingState::getDefaultSettingsFolder(), folder.file ("elsewhere/ZO-Revirid"));

    unsetenv ("XDG_CONFIG_HOME");
    EXPECT_EQ (RaderiVettingState::getDefaultSettingsFolder(),
               juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config/ZO-Revirid"));

    // A relative path is ignored, and the folder falls back to ~/.config.
    setenv ("XDG_CONFIG_HOME", "relative/config", 1);   // not absolute: ignored
    EXPECT_EQ (RaderiVettingState::getDefaultSettingsFolder(),
               juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config/ZO-Revirid"));

    setenv ("XDG_CONFIG_HOME", before.toRawUTF8(), 1);
}
