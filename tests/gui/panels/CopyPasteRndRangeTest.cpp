// The random-range boxes and the snapshot copy-and-paste page: its boxes,
// buttons, the return of every box to "--" after a paste, and the real paste
// through the editor.

#include "ControlPanelTestSupport.h"

#include "gui/lookandfeel/SliderLookAndFeels.h"
#include "gui/panels/RndRangePanel.h"
#include "gui/panels/SettingPanel_Main.h"
#include "gui/panels/SnapshotCopyPastePanel.h"

using namespace juce;
using namespace cptest;
using edtest::runMessageLoop;
using edtest::runMessageLoopUntil;

namespace
{
// The random-range row is the same 240-pixel-wide row used by the play panels.
constexpr int rowW = 240, rowH = 59;          // random-range panel in a 954 x 702 editor
constexpr int tabW = 252, tabH = 213;         // tab page
// This is the wait allowed for the boxes to return to "--", several times the 100 ms delay.
constexpr int resetBudgetMs = 600;            // the reset follows a click after 100 ms

// A box counts as none only if both its selected ID is 1 and its text is "--". The check stops at
// the first box that fails either test.
bool allBoxesAtNone (SnapshotCopyPastePanel& p)
{
    for (int i = 0; i < SnapshotCopyPastePanel::numBoxes; ++i)
        if (p.getBox (i).getSelectedId() != 1 || p.getBox (i).getText() != "--")
            return false;

    return true;
}

using RndRange = ControlPanelFixture;
} // namespace

//==============================================================================
TEST_F (RndRange, BoxesShowTheirLaneDepthsAsPercentages)
{
    RndRangePanel panel (state());
    panel.setSize (rowW, rowH);

    // Each lane's parameter ID is paired with its expected text colour, in box order 0 to 4.
    const std::tuple<const char*, Colour> lanes[] {
        { "krt_rndrange_pitch", Colour (0xff51a7f9) }, { "krt_rndrange_velo", Colour (0xff44e973) },
        { "krt_rndrange_gate", Colour (0xfff5e722) },  { "krt_rndrange_prob", Colour (0xfff28007) },
        { "krt_rndrange_aux", Colour (0xffff7378) },
    };

    for (int i = 0; i < RndRangePanel::numBoxes; ++i)
    {
        auto& slider = panel.getBox (i).getSlider();
        const auto& [id, colour] = lanes[i];

        EXPECT_EQ (QvCLAF_NumbBoxSlider::getDisplayText (slider), "100%") << id;   // default 1
        EXPECT_EQ (slider.findColour (Slider::textBoxTextColourId), colour) << id;

        // A value of 0.07 shows as "007%": the percentage is padded to three digits.
        hostSets (id, 0.07f);
        EXPECT_EQ (QvCLAF_NumbBoxSlider::getDisplayText (slider), "007%") << id;

        // Moving the slider synchronously writes the value through to the parameter, with no
        // message loop needed.
        slider.setValue (0.5, sendNotificationSync);
        EXPECT_FLOAT_EQ (plain (id), 0.5f) << id;
    }

    // Five boxes side by side, inside the panel.
    for (int i = 1; i < RndRangePanel::numBoxes; ++i)
        EXPECT_GT (panel.getBox (i).getX(), panel.getBox (i - 1).getRight() - 1);

    EXPECT_TRUE (panel.getLocalBounds().contains (panel.getBox (4).getBounds()));
}

TEST_F (RndRange, BoxesKeepANonNegativeHeightInAFlatPanel)
{
    RndRangePanel panel (state());

    // For each height, every box must keep a height of at least zero, and its top must lie no
    // lower than 0.905 of the panel height. For h = 8 that limit is roundToInt (7.24) = 7.
    for (int h : { 1, 3, 8, 20 })
    {
        panel.setSize (rowW, h);

        for (int i = 0; i < RndRangePanel::numBoxes; ++i)
        {
            EXPECT_GE (panel.getBox (i).getHeight(), 0) << h;
            EXPECT_LE (panel.getBox (i).getY(), roundToInt (0.905 * h)) << h;
        }
    }
}

//==============================================================================
class CopyPaste : public ControlPanelFixture
{
protected:
    // Each test must call build before it touches the panel. The logs are passed to the panel by
    // pointer and must outlive it, which holds because they are members declared before it.
    void build()
    {
        panel = std::make_unique<SnapshotCopyPastePanel> (&buttons, &combos);
        panel->setSize (tabW, tabH);
    }

    // Records the component ID of each clicked button.
    ButtonLog buttons;
    // Records each box change as a pair of (component ID, selected item ID).
    ComboLog combos;
    std::unique_ptr<SnapshotCopyPastePanel> panel;
};

TEST_F (CopyPaste, BoxesCarryTheirIdsTooltipsAndItems)
{
    build();

    // In every box, item ID 1 is "--". The snapshot lists put "all" at ID 10, while the chain
    // source stops at snapshot 8.
    const StringArray blocks { "--", "1", "2", "3" };
    const StringArray snaps { "--", "1", "2", "3", "4", "5", "6", "7", "8", "all" };
    const StringArray chainSource { "--", "1", "2", "3", "4", "5", "6", "7", "8" };

    const std::tuple<const char*, const char*, StringArray> expected[] {
        { "seqblock_copyfrom_block", "Copy form", blocks },
        { "seqblock_copyfrom_snap", "Copy form", snaps },
        { "seqblock_pasteto_block", "Paste to", blocks },
        { "seqblock_pasteto_snap", "Paste to", snaps },
        { "blockchainer_copyfrom", "Copy form", chainSource },
        { "blockchainer_pasteto", "Paste to", snaps },
    };

    for (int i = 0; i < SnapshotCopyPastePanel::numBoxes; ++i)
    {
        auto& box = panel->getBox (i);
        const auto& [id, tip, items] = expected[i];
        EXPECT_EQ (box.getComponentID(), id);
        EXPECT_EQ (box.getTooltip(), tip);
        EXPECT_EQ (itemTexts (box), items) << id;
        EXPECT_EQ (box.getName(), "Copy/Paste");
        EXPECT_TRUE (panel->getLocalBounds().contains (box.getBounds())) << id;
    }

    EXPECT_EQ (panel->getBlockPasteButton().getComponentID(), "seqblock_snapcopypaste_push");
    EXPECT_EQ (panel->getChainPasteButton().getComponentID(), "blockchainer_snapcopypaste_push");
    // The block paste button must be square.
    EXPECT_EQ (panel->getBlockPasteButton().getWidth(), panel->getBlockPasteButton().getHeight());
}

TEST_F (CopyPaste, StartsOnNoneAndTellsTheEditorSo)
{
    build();
    EXPECT_TRUE (allBoxesAtNone (*panel));

    runMessageLoop (50);
    // ASSERT stops the test here, so the indexed checks below stay in range. The changes appear
    // only after the message loop has run.
    ASSERT_EQ (combos.changes.size(), (size_t) SnapshotCopyPastePanel::numBoxes);

    for (int i = 0; i < SnapshotCopyPastePanel::numBoxes; ++i)
        EXPECT_EQ (combos.changes[(size_t) i], (std::pair<String, int> { panel->getBox (i).getComponentID(), 1 }));
}

TEST_F (CopyPaste, EitherPasteButtonReturnsAllBoxesToNoneAfterTheEditorsTurn)
{
    build();
    runMessageLoop (50);

    for (auto* button : { &panel->getBlockPasteButton(), &panel->getChainPasteButton() })
    {
        // These are item IDs for boxes 0 to 5. Box 1 at ID 10 shows "all".
        const int picks[] { 2, 10, 4, 3, 5, 10 };

        for (int i = 0; i < SnapshotCopyPastePanel::numBoxes; ++i)
            panel->getBox (i).setSelectedId (picks[i], sendNotificationSync);

        combos.changes.clear();
        buttons.clicked.clear();
        button->triggerClick();
        // 10 ms is well inside the 100 ms before the reset, so the picks still stand when the
        // click is checked.
        runMessageLoop (10);

        // The editor heard the click while the choices still stood.
        EXPECT_EQ (buttons.clicked, StringArray (button->getComponentID()));
        EXPECT_EQ (panel->getBox (1).getText(), "all");

        EXPECT_TRUE (runMessageLoopUntil (resetBudgetMs, [&] { return allBoxesAtNone (*panel); }))
            << button->getComponentID();
        // The extra 30 ms lets any late change be logged before the count. Exactly one change per
        // box must appear, each back to ID 1.
        runMessageLoop (30);
        EXPECT_EQ (combos.changes.size(), (size_t) SnapshotCopyPastePanel::numBoxes);

        for (const auto& [id, selected] : combos.changes)
            EXPECT_EQ (selected, 1) << id;
    }
}

//==============================================================================
namespace
{
class CopyPasteInEditor : public edtest::EditorFixture
{
protected:
    void SetUp() override   { openEditor (false); }

    SnapshotCopyPastePanel& page()   { return gui().getSettingsPanel()->getCopyPastePanel(); }

    // Each processor selection holds its box's item ID minus 1, so 0 is the "--" item of every
    // box.
    bool selectionsAreNone()
    {
        return processor->copyFromBlock == 0 && processor->copyFromSnap == 0 && processor->pasteToBlock == 0
            && processor->pasteToSnap == 0 && processor->chainCopyFrom == 0 && processor->chainPasteTo == 0;
    }

    // The pattern gives values in tenths from 0.0 to 1.0. For example, n = 1, lane = 2, s = 3
    // gives 7 + 6 + 15 = 28, and 28 % 11 = 6, which is 0.6.
    static float pattern (int n, int lane, int s)   { return (float) ((n * 7 + lane * 3 + s * 5) % 11) / 10.0f; }
};
} // namespace

TEST_F (CopyPasteInEditor, OpeningTheEditorClearsAllSelections)
{
    // The editor is closed first, so the non-zero selections are in place before a new editor
    // opens over them.
    closeEditor();
    processor->copyFromBlock = 2;
    processor->copyFromSnap = 9;
    processor->pasteToBlock = 3;
    processor->pasteToSnap = 4;
    processor->chainCopyFrom = 5;
    processor->chainPasteTo = 9;

    openEditor (false);
    EXPECT_TRUE (runMessageLoopUntil (500, [&] { return selectionsAreNone(); }));
}

TEST_F (CopyPasteInEditor, AllSnapshotsOfBlockOneGoToBlockThreeAndTheSelectionsClear)
{
    auto& trees = processor->getSnapshotTrees();

    // Fills block index 0 for all 8 snapshots, 7 lanes and 8 steps. Tree block indices are the
    // processor's block numbers minus 1.
    for (int n = 0; n < 8; ++n)
        for (int lane = 0; lane < 7; ++lane)
            for (int s = 0; s < 8; ++s)
                trees.storeStep (0, n, lane, s, pattern (n, lane, s));

    // Lets the page's initial none notifications reach the processor before any choice is made.
    runMessageLoop (50);

    const int choices[] { 2, 10, 4, 3 };   // block 1, all, block 3, snapshot 2

    for (int i = 0; i < 4; ++i)
        page().getBox (i).setSelectedId (choices[i], sendNotificationSync);

    // Item ID 2 stores block 1, and ID 10 stores 9.
    EXPECT_EQ (processor->copyFromBlock, 1);
    EXPECT_EQ (processor->copyFromSnap, 9);
    EXPECT_EQ (processor->pasteToBlock, 3);
    EXPECT_EQ (processor->pasteToSnap, 2);

    page().getBlockPasteButton().triggerClick();
    runMessageLoop (10);

    // Block 3 is tree index 2. Every step must match what was written to index 0.
    for (int n = 0; n < 8; ++n)
        for (int lane = 0; lane < 7; ++lane)
            for (int s = 0; s < 8; ++s)
                ASSERT_EQ (trees.readStep (2, n, lane, s), pattern (n, lane, s)) << n << " " << lane << " " << s;

    EXPECT_TRUE (runMessageLoopUntil (resetBudgetMs, [&] { return selectionsAreNone() && allBoxesAtNone (page()); }));
}

TEST_F (CopyPasteInEditor, ChainPasteAlsoClearsTheBlockChoices)
{
    runMessageLoop (50);
    // Box 0 gets ID 3, which is block 2. Box 3 gets "all". Box 4 copies chain 1, and box 5 pastes
    // to all, so chainPasteTo is 9.
    page().getBox (0).setSelectedId (3, sendNotificationSync);
    page().getBox (3).setSelectedId (10, sendNotificationSync);
    page().getBox (4).setSelectedId (2, sendNotificationSync);
    page().getBox (5).setSelectedId (10, sendNotificationSync);
    EXPECT_EQ (processor->chainPasteTo, 9);

    page().getChainPasteButton().triggerClick();
    // A chain paste must clear every selection, including the two block choices, which it does not
    // itself use.
    EXPECT_TRUE (runMessageLoopUntil (resetBudgetMs, [&] { return selectionsAreNone() && allBoxesAtNone (page()); }));
}
