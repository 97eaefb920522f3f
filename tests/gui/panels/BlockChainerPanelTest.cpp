// The block chainer tab: drawing a chain on the grid, the cells it lights,
// the chain length box, the playing-step highlight, the direction and
// snapshot rows, and the scaled layout inside the real editor.

#include "editor/EditorTestSupport.h"

#include "engine/ParamIndex.h"
#include "gui/panels/BlockChainerPanel.h"

using namespace juce;
using namespace edtest;

namespace
{
/** A processor and a free-standing chainer panel at the size it has in a 954 x 702 editor. */
class BlockChainerPanelTest : public ::testing::Test
{
protected:
    BlockChainerPanelTest()
    {
        // The layout expectations below assume this 252 x 213 size.
        panel.setSize (252, 213);
    }

    ~BlockChainerPanelTest() override   { panel.setVisible (false); }

    // The plain value of chain step k, counted from 1.
    float step (int k)   { return state().getRawParameterValue ("blockchainer_step" + String (k))->load(); }
    float raw (const char* id)   { return state().getRawParameterValue (id)->load(); }
    // This sets a plain value as a host would: it converts the value to 0..1 and notifies the
    // host.
    void setRaw (const char* id, float value)
    {
        auto* p = state().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    AudioProcessorValueTreeState& state()   { return processor.getValueTreeState(); }

    /** Sends a mouse event to the grid at a point in grid units. */
    void sendToGrid (void (Component::*handler) (const MouseEvent&), Point<int> p, bool buttonDown)
    {
        auto& grid = panel.getGrid();
        const auto now = Time::getCurrentTime();
        const MouseEvent e (Desktop::getInstance().getMainMouseSource(), p.toFloat(),
                            buttonDown ? ModifierKeys (ModifierKeys::leftButtonModifier) : ModifierKeys(),
                            1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &grid, &grid, now, p.toFloat(), now, 1, false);
        (grid.*handler) (e);
    }

    // The press and the release are both sent with the left button held, at the same point.
    void press (Point<int> p)
    {
        sendToGrid (&Component::mouseDown, p, true);
        sendToGrid (&Component::mouseUp, p, true);
    }

    DararAudioProcessor processor;
    // The value the panel's callback reports as the playing chain step. -1 means no step is
    // playing, and the highlight test changes this value.
    int chainStep = -1;
    // Declared after `processor` and `chainStep`. Members are initialised in declaration order, so
    // `state()` and the callback already have what they use.
    BlockChainerPanel panel { state(), nullptr, [this] { return chainStep; } };
};

/** The middle of cell (0 = top) of column i, in grid units. */
Point<int> cellCentre (int column, int cell)
{
    // 0.123 * 579 = 71.2, which rounds to 71. Cell c's centre y is then 10 + 71c + 35, e.g. cell 7
    // is at 542. Column 4's centre x is 7 + 288 + 36 = 331.
    const int cellHeight = roundToInt (0.123 * 579);
    return { 7 + 72 * column + 36, 5 + 5 + cell * cellHeight + cellHeight / 2 };
}
} // namespace

TEST_F (BlockChainerPanelTest, PressingTheGridSetsTheStepUnderThePointer)
{
    // Each case gives a point, the 1-based step it should set, the plain value expected and the
    // cell expected to be lit.
    const struct { const char* what; Point<int> at; int step; float value; int litCell; } cases[] = {
        { "lowest cell of column 5",        cellCentre (4, 7),  5, 0.0f, 7 },
        { "second cell from the bottom",    cellCentre (4, 6),  5, 1.0f, 6 },
        { "third cell from the bottom",     cellCentre (4, 5),  5, 2.0f, 5 },
        // Above the third cell the value goes on up to 7, which plays and shows as block 3.
        { "near the top edge",              { 4 * 72 + 40, 2 }, 5, 7.0f, 5 },
        { "fourth cell from the bottom",    cellCentre (9, 4), 10, 3.0f, 5 },
        { "left edge, bottom",              { 0, 599 },         1, 0.0f, 7 },
        { "right edge, top",                { 1169, 0 },       16, 7.0f, 5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Every case first resets its step to 4, a value none of the expected results equal, so a
        // press that changes nothing cannot pass.
        setRaw (("blockchainer_step" + String (c.step)).toRawUTF8(), 4.0f);
        runMessageLoop (5);
        press (c.at);

        ASSERT_TRUE (runMessageLoopUntil (500, [&] { return step (c.step) == c.value; })) << step (c.step);
        // The lit cell follows the stored value. Values above 2 still light cell 5, as in the
        // top-edge cases.
        ASSERT_TRUE (runMessageLoopUntil (500, [&] { return panel.getGrid().getColumn (c.step - 1).getLitCell() == c.litCell; }));
    }
}

TEST_F (BlockChainerPanelTest, ADragAlongTheBottomRowSetsEveryStepToTheFirstBlock)
{
    // The default chain is 0, 1, 2, 0, 1, 2, ...
    ASSERT_EQ (step (2), 1.0f);

    // The drag stays at y = 590, inside the bottom cell, and moves in 9-unit steps. Each 72-unit
    // column gets several drag events.
    sendToGrid (&Component::mouseDown, { 1, 590 }, true);

    for (int x = 1; x < 1170; x += 9)
        sendToGrid (&Component::mouseDrag, { x, 590 }, true);

    sendToGrid (&Component::mouseUp, { 1169, 590 }, true);

    // Waits until every step is 0, the first block, which lights cell 7 in all 16 columns.
    ASSERT_TRUE (runMessageLoopUntil (1000, [&]
    {
        for (int k = 1; k <= 16; ++k)
            if (step (k) != 0.0f)
                return false;
        return true;
    }));

    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (panel.getGrid().getColumn (i).getLitCell(), 7) << "column " << i;
}

TEST_F (BlockChainerPanelTest, MovingOverTheGridWithoutAButtonChangesNothing)
{
    // Moves with no button held, x = 1 to 1151 in steps of 50.
    for (int x = 1; x < 1170; x += 50)
        sendToGrid (&Component::mouseMove, { x, 590 }, false);

    runMessageLoop (50);

    // Every step keeps its default value (k - 1) % 3.
    for (int k = 1; k <= 16; ++k)
        EXPECT_EQ (step (k), (float) ((k - 1) % 3)) << k;

    // 1151 is the last x sent, so plain moves still update the grid's last pointer position.
    EXPECT_EQ (panel.getGrid().getLastMouseX(), 1151);
}

TEST_F (BlockChainerPanelTest, StoredValuesLightTheCellOfTheBlockThatPlays)
{
    for (int v = 0; v <= 7; ++v)
    {
        setRaw ("blockchainer_step3", (float) v);
        // Lit cell = 7 - min(v, 2): 0 lights 7, 1 lights 6, and 2 through 7 all light 5.
        ASSERT_TRUE (runMessageLoopUntil (500, [&] { return panel.getGrid().getColumn (2).getLitCell() == 7 - jmin (v, 2); }))
            << "value " << v;
    }
}

TEST_F (BlockChainerPanelTest, TheLengthBoxListsSize2ToSize16ForValues0To14)
{
    auto& box = panel.getLengthBox();
    ASSERT_EQ (box.getNumItems(), 15);
    EXPECT_EQ (box.getText(), "Size4");   // the default value 2

    for (int index = 0; index < 15; ++index)
    {
        // Item index i has ID i + 1 and text "Size" + (i + 2), and choosing it stores i. For
        // example, index 2 is "Size4", which holds the default value 2.
        EXPECT_EQ (box.getItemText (index), "Size" + String (index + 2));
        EXPECT_EQ (box.getItemId (index), index + 1);

        box.setSelectedItemIndex (index, sendNotificationSync);
        EXPECT_EQ (raw ("blockchainer_stepsize"), (float) index);
    }

    setRaw ("blockchainer_stepsize", 7.0f);
    // The value 7 is shown as item index 7, "Size9".
    EXPECT_EQ (box.getText(), "Size9");
}

TEST_F (BlockChainerPanelTest, TheHighlightFollowsThePlayingChainStep)
{
    auto& led = panel.getGrid().getHighlight();
    // -1 means no column is highlighted. The loop ends on -1 to check that the highlight goes off
    // again.
    EXPECT_EQ (led.getLitStep(), -1);

    for (int s : { 0, 1, 5, 15, 3, -1 })
    {
        chainStep = s;
        ASSERT_TRUE (runMessageLoopUntil (500, [&] { return led.getLitStep() == s; })) << s;
    }

    EXPECT_EQ (BlockChainer_StepLed::columnArea (0), Rectangle<int> (4, 4, 72, 571));
    EXPECT_EQ (BlockChainer_StepLed::columnArea (15), Rectangle<int> (1085, 4, 72, 571));
    // Columns outside 0 to 15 have an empty area, so an out-of-range step draws nothing.
    EXPECT_TRUE (BlockChainer_StepLed::columnArea (16).isEmpty());
    EXPECT_TRUE (BlockChainer_StepLed::columnArea (-1).isEmpty());
}

TEST_F (BlockChainerPanelTest, NumbersRunOneToSixteenAndEightDownToOne)
{
    auto& steps = panel.getStepNumbers();
    auto& blocks = panel.getBlockNumbers();

    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (steps.numberAt (i), i + 1);

    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (blocks.numberAt (i), 8 - i);

    EXPECT_EQ (steps.cellArea (2), Rectangle<int> (146, 0, 73, 60));
    EXPECT_EQ (blocks.cellArea (2), Rectangle<int> (0, 148, 50, 74));
}

TEST_F (BlockChainerPanelTest, DirectionAndSnapshotRowsLightTheParameterValue)
{
    auto& directions = panel.getDirectionButtons();
    auto& snapshots = panel.getSnapshotButtons();

    StringArray texts;
    for (int i = 0; i < 6; ++i)
        texts.add (directions.getButton (i).getButtonText());
    // The six direction captions, in button index order.
    EXPECT_EQ (texts.joinIntoString (" "), "> < ><1 ><2 R1 R2");

    for (int v : { 3, 5, 0 })
    {
        setRaw ("blockchainer_seqdir", (float) v);
        // The snapshot value is offset by 2 so that the two rows get different values: 5, 7 and 2
        // for directions 3, 5 and 0.
        setRaw ("blockchainer_snapshot", (float) v + 2);
        ASSERT_TRUE (runMessageLoopUntil (500, [&] { return directions.getLitButton() == v; })) << v;
        ASSERT_TRUE (runMessageLoopUntil (500, [&] { return snapshots.getLitButton() == v + 2; })) << v;
    }
}

TEST_F (BlockChainerPanelTest, LayoutScalesTheGridFromTheDesignWidth)
{
    // s = 252 / 1273 = 0.198. The design rectangle scales to about (14.25, 19.0, 231.6, 118.8),
    // and rounding outward gives (14, 19, 232, 119).
    const float s = 252.0f / 1273.0f;
    EXPECT_EQ (panel.getGrid().getBoundsInParent(),
               Rectangle<float> (72 * s, 96 * s, 1170 * s, 600 * s).getSmallestIntegerContainer());
    // Columns keep unscaled design-unit bounds (7 + 216 = 223). `getBoundsInParent` includes the
    // component transform, so the grid appears scaled while its children keep design sizes.
    EXPECT_EQ (panel.getGrid().getColumn (3).getBounds(), Rectangle<int> (7 + 72 * 3, 5, 72, 579));

    // 252 x 213: the rows below the grid in plain proportions.
    EXPECT_EQ (panel.getDirectionButtons().getBounds(), Rectangle<int> (2, 141, 147, 21));
    EXPECT_EQ (panel.getLengthBox().getBounds(), Rectangle<int> (152, 141, 53, 21));
    EXPECT_EQ (panel.getRndRstButtons().getBounds(), Rectangle<int> (209, 141, 37, 21));
    EXPECT_EQ (panel.getSnapshotCaption().getBounds(), Rectangle<int> (10, 165, 232, 14));
    EXPECT_EQ (panel.getSnapshotButtons().getBounds(), Rectangle<int> (10, 186, 232, 19));
    EXPECT_EQ (panel.getRndRstButtons().getButton (0).getComponentID(), "rnd_blockchainer");
    EXPECT_EQ (panel.getRndRstButtons().getButton (1).getComponentID(), "rst_blockchainer");
}

TEST_F (BlockChainerPanelTest, ControlsFollowPlainParameterChangesToo)
{
    // Random/reset, snapshot recall and state restore set the parameters
    // without telling the host; the panel shows them all the same.
    // (The snapshot comes first: choosing it recalls its chain.)
    processor.setParamValueAt (ParamIndex::chainerSnapshot, 6.0f / 7.0f);
    processor.setParamValueAt (ParamIndex::chainerFirstStep + 2, 0.0f);
    processor.setParamValueAt (ParamIndex::chainerSeqDir, 4.0f / 5.0f);
    processor.setParamValueAt (ParamIndex::chainerStepSize, 9.0f / 14.0f);

    EXPECT_TRUE (runMessageLoopUntil (500, [&] { return panel.getGrid().getColumn (2).getLitCell() == 7; }));
    EXPECT_TRUE (runMessageLoopUntil (500, [&] { return panel.getDirectionButtons().getLitButton() == 4; }));
    EXPECT_TRUE (runMessageLoopUntil (500, [&] { return panel.getSnapshotButtons().getLitButton() == 6; }));
    // Length value 9 is shown as "Size11", that is 9 + 2.
    EXPECT_EQ (panel.getLengthBox().getText(), "Size11");
}
