// "Export MIDI..." in a real window, and the "Random Seed" row of the
// "Setting" tab.

#include "EditorTestSupport.h"
#include "RealInput.h"

#include "engine/ParamIndex.h"
#include "gui/MidiExportPanel.h"
#include "plugin/MidiClipExport.h"

using namespace juce;
using namespace edtest;

namespace
{
// Fixture for the export window tests: each test gets the editor open in a real window and an
// empty temporary folder of its own, which is deleted after the base fixture's teardown.
// openExport and noteOns are shared by the tests below.
class MidiExportInWindow : public EditorFixture
{
protected:
    // Skipping comes first, so no folder is made and no editor opened when there is no display.
    void SetUp() override
    {
        if (skipWithoutDisplay())
            GTEST_SKIP() << "no display";

        // getNonexistentChildFile picks a name not yet on disk, so a folder left by an earlier run
        // is never reused and its files can't satisfy a test's checks.
        folder = File::getSpecialLocation (File::tempDirectory).getNonexistentChildFile ("qvkrt-export", "");
        folder.createDirectory();
        openEditor (true);

        // The default size whatever an earlier test left in the settings
        // file: real clicks need the window on the screen.
        editor().setSize (954, 702);
        // Lets the resize and the window's first paint go through the message loop before a test
        // clicks or snapshots.
        runMessageLoop (50);
    }

    // The folder is removed only after the base teardown has run, so everything a test saved there
    // goes with it.
    void TearDown() override
    {
        EditorFixture::TearDown();
        folder.deleteRecursively();
    }

    // Opens the window through the same menu command a user picks, then polls for up to 2000 ms
    // until the panel exists and is showing. The poll returns even on timeout, so the check below
    // is what records a window that never came.
    MidiExportPanel& openExport()
    {
        editor().performMenuCommand (QvRUNE_PluginMenuPresetHandler::cmdExportMidi);
        runMessageLoopUntil (2000, [this] { auto* p = editor().getMidiExportPanel(); return p != nullptr && p->isShowing(); });
        auto* panel = editor().getMidiExportPanel();
        EXPECT_NE (panel, nullptr);
        return *panel;
    }

    // Returns the number of note-on events in a saved clip, or -1 when the file can't be opened,
    // isn't read as a MIDI file, or has other than one track, so a broken export can never match
    // an expected count.
    static int noteOns (const File& f)
    {
        MidiFile file;
        FileInputStream in (f);

        if (! in.openedOk() || ! file.readFrom (in) || file.getNumTracks() != 1)
            return -1;

        int n = 0;

        // isNoteOn is called with its default argument, so a note-on of velocity 0 is not counted.
        for (const auto* e : *file.getTrack (0))
            n += e->message.isNoteOn() ? 1 : 0;

        return n;
    }

    // The per-test temporary folder; saves and the chooser's start folder point here.
    File folder;
};
} // namespace

// A fresh window shows 4 bars and "120 BPM"; a save then writes a 2-bar clip to a chosen path and
// reports it in the status line.
TEST_F (MidiExportInWindow, SaveWritesTheChosenFileAndTheWindowShowsIt)
{
    auto& panel = openExport();
    ASSERT_TRUE (panel.isShowing());
    EXPECT_EQ (panel.getBars(), 4);
    EXPECT_EQ (panel.getTempoBox().getText(), "120 BPM");

    // A second "Export MIDI..." brings the same window to the front.
    editor().performMenuCommand (QvRUNE_PluginMenuPresetHandler::cmdExportMidi);
    // The panel pointer is unchanged, so a second command doesn't open a second window.
    EXPECT_EQ (editor().getMidiExportPanel(), &panel);

    const auto target = folder.getChildFile ("pattern");   // the extension is added
    // The chooser is replaced by a callback that hands back the target at once, so no dialog opens
    // and the save goes on without user input.
    panel.chooseFile = [target] (std::function<void (const File&)> done) { done (target); };
    panel.setBars (2);
    panel.getSaveButton().triggerClick();
    // Polls for up to 3 s because the save completes through the message loop; ".mid" is appended
    // to the extensionless target.
    ASSERT_TRUE (runMessageLoopUntil (3000, [&] { return target.withFileExtension ("mid").existsAsFile(); }));

    // Scaling the 64 note-ons of the default 4-bar clip (checked further down) to 2 bars gives 2 *
    // 4 * 4 = 32.
    EXPECT_EQ (noteOns (target.withFileExtension ("mid")), 2 * 4 * 4) << "two bars of the default pattern";
    EXPECT_TRUE (panel.getStatusText().contains ("Saved"));

    // The snapshot is written as a PNG to the screenshot folder to be looked at; the write's
    // result isn't checked here.
    const auto shot = snapshot (panel);
    writePng (shot, File (QVKRT_EDITOR_SCREENSHOT_DIR).getChildFile ("midi-export.png"));
}

// Dragging the drag tile hands exactly one existing 4-bar ".mid" file to the external drag and
// shows its name beside the pointer.
TEST_F (MidiExportInWindow, TheDragTileDragsAnExistingMidiFile)
{
    auto& panel = openExport();
    StringArray dragged;
    // The external drag is replaced by a lambda that records the file list and reports success, so
    // no drag starts in the window system.
    panel.startExternalDrag = [&dragged] (const StringArray& files) { dragged = files; return true; };

    // A drag on the tile, through the mouse.
    auto& tile = panel.getDragTile();
    // The centre in tile coordinates; both events name the tile as source and originator and carry
    // this point as the press position, so the drag reads as a 30, 5 move from the press.
    const auto centre = tile.getLocalBounds().getCentre().toFloat();
    auto source = Desktop::getInstance().getMainMouseSource();
    const auto now = Time::getCurrentTime();
    const MouseEvent down (source, centre, ModifierKeys (ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                           &tile, &tile, now, centre, now, 1, false);
    const MouseEvent drag (source, centre + Point<float> (30.0f, 5.0f), ModifierKeys (ModifierKeys::leftButtonModifier),
                           1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &tile, &tile, now, centre, now, 1, false);
    // The handlers are called directly rather than through the desktop's mouse dispatch; no
    // mouseUp is sent, so the drag is still under way for the checks below.
    tile.mouseDown (down);
    tile.mouseDrag (drag);

    ASSERT_EQ (dragged.size(), 1);
    const File file (dragged[0]);
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_TRUE (file.hasFileExtension ("mid"));
    // The default 4 bars give 4 * 4 * 4 = 64 note-ons.
    EXPECT_EQ (noteOns (file), 4 * 4 * 4);

    // While the drag lasts, the file's name follows the pointer in a window
    // of its own beside the pointer's tip (whatever is under the tip stays
    // the drop target); it goes when no button is held any more.
    auto* image = panel.getDragImage();
    ASSERT_NE (image, nullptr);
    EXPECT_TRUE (image->isOnDesktop());
    // The image must not cover the pointer's position yet its top-left must lie within 40 pixels
    // of it.
    EXPECT_FALSE (image->getScreenBounds().contains (Desktop::getMousePosition()));
    EXPECT_LT (image->getScreenBounds().getTopLeft().getDistanceFrom (Desktop::getMousePosition()), 40);
    const auto shot = snapshot (*image);
    writePng (shot, File (QVKRT_EDITOR_SCREENSHOT_DIR).getChildFile ("midi-export-drag-image.png"));
    // Counts light pixels (brightness over 0.7) across the image, leaving out a square at its left
    // as wide as the image is high; more than 20 is taken as written text.
    int light = 0;
    for (int y = 0; y < shot.getHeight(); ++y)
        for (int x = image->getHeight(); x < shot.getWidth(); ++x)
            light += shot.getPixelAt (x, y).getBrightness() > 0.7f ? 1 : 0;
    EXPECT_GT (light, 20) << "the file name is written in it";

    // The wait passes only once the panel has let go of the drag image.
    ASSERT_TRUE (runMessageLoopUntil (1000, [&] { return panel.getDragImage() == nullptr; }));
}

// Saving into a subfolder that doesn't exist fails, says so in the status line, and the subfolder
// isn't created.
TEST_F (MidiExportInWindow, AFolderThatCannotBeWrittenIsReportedAndNothingIsWritten)
{
    auto& panel = openExport();
    const auto result = panel.saveTo (folder.getChildFile ("missing/clip.mid"));

    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (panel.getStatusText().contains ("does not exist"));
    // Checking the parent folder shows saveTo makes no missing directories on the way.
    EXPECT_FALSE (folder.getChildFile ("missing").exists());
}

// Typed with the real keyboard into the tempo box: a text that is no tempo
// the engine plays well stays in the open box with a hint, and changes
// nothing; Escape puts the tempo back; a good tempo is taken.
TEST_F (MidiExportInWindow, ATypedTempoOutOfRangeOrNotANumberIsRefusedWithAHint)
{
    // The typed input goes through xdotool, so without it the test can't run.
    if (! haveXdotool())
        GTEST_SKIP() << "needs xdotool";

    auto& panel = openExport();
    auto& box = panel.getTempoBox();
    ASSERT_TRUE (clickOn (box));
    // The click opens the box's text editor; the test waits up to 2 s for it.
    ASSERT_TRUE (runMessageLoopUntil (2000, [&] { return box.isBeingEdited(); }));

    // The open box selects its text: light selection, dark text, a light
    // outline, all readable on the editor's dark grey.
    {
        // 100 ms lets the open box repaint before the snapshot.
        runMessageLoop (100);
        const auto shot = snapshot (panel);
        writePng (shot, File (QVKRT_EDITOR_SCREENSHOT_DIR).getChildFile ("midi-export-editing-tempo.png"));
        // Scans the box's inside, two pixels in from each edge: pixels of exactly 0xffcccccc count
        // as selection, those with brightness under 0.2 as text.
        int selection = 0, darkText = 0;
        for (int y = box.getY() + 2; y < box.getBottom() - 2; ++y)
            for (int x = box.getX() + 2; x < box.getRight() - 2; ++x)
            {
                const auto c = shot.getPixelAt (x, y).getARGB();
                selection += c == 0xffccccccu ? 1 : 0;
                darkText += shot.getPixelAt (x, y).getBrightness() < 0.2f ? 1 : 0;
            }
        EXPECT_GT (selection, 50);
        EXPECT_GT (darkText, 10);
        // A pixel on the box's top edge, three in from its left, must be light: the focus outline.
        EXPECT_GT (shot.getPixelAt (box.getX() + 3, box.getY()).getBrightness(), 0.6f) << "the focus outline";
    }

    // Each refused text with a piece of its expected hint: texts that aren't numbers ("abc",
    // "1.2.3") get the number hint, numbers outside the range, with or without " BPM", get the
    // range hint.
    const struct { const char* typed; const char* hint; } refused[] = {
        { "abc", "a number of BPM" }, { "0", "20 to 400 BPM" }, { "999", "20 to 400 BPM" },
        { "19.9", "20 to 400 BPM" }, { "400.5 BPM", "20 to 400 BPM" }, { "1.2.3", "a number of BPM" },
    };

    for (const auto& c : refused)
    {
        SCOPED_TRACE (c.typed);
        // ctrl+a selects the box's whole text, so the typed text replaces it rather than adding to
        // it.
        ASSERT_TRUE (pressKeys ("ctrl+a"));
        ASSERT_TRUE (typeText (c.typed));

        // The hint shows while the text is typed, before Return.
        EXPECT_TRUE (panel.getStatusText().contains (c.hint)) << panel.getStatusText();
        ASSERT_TRUE (pressKeys ("Return"));

        // After Return the box stays open with the refused text exactly as typed, the box's hint
        // matches the status line, and the tempo is still 120.
        ASSERT_TRUE (box.isBeingEdited()) << "Return keeps a refused text open for mending";
        EXPECT_EQ (box.getCurrentTextEditor()->getText(), String (c.typed));
        EXPECT_TRUE (panel.getStatusText().contains (c.hint)) << panel.getStatusText();
        EXPECT_EQ (box.getHint(), panel.getStatusText());
        EXPECT_EQ (panel.getTempo(), 120.0);

        // The box is outlined in the hint colour.
        const auto shot = snapshot (panel);
        // The pixel at the middle of the box's top edge must be exactly the hint colour.
        EXPECT_EQ (shot.getPixelAt (box.getBounds().getCentreX(), box.getY()).getARGB(), 0xffff7378u);
    }

    writePng (snapshot (panel), File (QVKRT_EDITOR_SCREENSHOT_DIR).getChildFile ("midi-export-refused-tempo.png"));

    // Escape drops the edit: the box shows "120 BPM" again, its hint is cleared and the status
    // goes back to its usual text.
    ASSERT_TRUE (pressKeys ("Escape"));
    ASSERT_TRUE (runMessageLoopUntil (1000, [&] { return ! box.isBeingEdited(); }));
    EXPECT_EQ (box.getText(), "120 BPM");
    EXPECT_EQ (box.getHint(), String());
    EXPECT_TRUE (panel.getStatusText().startsWith ("Drag the tile")) << "the status comes back";
    EXPECT_NE (editor().getMidiExportPanel(), nullptr) << "Escape in the box does not close the window";

    ASSERT_TRUE (clickOn (box));
    ASSERT_TRUE (runMessageLoopUntil (2000, [&] { return box.isBeingEdited(); }));
    ASSERT_TRUE (pressKeys ("ctrl+a"));
    // 97.5 lies in the 20 to 400 range, so Return takes it and closes the box; it shows as "97.50
    // BPM", with two decimals.
    ASSERT_TRUE (typeText ("97.5"));
    ASSERT_TRUE (pressKeys ("Return"));
    ASSERT_TRUE (runMessageLoopUntil (1000, [&] { return ! box.isBeingEdited(); }));
    EXPECT_EQ (panel.getTempo(), 97.5);
    EXPECT_EQ (box.getText(), "97.50 BPM");
    EXPECT_EQ (box.getHint(), String());

    // A refused text left by moving the focus elsewhere is dropped, and the
    // hint stays until the next edit says otherwise.
    ASSERT_TRUE (clickOn (box));
    ASSERT_TRUE (runMessageLoopUntil (2000, [&] { return box.isBeingEdited(); }));
    ASSERT_TRUE (pressKeys ("ctrl+a"));
    // 5000 lies outside the range; clicking another control ends the edit without Return.
    ASSERT_TRUE (typeText ("5000"));
    ASSERT_TRUE (clickOn (panel.getLengthBox()));   // above: the box's tooltip shows below the pointer
    ASSERT_TRUE (runMessageLoopUntil (1000, [&] { return ! box.isBeingEdited(); }));
    // The refused text is dropped and the tempo stays 97.5, while the range hint is left in the
    // status line.
    EXPECT_EQ (panel.getTempo(), 97.5);
    EXPECT_EQ (box.getText(), "97.50 BPM");
    EXPECT_TRUE (panel.getStatusText().contains ("20 to 400 BPM"));
}

// parseTempo and tempoRefusalFor agree: a text that parses gets no refusal, and one that doesn't
// gets a non-empty refusal.
TEST (MidiExportPanel, ReadsTypedTemposAndRefusesTheRest)
{
    // Accepted forms: spaces around the number, a " BPM" or "bpm" suffix, and both bounds 20 and
    // 400 themselves.
    const struct { const char* text; double bpm; } taken[] = {
        { "120", 120.0 }, { " 97.5 ", 97.5 }, { "140 BPM", 140.0 }, { "140bpm", 140.0 }, { "20", 20.0 }, { "400", 400.0 },
    };

    for (const auto& c : taken)
    {
        // value_or(-1.0) turns a refused text into -1, which can match no listed tempo.
        EXPECT_EQ (MidiExportPanel::parseTempo (c.text).value_or (-1.0), c.bpm) << c.text;
        EXPECT_EQ (MidiExportPanel::tempoRefusalFor (c.text), String()) << c.text;
    }

    // Refused: empty text, signs, letters, repeated points, a lone point, exponents, values just
    // outside 20 to 400, and a very long number.
    for (const auto* text : { "", "abc", "12a", "-120", "1.2.3", ".", "0", "19.99", "400.01", "999", "1e3", "1234567890123" })
    {
        EXPECT_FALSE (MidiExportPanel::parseTempo (text).has_value()) << text;
        EXPECT_NE (MidiExportPanel::tempoRefusalFor (text), String()) << text;
    }
}

// "Save..." opens the file chooser as a dialog window of its own, its file
// name box has the keyboard, and Return saves under the name typed there.
TEST_F (MidiExportInWindow, TheFileChooserIsAWindowOfItsOwnAndSavesUnderTheTypedName)
{
    if (! haveXdotool())
        GTEST_SKIP() << "needs xdotool";

    // The test drives the dialog built from components; where the platform's own dialog is used
    // there is no such dialog to find.
    if (FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "the system's own file dialog is in use here";

    auto& panel = openExport();
    // Points the chooser at the temporary folder, so the saved file lands there.
    panel.setSaveFolder (folder);
    panel.getSaveButton().triggerClick();

    FileChooserDialogBox* dialog = nullptr;
    // Polls the modal component for up to 3 s until it is a showing FileChooserDialogBox; the
    // lambda leaves the pointer in dialog for the checks below.
    ASSERT_TRUE (runMessageLoopUntil (3000, [&]
    {
        dialog = dynamic_cast<FileChooserDialogBox*> (Component::getCurrentlyModalComponent());
        return dialog != nullptr && dialog->isShowing();
    }));
    // 700 ms lets the dialog's window settle before focus is checked.
    runMessageLoop (700);

    EXPECT_TRUE (dialog->isOnDesktop()) << "a window of its own";
    EXPECT_TRUE (dialog->getPeer()->isFocused()) << "the window system's keyboard focus is on it";
    // The dialog is not a child of the editor's top-level window.
    EXPECT_FALSE (panel.getTopLevelComponent()->isParentOf (dialog));
    EXPECT_GE (dialog->getWidth(), 600);
    EXPECT_GE (dialog->getHeight(), 500);

    auto* focused = dynamic_cast<TextEditor*> (Component::getCurrentlyFocusedComponent());
    ASSERT_NE (focused, nullptr);
    EXPECT_TRUE (dialog->isParentOf (focused));
    // The name box starts with the default name for 4 bars, the panel's default length.
    EXPECT_EQ (focused->getText(), MidiClipExport::defaultFileName (4));

    ASSERT_TRUE (typeText ("my-tune"));
    // Typing replaced only the name before ".mid", so the name part must have been selected and
    // the extension left.
    EXPECT_EQ (focused->getText(), "my-tune.mid") << "typing replaces the name, not the extension";
    ASSERT_TRUE (pressKeys ("Return"));

    ASSERT_TRUE (runMessageLoopUntil (3000, [&] { return folder.getChildFile ("my-tune.mid").existsAsFile(); }));
    // Exactly one file in the folder shows Return saved only under the typed name.
    EXPECT_EQ (folder.getNumberOfChildFiles (File::findFiles), 1) << "nothing saved under the default name";
    EXPECT_EQ (noteOns (folder.getChildFile ("my-tune.mid")), 4 * 4 * 4);
    EXPECT_EQ (panel.getStatusText(), "Saved my-tune.mid");
    // The chosen folder is remembered, and no modal dialog is left open.
    EXPECT_EQ (panel.getSaveFolder(), folder) << "the next save starts here";
    EXPECT_EQ (dynamic_cast<FileChooserDialogBox*> (Component::getCurrentlyModalComponent()), nullptr);
}

// The window and the "Setting" tab at the editor's sizes, side by side for
// review (export-and-setting-WxH.png): the editor's colours, every row of
// the window used, the dice's pips apart.
TEST_F (MidiExportInWindow, LooksLikeTheEditorAtEverySize)
{
    // Four editor sizes; the last is twice the 954 by 702 used by SetUp.
    const Point<int> sizes[] { { 424, 312 }, { 530, 390 }, { 954, 702 }, { 1908, 1404 } };
    auto& settings = *gui().getSettingsPanel();
    // Tab index 2 is selected before any snapshot; the editor snapshots are later sampled where
    // the random seed row lies.
    settings.getTabs().setCurrentTabIndex (2);
    // A non-zero seed, so the seed box shows a number rather than "Off".
    processor->changeRandomSeed (4242);
    auto& panel = openExport();

    for (const auto size : sizes)
    {
        SCOPED_TRACE (size.toString());
        editor().setSize (size.x, size.y);
        // 250 ms lets the editor and the export window lay out at the new size.
        runMessageLoop (250);

        // The window's size is computed from the editor's by sizeForEditor; the window holding the
        // panel must be at least that wide.
        const auto expected = MidiExportPanel::sizeForEditor (size.x, size.y);
        ASSERT_EQ (Point<int> (panel.getWidth(), panel.getHeight()), expected) << "the window follows the editor";
        EXPECT_EQ (panel.getTopLevelComponent()->getLocalBounds().getWidth() >= expected.x, true);

        const auto editorShot = snapshot (editor());
        const auto panelShot = snapshot (panel);

        // Rows to the bottom: the status line ends one margin above it and
        // carries text from the start.
        const auto* status = panel.findChildWithID ("midiexport_status");
        ASSERT_NE (status, nullptr);
        // The status line must end within width / 15 of the panel's bottom; for a panel 450 wide
        // that leaves at most 30 pixels below it.
        EXPECT_GE (status->getBottom(), panel.getHeight() - panel.getWidth() / 15);
        EXPECT_TRUE (panel.getStatusText().isNotEmpty());

        // The editor's colours: the panel ground, a flat light-grey list box
        // and a number-box-grey text box, a caption in caption grey.
        EXPECT_EQ (panelShot.getPixelAt (1, 1).getARGB(), 0xff242424u);
        const auto length = panel.getLengthBox().getBounds();
        EXPECT_EQ (panelShot.getPixelAt (length.getX() + 2, length.getY() + 2).getARGB(), 0xff9f9f9fu);
        const auto tempo = panel.getTempoBox().getBounds();
        EXPECT_EQ (panelShot.getPixelAt (tempo.getX() + 3, tempo.getY() + 3).getARGB(), 0xff353535u);

        auto& row = settings.getVariousSettingsPanel().getRandomSeedRow();
        // Moves the seed box's and the dice's bounds by the row's offset from the editor, so they
        // can be looked up in the editor snapshot.
        const auto rowOrigin = row.getScreenPosition() - editor().getScreenPosition();
        const auto seedBox = row.getSeedBox().getBounds() + rowOrigin;
        EXPECT_EQ (editorShot.getPixelAt (seedBox.getX() + 2, seedBox.getY() + 2).getARGB(), 0xff353535u);

        // The dice: every pip dark on the light face, light between pips.
        const auto dice = row.getDiceButton().getBounds() + rowOrigin;
        // The face is the square of the shorter side centred in the button; pipsFor returns pip
        // rectangles relative to the face's top-left.
        const int side = jmin (dice.getWidth(), dice.getHeight());
        const auto face = Rectangle<int> (side, side).withCentre (dice.getCentre());
        const auto pips = RandomSeedRow::DiceButton::pipsFor (side);
        EXPECT_GE (pips.size(), 2);

        for (const auto& pip : pips)
        {
            const auto centre = (pip + face.getPosition()).getCentre();
            EXPECT_LT (editorShot.getPixelAt (centre.x, centre.y).getBrightness(), 0.3f) << side;
        }

        for (int i = 1; i < pips.size(); ++i)
        {
            // The point halfway between two pips is checked for a light face only when it falls in
            // no pip.
            const auto between = (pips[i - 1].getCentre() + pips[i].getCentre()) / 2;
            const bool inAPip = std::any_of (pips.begin(), pips.end(), [&] (auto p) { return p.contains (between); });
            if (! inAPip)
            {
                EXPECT_GT (editorShot.getPixelAt (between.x + face.getX(), between.y + face.getY()).getBrightness(), 0.6f) << side;
            }
            // Growing one pip by a pixel must not reach the next, so neighbouring pips keep at
            // least one pixel between them.
            EXPECT_FALSE (pips[i - 1].expanded (1).intersects (pips[i].reduced (0))) << "pips apart at " << side;
        }

        // Side by side: the editor, and the window beside it.
        Image sheet (Image::RGB, editorShot.getWidth() + 16 + panelShot.getWidth() + 16,
                     jmax (editorShot.getHeight(), panelShot.getHeight()) + 16, true);
        {
            Graphics g (sheet);
            g.fillAll (Colour (0xff303030));
            g.drawImageAt (editorShot, 0, 0);
            g.drawImageAt (panelShot, editorShot.getWidth() + 16, 16);
        }
        EXPECT_TRUE (writePng (sheet, File (QVKRT_EDITOR_SCREENSHOT_DIR)
                                          .getChildFile ("export-and-setting-" + String (size.x) + "x" + String (size.y) + ".png")));
    }
}

//==============================================================================
TEST (RandomSeedRow, ParsesTypedSeedsAndShowsOffForZero)
{
    // parse gives 0 for empty text, "Off" in either case and "0", trims spaces, takes seeds up to
    // 2147483647, and gives -1 for one past it, negatives, letters or decimals.
    const struct { const char* text; int64 seed; } cases[] = {
        { "", 0 }, { "Off", 0 }, { "off", 0 }, { "0", 0 }, { "17", 17 }, { " 2147483647 ", 2147483647 },
        { "2147483648", -1 }, { "-3", -1 }, { "12a", -1 }, { "1.5", -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (RandomSeedRow::parse (c.text), c.seed) << c.text;

    EXPECT_EQ (RandomSeedRow::textFor (0), "Off");
    EXPECT_EQ (RandomSeedRow::textFor (42), "42");

    // A fixed seed makes the 1000 draws the same on every run; each must lie in 1 to 999999 and
    // differ from the current seed 5.
    Random random (1);

    for (int i = 0; i < 1000; ++i)
    {
        const auto seed = RandomSeedRow::pickNewSeed (5, random);
        EXPECT_GE (seed, 1);
        EXPECT_LE (seed, 999999);
        EXPECT_NE (seed, 5);
    }
}

// The row writes typed seeds to the processor, keeps its last good text when a text is refused,
// and the dice and undo change the seed it shows.
TEST_F (EditorFixture, RandomSeedRowSetsTheProcessorsSeedAndFollowsUndo)
{
    openEditor (false);
    auto& row = gui().getSettingsPanel()->getVariousSettingsPanel().getRandomSeedRow();
    EXPECT_EQ (row.getSeedBox().getText(), "Off");

    // sendNotificationSync runs the box's change handling before setText returns, so the
    // processor's seed can be checked at once.
    row.getSeedBox().setText ("1234", sendNotificationSync);
    EXPECT_EQ (processor->getRandomSeed(), 1234u);
    EXPECT_EQ (row.getSeedBox().getText(), "1234");

    row.getSeedBox().setText ("nonsense", sendNotificationSync);
    EXPECT_EQ (processor->getRandomSeed(), 1234u) << "a refused text changes nothing";
    EXPECT_EQ (row.getSeedBox().getText(), "1234");

    row.getDiceButton().triggerClick();
    // Polls for up to a second for the rolled seed to reach the processor; it must be new,
    // non-zero and shown in the box.
    runMessageLoopUntil (1000, [&] { return processor->getRandomSeed() != 1234u; });
    const auto rolled = processor->getRandomSeed();
    EXPECT_NE (rolled, 1234u);
    EXPECT_NE (rolled, 0u);
    EXPECT_EQ (row.getSeedBox().getText(), String (rolled));

    // The undo brings back 1234; 120 ms lets the box pick up the change.
    ASSERT_TRUE (processor->undo());
    runMessageLoop (120);
    EXPECT_EQ (processor->getRandomSeed(), 1234u);
    EXPECT_EQ (row.getSeedBox().getText(), "1234") << "the box follows an undo";
}
