// "Export MIDI..." in a real window, and the "Random Seed" row of the
// "Setting" tab.

#include "EditorTestSupport.h"

#include "engine/ParamIndex.h"
#include "gui/MidiExportPanel.h"

using namespace juce;
using namespace edtest;

namespace
{
class MidiExportInWindow : public EditorFixture
{
protected:
    void SetUp() override
    {
        if (skipWithoutDisplay())
            GTEST_SKIP() << "no display";

        folder = File::getSpecialLocation (File::tempDirectory).getNonexistentChildFile ("qvkrt-export", "");
        folder.createDirectory();
        openEditor (true);
    }

    void TearDown() override
    {
        EditorFixture::TearDown();
        folder.deleteRecursively();
    }

    MidiExportPanel& openExport()
    {
        editor().performMenuCommand (QvRUNE_PluginMenuPresetHandler::cmdExportMidi);
        runMessageLoopUntil (2000, [this] { auto* p = editor().getMidiExportPanel(); return p != nullptr && p->isShowing(); });
        auto* panel = editor().getMidiExportPanel();
        EXPECT_NE (panel, nullptr);
        return *panel;
    }

    static int noteOns (const File& f)
    {
        MidiFile file;
        FileInputStream in (f);

        if (! in.openedOk() || ! file.readFrom (in) || file.getNumTracks() != 1)
            return -1;

        int n = 0;

        for (const auto* e : *file.getTrack (0))
            n += e->message.isNoteOn() ? 1 : 0;

        return n;
    }

    File folder;
};
} // namespace

TEST_F (MidiExportInWindow, SaveWritesTheChosenFileAndTheWindowShowsIt)
{
    auto& panel = openExport();
    ASSERT_TRUE (panel.isShowing());
    EXPECT_EQ (panel.getBars(), 4);
    EXPECT_EQ (panel.getTempoBox().getText(), "120 BPM");

    // A second "Export MIDI..." brings the same window to the front.
    editor().performMenuCommand (QvRUNE_PluginMenuPresetHandler::cmdExportMidi);
    EXPECT_EQ (editor().getMidiExportPanel(), &panel);

    const auto target = folder.getChildFile ("pattern");   // the extension is added
    panel.chooseFile = [target] (std::function<void (const File&)> done) { done (target); };
    panel.setBars (2);
    panel.getSaveButton().triggerClick();
    ASSERT_TRUE (runMessageLoopUntil (3000, [&] { return target.withFileExtension ("mid").existsAsFile(); }));

    EXPECT_EQ (noteOns (target.withFileExtension ("mid")), 2 * 4 * 4) << "two bars of the default pattern";
    EXPECT_TRUE (panel.getStatusText().contains ("Saved"));

    const auto shot = snapshot (panel);
    writePng (shot, File (QVKRT_EDITOR_SCREENSHOT_DIR).getChildFile ("midi-export.png"));
}

TEST_F (MidiExportInWindow, TheDragTileDragsAnExistingMidiFile)
{
    auto& panel = openExport();
    StringArray dragged;
    panel.startExternalDrag = [&dragged] (const StringArray& files) { dragged = files; return true; };

    // A drag on the tile, through the mouse.
    auto& tile = panel.getDragTile();
    const auto centre = tile.getLocalBounds().getCentre().toFloat();
    auto source = Desktop::getInstance().getMainMouseSource();
    const auto now = Time::getCurrentTime();
    const MouseEvent down (source, centre, ModifierKeys (ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                           &tile, &tile, now, centre, now, 1, false);
    const MouseEvent drag (source, centre + Point<float> (30.0f, 5.0f), ModifierKeys (ModifierKeys::leftButtonModifier),
                           1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &tile, &tile, now, centre, now, 1, false);
    tile.mouseDown (down);
    tile.mouseDrag (drag);

    ASSERT_EQ (dragged.size(), 1);
    const File file (dragged[0]);
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_TRUE (file.hasFileExtension ("mid"));
    EXPECT_EQ (noteOns (file), 4 * 4 * 4);
}

TEST_F (MidiExportInWindow, AFolderThatCannotBeWrittenIsReportedAndNothingIsWritten)
{
    auto& panel = openExport();
    const auto result = panel.saveTo (folder.getChildFile ("missing/clip.mid"));

    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (panel.getStatusText().contains ("does not exist"));
    EXPECT_FALSE (folder.getChildFile ("missing").exists());
}

//==============================================================================
TEST (RandomSeedRow, ParsesTypedSeedsAndShowsOffForZero)
{
    const struct { const char* text; int64 seed; } cases[] = {
        { "", 0 }, { "Off", 0 }, { "off", 0 }, { "0", 0 }, { "17", 17 }, { " 2147483647 ", 2147483647 },
        { "2147483648", -1 }, { "-3", -1 }, { "12a", -1 }, { "1.5", -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (RandomSeedRow::parse (c.text), c.seed) << c.text;

    EXPECT_EQ (RandomSeedRow::textFor (0), "Off");
    EXPECT_EQ (RandomSeedRow::textFor (42), "42");

    Random random (1);

    for (int i = 0; i < 1000; ++i)
    {
        const auto seed = RandomSeedRow::pickNewSeed (5, random);
        EXPECT_GE (seed, 1);
        EXPECT_LE (seed, 999999);
        EXPECT_NE (seed, 5);
    }
}

TEST_F (EditorFixture, RandomSeedRowSetsTheProcessorsSeedAndFollowsUndo)
{
    openEditor (false);
    auto& row = gui().getSettingsPanel()->getVariousSettingsPanel().getRandomSeedRow();
    EXPECT_EQ (row.getSeedBox().getText(), "Off");

    row.getSeedBox().setText ("1234", sendNotificationSync);
    EXPECT_EQ (processor->getRandomSeed(), 1234u);
    EXPECT_EQ (row.getSeedBox().getText(), "1234");

    row.getSeedBox().setText ("nonsense", sendNotificationSync);
    EXPECT_EQ (processor->getRandomSeed(), 1234u) << "a refused text changes nothing";
    EXPECT_EQ (row.getSeedBox().getText(), "1234");

    row.getDiceButton().triggerClick();
    runMessageLoopUntil (1000, [&] { return processor->getRandomSeed() != 1234u; });
    const auto rolled = processor->getRandomSeed();
    EXPECT_NE (rolled, 1234u);
    EXPECT_NE (rolled, 0u);
    EXPECT_EQ (row.getSeedBox().getText(), String (rolled));

    ASSERT_TRUE (processor->undo());
    runMessageLoop (120);
    EXPECT_EQ (processor->getRandomSeed(), 1234u);
    EXPECT_EQ (row.getSeedBox().getText(), "1234") << "the box follows an undo";
}
