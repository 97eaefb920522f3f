// The editor in a real window: size, ratio and limits, size persistence,
// layout of the main GUI, undo/redo availability and the MIDI input light.

#include "EditorTestSupport.h"

#include "engine/ParamIndex.h"
#include "gui/DaRAR_GuiMain.h"
#include "gui/lookandfeel/LabelLookAndFeels.h"
#include "gui/panels/SeqBlock.h"
#include "plugin/DararAudioProcessor.h"

using namespace juce;
using namespace edtest;

namespace
{
// An empty subclass, so these tests share one fixture name while keeping EditorFixture's setup and
// teardown.
class EditorWindow : public EditorFixture {};

// GTEST_SKIP returns from the enclosing function, so this macro only works at the top of a test
// body.
#define SKIP_WITHOUT_DISPLAY() \
    if (skipWithoutDisplay()) GTEST_SKIP() << "needs a display (run under xvfb-run)"

// Screenshots go to the folder set at build time when that macro is defined, and to the system
// temp folder otherwise.
File screenshotFolder()
{
   #ifdef QVKRT_EDITOR_SCREENSHOT_DIR
    return File (QVKRT_EDITOR_SCREENSHOT_DIR);
   #else
    return File::getSpecialLocation (File::tempDirectory);
   #endif
}
} // namespace

TEST_F (EditorWindow, OpensAtTheSavedSizeWithItsLookAndFeelAsTheDefault)
{
    SKIP_WITHOUT_DISPLAY();
    openEditor (true);

    // 954 x 702 is 0.9 times 1060 x 780, so it keeps the same ratio: 954 / 1060 * 780 = 702.
    EXPECT_EQ (editor().getWidth(), 954);
    EXPECT_EQ (editor().getHeight(), 702);
    EXPECT_EQ (&LookAndFeel::getDefaultLookAndFeel(), &editor().getMainLookAndFeel());
    EXPECT_EQ (gui().getBounds(), editor().getLocalBounds());
    // The resize corner is a 26-pixel square in the bottom right; at 954 x 702 it starts at (928,
    // 676).
    EXPECT_EQ (editor().getResizer()->getBounds(), Rectangle<int> (954 - 26, 702 - 26, 26, 26));
    EXPECT_EQ (&editor().getTooltipWindow().getLookAndFeel(), &editor().getMainLookAndFeel());

    closeEditor();
    EXPECT_NE (&LookAndFeel::getDefaultLookAndFeel(), nullptr);
}

TEST_F (EditorWindow, BlockPanelPlacesFollowTheWidth)
{
    // Expected block panel placement for each window size. firstX and panelWidth follow the width
    // roughly in proportion (318 and 244 at 1060, 286 and 219 at 954). The gap between
    // neighbouring panels is 2 at the default width and 4 at twice it.
    const struct { int width, height, firstX, panelWidth, gap; } cases[] = {
        { 1060, 780, 318, 244, 2 },
        { 954, 702, 286, 219, 2 },
        { 2120, 1560, 636, 488, 4 },
        { 424, 312, 127, 98, 2 },     // narrow: the gap stays at least 2
        { 100, 74, 30, 23, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        const auto layout = DaRAR_GuiMain::Layout::compute (c.width, c.height);
        EXPECT_EQ (layout.blockPanels[0].getX(), c.firstX);

        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ (layout.blockPanels[(size_t) i].getWidth(), c.panelWidth);
            if (i > 0)
            {
                // The gap runs from one panel's right edge to the next panel's left edge.
                EXPECT_EQ (layout.blockPanels[(size_t) i].getX() - layout.blockPanels[(size_t) i - 1].getRight(), c.gap);
            }
        }

        // Even at 100 x 74, far below what the corner allows, the settings panel keeps at least 2
        // pixels from the left edge.
        EXPECT_GE (layout.settingsPanel.getX(), 2);
    }

    // The same through the real editor.
    openEditor (false);

    for (int width : { 1060, 954 })
    {
        // The height follows the 1060 x 780 ratio in integer arithmetic: 954 * 780 / 1060 = 702.
        editor().setSize (width, width * 780 / 1060);
        EXPECT_EQ (gui().getLayout().blockPanels[0].getX(), width == 1060 ? 318 : 286);
    }
}

TEST_F (EditorWindow, BottomBarAtTheDefaultSize)
{
    openEditor (false);
    editor().setSize (1060, 780);
    const auto& l = gui().getLayout();

    // At 1060 x 780 the bar starts at the first block panel's x (318). It sits at y 748, which is
    // 32 pixels above the bottom, and is 25 pixels high.
    EXPECT_EQ (l.bottomBar, Rectangle<int> (318, 748, 424, 25));
    EXPECT_EQ (l.freeVersion, Rectangle<int> (254, 748, 93, 25));
    // The menu button starts 5 pixels after the caption's right edge: 254 + 93 + 5 = 352.
    EXPECT_EQ (l.menu.getX(), 254 + 93 + 5);
    EXPECT_EQ (l.preset.getWidth(), 233);
    // The bar has fixed gaps: 39 pixels from the right preset arrow to undo, 6 from undo to redo,
    // and 21 from redo to mute.
    EXPECT_EQ (l.presetRight.getRight() + 39, l.undo.getX());
    EXPECT_EQ (l.undo.getWidth(), 48);
    EXPECT_EQ (l.undo.getHeight(), 23);
    EXPECT_EQ (l.redo.getX(), l.undo.getRight() + 6);
    EXPECT_EQ (l.mute.getX(), l.redo.getRight() + 21);
    // The preset button covers the preset name label exactly, so a click on the name reaches the
    // button.
    EXPECT_EQ (gui().getMenuButton (DaRAR_GuiMain::presetButton)->getBounds(), gui().getPresetNameLabel().getBounds());
    EXPECT_EQ (l.midiIndicator, Rectangle<int> (293, 16, 19, 19));
}

TEST_F (EditorWindow, CaptionIgnoresClicksAndThePresetNameLetsThemThrough)
{
    openEditor (false);
    // getComponentAt finds nothing in an invisible component, so the editor is made visible even
    // though it has no window.
    editor().setVisible (true);
    editor().setSize (1060, 780);
    const auto& l = gui().getLayout();

    // The caption's centre resolves to the main GUI itself, so the caption takes no clicks. The
    // centre of the preset name resolves to the preset button lying over it.
    EXPECT_EQ (editor().getComponentAt (l.freeVersion.getCentre()), &gui());
    EXPECT_EQ (editor().getComponentAt (l.preset.getCentre()), gui().getMenuButton (DaRAR_GuiMain::presetButton));
    EXPECT_EQ (editor().getComponentAt (l.menu.getCentre())->getComponentID(), "plugin_menu");
}

TEST_F (EditorWindow, DraggingTheCornerKeepsTheRatioAndTheLimits)
{
    SKIP_WITHOUT_DISPLAY();
    openEditor (true);

    // width and height 0: any size inside the limits at the ratio
    const struct { int askedWidth, askedHeight, width, height; } cases[] = {
        { 100, 100, 424, 312 },
        { 300, 600, 0, 0 },
        { 9000, 9000, 6360, 4680 },
        { 7000, 3000, 6360, 4680 },
        { 2120, 1560, 2120, 1560 },
        { 1060, 900, 0, 0 },
        { 1500, 700, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (String (c.askedWidth) + " x " + String (c.askedHeight));
        const auto start = editor().getBounds();
        // Runs the constrainer as a drag on the bottom-right corner would: bottom and right
        // stretch, and the top-left stays put. 100 x 100 rises to the minimum 424 x 312 (0.4 times
        // 1060 x 780). 9000 x 9000 stops at 6360 x 4680 (six times).
        editor().getConstrainer().setBoundsForComponent (&editor(), start.withSize (c.askedWidth, c.askedHeight),
                                                         false, false, true, true);
        const int w = editor().getWidth(), h = editor().getHeight();

        if (c.width > 0)
        {
            // One pixel of slack allows for rounding when the constrainer fits one side to the
            // other.
            EXPECT_NEAR (w, c.width, 1);
            EXPECT_NEAR (h, c.height, 1);
        }

        EXPECT_GE (w, 424);
        EXPECT_LE (w, 6360);
        // Whatever size was asked for, the height stays within a pixel of width * 780 / 1060.
        EXPECT_NEAR ((double) w / 1060.0 * 780.0, (double) h, 1.0);
    }
}

TEST_F (EditorWindow, ARestoredSizeThatBreaksTheRatioIsKept)
{
    // 800 x 800 is far from the 1060 x 780 ratio, yet the editor must open at exactly that
    // restored size.
    processor->setWindowSize (800, 800);
    openEditor (false);
    EXPECT_EQ (editor().getWidth(), 800);
    EXPECT_EQ (editor().getHeight(), 800);
}

TEST_F (EditorWindow, AWidthChangeReachesTheSettingsFileWithinOneSecond)
{
    SKIP_WITHOUT_DISPLAY();
    openEditor (true);
    editor().setSize (1060, 780);

    // One second, and some slack for a busy machine.
    constexpr int withinOneSecond = 1400;

    // Reads window_width afresh from the settings XML on each call. It returns 0 while the file is
    // missing or cannot be parsed, so the waits below just keep polling.
    auto storedWidth = [this]
    {
        const auto xml = XmlDocument::parse (processor->getSettingsFile());
        return xml != nullptr ? xml->getIntAttribute ("window_width") : 0;
    };

    // Polls until the write lands instead of sleeping for a fixed second.
    EXPECT_TRUE (runMessageLoopUntil (withinOneSecond, [&] { return storedWidth() == 1060; }));

    // A second drag in the same second is written by the next tick.
    editor().setSize (1200, 883);
    runMessageLoop (300);
    editor().setSize (1300, 957);
    EXPECT_TRUE (runMessageLoopUntil (withinOneSecond, [&] { return storedWidth() == 1300; }));
    // 957 keeps the ratio for a width of 1300 (1300 * 780 / 1060 = 956.6, rounded). The height is
    // read back from the processor, not from the file.
    EXPECT_EQ (processor->getWindowHeight(), 957);

    // "Reset Window Size" goes back to the default and is written too.
    editor().performMenuCommand (QvRUNE_PluginMenuPresetHandler::cmdResetWindowSize);
    // The reset leaves the window at (20, 20), the spot where openEditor placed it.
    EXPECT_EQ (editor().getBounds().getTopLeft(), Point<int> (20, 20));
    EXPECT_EQ (editor().getWidth(), 954);
    EXPECT_TRUE (runMessageLoopUntil (withinOneSecond, [&] { return storedWidth() == 954; }));

    // The next editor opens at the stored size.
    editor().setSize (1200, 883);
    EXPECT_TRUE (runMessageLoopUntil (withinOneSecond, [&] { return storedWidth() == 1200; }));
    closeEditor();
    // Reopened without a window, so the size can only come from what the processor stored.
    openEditor (false);
    EXPECT_EQ (editor().getWidth(), 1200);
    EXPECT_EQ (editor().getHeight(), 883);
}

TEST_F (EditorWindow, UndoAndRedoButtonsShowWhetherThereIsAnythingToUndo)
{
    SKIP_WITHOUT_DISPLAY();

    // With something to undo before the editor opens, the buttons show it
    // from the first paint on, before the editor's timer has run once.
    processor->setParamValueAt (ParamIndex::stepParam (0, ParamIndex::pitch, 1), 0.25f);
    // Runs the message loop for 200 ms before canUndo is read, so any message-thread work
    // triggered by the parameter change has had time to run.
    runMessageLoop (200);
    const bool couldUndo = processor->getUndoManager().canUndo();
    EXPECT_TRUE (couldUndo);
    openEditor (false);

    // A button shows whether there is anything to undo through both its enabled state and its text
    // colour: 0xffcccccc when available, 0xff454545 when not.
    auto shows = [] (TextButton* b, bool available)
    {
        return b->isEnabled() == available
            && b->findColour (TextButton::textColourOffId) == Colour (available ? 0xffcccccc : 0xff454545);
    };

    EXPECT_TRUE (shows (gui().getUndoButton(), couldUndo));
    EXPECT_TRUE (shows (gui().getRedoButton(), false));
    closeEditor();
    // A fresh processor has an empty undo history for the second half of the test.
    processor = std::make_unique<DararAudioProcessor>();

    openEditor (true);
    auto* undo = gui().getUndoButton();
    auto* redo = gui().getRedoButton();
    EXPECT_TRUE (shows (undo, false));
    EXPECT_TRUE (shows (redo, false));
    // 600 ms of timer ticks must not turn either button on while the history is empty.
    runMessageLoop (600);
    EXPECT_TRUE (shows (undo, false));
    EXPECT_TRUE (shows (redo, false));

    processor->setParamValueAt (ParamIndex::stepParam (0, ParamIndex::pitch, 0), 0.5f);
    EXPECT_TRUE (runMessageLoopUntil (1300, [&] { return shows (undo, true); }));

    undo->triggerClick();
    // One undo empties the undo side and makes redo available.
    EXPECT_TRUE (runMessageLoopUntil (700, [&] { return shows (undo, false) && shows (redo, true); }));
}

TEST_F (EditorWindow, OneIncomingMidiMessageLightsTheLedForAboutSixtyMilliseconds)
{
    SKIP_WITHOUT_DISPLAY();
    openEditor (true);
    // The processor is prepared with a sample rate and block size before processBlock is called.
    processor->prepareToPlay (44100.0, 512);

    const auto& led = gui().getMidiIndicator();
    ASSERT_FALSE (led.isLit());

    AudioBuffer<float> audio (2, 512);
    MidiBuffer midi;
    // A single note-on at sample 10 of a 512-sample block.
    midi.addEvent (MidiMessage::noteOn (1, 60, (uint8) 100), 10);
    processor->processBlock (audio, midi);

    // The processor's 10 ms timer and the GUI's 66 ms poll bring it to the LED.
    ASSERT_TRUE (runMessageLoopUntil (300, [&] { return led.isLit(); }));
    // litAt is taken when the light is first seen on, so litFor runs from then until it is first
    // seen off, give or take the loop's polling delay.
    const auto litAt = Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (runMessageLoopUntil (500, [&] { return ! led.isLit(); }));
    const auto litFor = Time::getMillisecondCounterHiRes() - litAt;

    // 60 ms, seen from a loop that a busy machine may delay a little.
    EXPECT_GE (litFor, 30.0);
    EXPECT_LE (litFor, 250.0);

    // Without further input it stays dark.
    runMessageLoop (200);
    EXPECT_FALSE (led.isLit());
    // The processor's activity value is back at 0 as well, not only the LED.
    EXPECT_EQ ((int) processor->getMidiActivityValue().getValue(), 0);
}

TEST_F (EditorWindow, PaintsAndKeepsScreenshotsAtTwoSizes)
{
    SKIP_WITHOUT_DISPLAY();
    openEditor (true);

    for (auto size : { Point<int> (954, 702), Point<int> (2120, 1560) })
    {
        editor().setSize (size.x, size.y);
        runMessageLoop (150);
        const auto image = snapshot (editor());

        // The backdrop (in the gap between two block panels), the bottom strip and its top line.
        EXPECT_EQ (image.getPixelAt (gui().getLayout().blockPanels[0].getRight(), size.y / 2).getARGB(), 0xff070707u);
        // The bottom strip begins at 95% of the height: row 667 at 702 (666.9 rounded) and row
        // 1482 at 1560.
        const int stripTop = roundToInt (0.95 * size.y);
        EXPECT_EQ (image.getPixelAt (5, stripTop).getARGB(), 0xff5f5f5fu);
        // Two rows below the strip's top line the darker strip fill shows.
        EXPECT_EQ (image.getPixelAt (5, stripTop + 2).getARGB(), 0xff414141u);

        const auto file = screenshotFolder().getChildFile ("editor-" + String (size.x) + "x" + String (size.y) + ".png");
        // Files are named by size, such as editor-954x702.png, and writePng replaces them on each
        // run.
        EXPECT_TRUE (writePng (image, file));
    }
}

TEST_F (EditorWindow, TheLookAndFeelOfAnEditorThatStaysOpenRemainsTheDefault)
{
    // The default look-and-feel must always belong to an editor that is still open, preferring the
    // one made most recently. Once no editor is open it must be a LookAndFeel_V4.
    openEditor (false);
    DararAudioProcessor other;
    auto second = std::make_unique<DararAudioProcessorEditor> (other);
    EXPECT_EQ (&LookAndFeel::getDefaultLookAndFeel(), &second->getMainLookAndFeel());

    second.reset();
    EXPECT_EQ (&LookAndFeel::getDefaultLookAndFeel(), &editor().getMainLookAndFeel());

    second = std::make_unique<DararAudioProcessorEditor> (other);
    closeEditor();
    EXPECT_EQ (&LookAndFeel::getDefaultLookAndFeel(), &second->getMainLookAndFeel());
    second.reset();
    EXPECT_NE (dynamic_cast<LookAndFeel_V4*> (&LookAndFeel::getDefaultLookAndFeel()), nullptr);
}

TEST_F (EditorWindow, TheProcessorHandsOutThisEditor)
{
    // createEditorIfNeeded hands ownership to the caller, so the unique_ptr deletes the editor.
    // After that the processor must report no active editor.
    std::unique_ptr<AudioProcessorEditor> created (processor->createEditorIfNeeded());
    EXPECT_NE (dynamic_cast<DararAudioProcessorEditor*> (created.get()), nullptr);
    EXPECT_EQ (processor->getActiveEditor(), created.get());
    created.reset();
    EXPECT_EQ (processor->getActiveEditor(), nullptr);
}

// From the smallest size the corner allows up to twice the default: a block
// of eight steps with sharp notes shows every note name whole and both preset
// arrows as triangles. The four views are kept side by side for review
// (editor-sizes.png, the manual's sheet of sizes).
TEST_F (EditorWindow, NoteNamesAndPresetArrowsAtEverySize)
{
    SKIP_WITHOUT_DISPLAY();

    // C#, D#, F#, G#, A#, C#, D#, F# on the chromatic scale, eight steps.
    processor->setParamValueAt (ParamIndex::blockBase (0) + ParamIndex::seqSize, 1.0f);
    // Semitones above C: 1 is C#, 3 D#, 6 F#, 8 G# and 10 A#. Each is stored as n / 11, so 6
    // becomes 0.545.
    const int sharps[] { 1, 3, 6, 8, 10, 1, 3, 6 };
    for (int s = 0; s < 8; ++s)
        processor->setParamValueAt (ParamIndex::stepParam (0, ParamIndex::pitch, s), (float) sharps[s] / 11.0f);

    openEditor (true);

    // The smallest size the corner allows, 424 x 312, followed by 0.6, 0.9 and 1.8 times 1060 x
    // 780.
    const Point<int> sizes[] { { 424, 312 }, { 636, 468 }, { 954, 702 }, { 1908, 1404 } };
    std::vector<Image> shots;

    for (const auto size : sizes)
    {
        editor().setSize (size.x, size.y);
        runMessageLoop (200);
        const auto image = snapshot (editor());
        shots.push_back (image);
        writePng (image, screenshotFolder().getChildFile ("editor-sizes-" + String (size.x) + "x" + String (size.y) + ".png"));

        auto& pitch = gui().getBlockPanel (0)->getPitchLane();
        // The pitch lane's offset within the editor; label bounds are added to it below to reach
        // pixels of the snapshot.
        const auto origin = pitch.getScreenPosition() - editor().getScreenPosition();

        for (int s = 0; s < 8; ++s)
        {
            auto& label = pitch.getNoteLabel (s);
            ASSERT_TRUE (label.isVisible()) << size.x << " step " << s;
            // The expected name comes from JUCE, with sharps and without an octave, so pitch 1
            // gives "C#".
            const auto text = daRAR_NoteDispLabel().getDisplayText (label);
            EXPECT_EQ (text, String (MidiMessage::getMidiNoteName (sharps[s], true, false, 0))) << size.x;

            // The fitted font must keep the whole name inside the label's width, with 0.01 of
            // slack for float rounding.
            const auto font = daRAR_NoteDispLabel::fitNoteNameFont (text, label.getLocalBounds());
            EXPECT_LE (font.getStringWidthFloat (text), (float) label.getWidth() + 0.01f) << size.x;

            // Light ink in the label, on its dark background.
            const auto area = label.getBounds() + origin;
            // Counts pixels brighter than 0.45; at least four of them show that a name was drawn,
            // not an empty label.
            int ink = 0;
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    ink += image.getPixelAt (x, y).getBrightness() > 0.45f ? 1 : 0;
            EXPECT_GE (ink, 4) << size.x << " step " << s;
        }

        // The preset arrows: more ink on the pointed side's opposite edge.
        for (const int index : { 3, 4 })
        {
            auto* button = gui().getMenuButton (index);
            const auto area = button->getBounds().reduced (1);
            // Only brightness above 0.2 counts, summed down one column, so the dark background
            // adds nothing.
            const auto columnInk = [&] (int x) {
                float n = 0;
                for (int y = area.getY(); y < area.getBottom(); ++y)
                    n += jmax (0.0f, image.getPixelAt (x, y).getBrightness() - 0.2f);
                return n;
            };
            // first and last are the outermost columns with more than 0.05 of ink, which gives the
            // arrow's horizontal extent.
            int first = -1, last = -1;
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (columnInk (x) > 0.05f)
                {
                    if (first < 0) first = x;
                    last = x;
                }
            ASSERT_GT (last, first) << size.x;

            // Ink of the left and the right third of the shape: the flat side is heavier.
            const int third = jmax (1, (last - first + 1) / 3);
            float leftInk = 0, rightInk = 0;
            for (int i = 0; i < third; ++i)
            {
                leftInk += columnInk (first + i);
                rightInk += columnInk (last - i);
            }
            // A left-pointing triangle has its tip on the left and its flat side on the right, so
            // its right third carries more ink. The right arrow is the mirror case.
            if (index == 3)
                EXPECT_LT (leftInk, rightInk) << "left arrow at " << size.x;
            else
                EXPECT_GT (leftInk, rightInk) << "right arrow at " << size.x;
        }
    }

    // Side by side on a dark ground, the smaller ones top-aligned.
    int width = 0, height = 0;
    for (const auto& shot : shots)
    {
        // Each shot adds its width plus a 16-pixel gap. The sheet adds 16 more for the left margin
        // and 32 for the caption row above the shots.
        width += shot.getWidth() + 16;
        height = jmax (height, shot.getHeight());
    }
    // The image is cleared when created, and the dark fill then covers all of it.
    Image sheet (Image::RGB, width + 16, height + 32, true);
    {
        Graphics g (sheet);
        g.fillAll (Colour (0xff303030));
        int x = 16;
        for (const auto& shot : shots)
        {
            g.setColour (Colours::white);
            g.setFont (14.0f);
            g.drawText (String (shot.getWidth()) + " x " + String (shot.getHeight()), x, 4, 200, 20,
                        Justification::left);
            // Each shot sits at y 24, just below its 20-pixel caption that starts at y 4.
            g.drawImageAt (shot, x, 24);
            x += shot.getWidth() + 16;
        }
    }
    EXPECT_TRUE (writePng (sheet, screenshotFolder().getChildFile ("editor-sizes.png")));
}
