// The three block panels inside the real editor: their places, their
// parameters and the engine's playing position that their highlights follow.

#include "editor/EditorTestSupport.h"

#include "engine/ParamIndex.h"
#include "gui/panels/SeqBlock.h"

using namespace juce;
using namespace edtest;

namespace
{
class SeqBlockInEditor : public EditorFixture
{
protected:
    void SetUp() override   { openEditor (false); }

    SeqBlock& panel (int i)   { return *gui().getBlockPanel (i); }
};
} // namespace

TEST_F (SeqBlockInEditor, ThreePanelsTakeTheirPlacesAndTheirBlocks)
{
    for (const auto size : { Point<int> (954, 702), Point<int> (1060, 780) })
    {
        editor().setSize (size.x, size.y);

        for (int i = 0; i < DaRAR_GuiMain::numBlockPanels; ++i)
        {
            SCOPED_TRACE (i);
            ASSERT_NE (gui().getBlockPanel (i), nullptr);
            EXPECT_EQ (panel (i).getBlockIndex(), i);
            EXPECT_EQ (panel (i).getBounds(), gui().getLayout().blockPanels[(size_t) i]);
            EXPECT_EQ (panel (i).getStepSizeBox().getComponentID(), "stepsize_block" + String (i + 1));
        }
    }

    // The panels come first, under everything the main GUI adds later.
    EXPECT_EQ (gui().getIndexOfChildComponent (&panel (0)), 0);
}

TEST_F (SeqBlockInEditor, HighlightsFollowTheEnginesPlayingBlockAndStep)
{
    // Before playing, the chainer names block 1 at step 0.
    ASSERT_EQ (processor->getCurrentBlockIndex(), 0);
    ASSERT_TRUE (runMessageLoopUntil (500, [&] { return panel (0).getStepLed().getLitStep() == processor->getCurrentStep(); }));
    EXPECT_EQ (panel (1).getStepLed().getLitStep(), -1);
    EXPECT_EQ (panel (2).getStepLed().getLitStep(), -1);
}

TEST_F (SeqBlockInEditor, RefreshAfterAPresetReappliesEveryPanelsStepSize)
{
    processor->setParamValueAt (ParamIndex::blockBase (2) + ParamIndex::seqSize, 6.0f / 7.0f);
    runMessageLoop (30);
    ASSERT_EQ (panel (2).getStepLed().getStepCount(), 7);

    // Whatever a panel showed, the refresh puts the block's size back.
    panel (2).getPitchLane().setStepCount (2);
    gui().refreshBlockPanels();
    runMessageLoop (30);

    EXPECT_EQ (panel (2).getPitchLane().getStepCount(), 7);
    EXPECT_FALSE (panel (2).getStepLed().isResetPending());
    EXPECT_EQ (panel (0).getStepLed().getStepCount(), 4);
}

//==============================================================================
namespace
{
class SeqBlockInWindow : public SeqBlockInEditor
{
protected:
    void SetUp() override
    {
        if (skipWithoutDisplay())
            GTEST_SKIP() << "needs a display (run under xvfb-run)";

        openEditor (true);
        editor().setSize (954, 702);
        runMessageLoop (50);
    }

    /** A press and release at a point of a component, through the window's peer. */
    void pressAt (Component& target, Point<int> local)
    {
        EditorFixture::pressAt (target, local.toFloat());
    }

    float stepValue (int block, int lane, int step)
    {
        return processor->getParamValueAt (ParamIndex::stepParam (block, lane, step));
    }
};
} // namespace

TEST_F (SeqBlockInWindow, PressesOnTheButtonRowsSelectSnapshotAndDirection)
{
    auto& snapshots = panel (1).getSnapshotButtons();
    const int snapshotIndex = ParamIndex::blockBase (1) + ParamIndex::seqSnapshot;

    for (const int i : { 5, 2, 7, 0 })
    {
        pressAt (snapshots, snapshots.getButton (i).getBounds().getCentre());
        EXPECT_FLOAT_EQ (processor->getParamValueAt (snapshotIndex) * 7.0f, (float) i) << i;
        EXPECT_TRUE (runMessageLoopUntil (300, [&] { return snapshots.getButton (i).getToggleState(); })) << i;
    }

    auto& directions = panel (2).getDirectionButtons();

    for (const int i : { 2, 1, 0 })
    {
        pressAt (directions, directions.getButton (i).getBounds().getCentre());
        EXPECT_FLOAT_EQ (processor->getParamValueAt (ParamIndex::blockBase (2) + ParamIndex::seqDir) * 2.0f, (float) i) << i;
    }
}

TEST_F (SeqBlockInWindow, ArrowAndResetButtonsReachTheProcessorThroughTheEditor)
{
    for (int s = 0; s < 4; ++s)
        processor->setParamValueAt (ParamIndex::stepParam (0, ParamIndex::pitch, s), (float) (s + 1) / 11.0f);

    auto& arrows = panel (0).getShiftArrows();
    pressAt (arrows, arrows.getButton (1).getBounds().getCentre());   // ">"
    EXPECT_FLOAT_EQ (stepValue (0, ParamIndex::pitch, 0) * 11.0f, 4.0f);
    EXPECT_FLOAT_EQ (stepValue (0, ParamIndex::pitch, 1) * 11.0f, 1.0f);

    // The bars show the rotated values at once.
    EXPECT_EQ (panel (0).getPitchLane().getBar (0).getValue(), 4.0);

    // Column 3 is velocity: its reset button puts the used steps back to 0.8.
    processor->setParamValueAt (ParamIndex::stepParam (0, ParamIndex::velo, 0), 0.1f);
    auto& grid = panel (0).getRndRstPanel();
    pressAt (grid, grid.getResetButton (3).getBounds().getCentre());
    EXPECT_FLOAT_EQ (stepValue (0, ParamIndex::velo, 0), 0.8f);
}
