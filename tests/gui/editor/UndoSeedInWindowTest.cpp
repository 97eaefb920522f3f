// The seed box and the Undo button in a real window: pointer events go
// through the window's peer, so focus moves as it does for a user.

#include "EditorTestSupport.h"

#include "gui/panels/SettingPanel_Main.h"

using namespace juce;
using namespace edtest;

namespace
{
class UndoSeedInWindow : public EditorFixture
{
protected:
    void SetUp() override
    {
        if (skipWithoutDisplay())
            GTEST_SKIP() << "needs a display (run under xvfb-run)";

        processor->getTabIndexValue() = (int) SettingPanel_Main::settingTab;
        openEditor (true);
        editor().setSize (954, 702);
        runMessageLoop (300);
    }

    /** A click at the middle of a component, through the window's peer. */
    void pressAt (Component& target)
    {
        EditorFixture::pressAt (target, target.getLocalBounds().getCentre().toFloat(), 20);
    }

    Label& seedBox()   { return gui().getSettingsPanel()->getVariousSettingsPanel().getRandomSeedRow().getSeedBox(); }

    /** Types a seed into the box and, without Return, clicks Undo. */
    void typeSeedThenClickUndo (const String& seed)
    {
        pressAt (seedBox());
        auto* typing = seedBox().getCurrentTextEditor();
        ASSERT_NE (typing, nullptr);
        typing->setText (seed, true);

        pressAt (*gui().getUndoButton());
        runMessageLoop (150);
    }
};
} // namespace

TEST_F (UndoSeedInWindow, UndoRightAfterTypingASeedTakesTheTypedSeedBack)
{
    // A step edit first, then a seed typed into the box; the user clicks Undo
    // without pressing Return.
    processor->setParamValueAt (ParamIndex::stepParam (0, ParamIndex::velo, 0), 0.25f);
    runMessageLoop (150);

    ASSERT_TRUE (seedBox().isShowing());
    ASSERT_NO_FATAL_FAILURE (typeSeedThenClickUndo ("4321"));

    // The click took the typed seed back, as the one change made last, and
    // the box shows it; the step edit is the next undo.
    EXPECT_EQ (processor->getRandomSeed(), 0u);
    EXPECT_EQ (seedBox().getText(), "Off");
    EXPECT_EQ (processor->getParamValueAt (ParamIndex::stepParam (0, ParamIndex::velo, 0)), 0.25f);

    pressAt (*gui().getUndoButton());
    runMessageLoop (150);
    EXPECT_EQ (processor->getParamValueAt (ParamIndex::stepParam (0, ParamIndex::velo, 0)), 0.8f);

    // Redo twice brings both back: the typed seed was entered, then undone.
    pressAt (*gui().getRedoButton());
    pressAt (*gui().getRedoButton());
    runMessageLoop (150);
    EXPECT_EQ (processor->getParamValueAt (ParamIndex::stepParam (0, ParamIndex::velo, 0)), 0.25f);
    EXPECT_EQ (processor->getRandomSeed(), 4321u);
    EXPECT_EQ (seedBox().getText(), "4321");
}

TEST_F (UndoSeedInWindow, OnAFreshInstanceTheFirstUndoClickAfterTypingASeedUndoesIt)
{
    // Nothing to undo yet: the Undo button is disabled when the pointer goes
    // down on it, and only that press enters the typed seed.
    runMessageLoop (300);
    ASSERT_FALSE (gui().getUndoButton()->isEnabled());

    ASSERT_NO_FATAL_FAILURE (typeSeedThenClickUndo ("4321"));

    EXPECT_EQ (processor->getRandomSeed(), 0u) << "one click on Undo takes the typed seed back";
    EXPECT_EQ (seedBox().getText(), "Off");
}
