// Undo and redo: parameter changes less than 50 ms apart form one undo step,
// and undoing a step edit also puts it back into the selected snapshot.

#include "StateTestSupport.h"

using namespace StateTest;

namespace
{
    /** Lets the undo timer close the current step. */
    void settle()   { runMessageLoop (150); }

    /** Long enough without changes for the value-tree state to poll its
        parameters at its slowest (every 500 ms): grouping must not depend
        on when that poll happens. */
    void settleLong()   { runMessageLoop (1200); }

    double nowMs()  { return juce::Time::getMillisecondCounterHiRes(); }
}

TEST (UndoRedo, ChangesCloserThanFiftyMillisecondsFormOneStep)
{
    const struct { const char* name; int gapMs; int expectedSteps; } cases[] = {
        { "20 ms apart", 20, 1 },
        { "100 ms apart", 100, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        DararAudioProcessor p;
        settleLong();

        const int a = stepIndex (0, ParamIndex::pitch, 0), b = stepIndex (0, ParamIndex::pitch, 1);
        setReal (p, a, 3.0f);
        const auto firstAt = nowMs();
        runMessageLoop (c.gapMs);
        setReal (p, b, 4.0f);
        const auto gap = nowMs() - firstAt;

        if (c.expectedSteps == 1 && gap >= 45.0)
            GTEST_SKIP() << "the machine was too busy to keep the gap short (" << gap << " ms)";

        settle();

        ASSERT_TRUE (p.undo());
        EXPECT_EQ (getReal (p, b), 0.0f);
        EXPECT_EQ (getReal (p, a), c.expectedSteps == 1 ? 0.0f : 3.0f);

        if (c.expectedSteps == 2)
        {
            ASSERT_TRUE (p.undo());
            EXPECT_EQ (getReal (p, a), 0.0f);
        }

        // Redo brings everything back, step by step.
        for (int i = 0; i < c.expectedSteps; ++i)
            EXPECT_TRUE (p.redo());

        EXPECT_EQ (getReal (p, a), 3.0f);
        EXPECT_EQ (getReal (p, b), 4.0f);
    }
}

TEST (UndoRedo, ThreeQuickChangesAndOneLaterMakeTwoSteps)
{
    DararAudioProcessor p;
    settleLong();

    const auto start = nowMs();
    setReal (p, ParamIndex::root, 2.0f);
    runMessageLoop (10);
    setReal (p, ParamIndex::scale, 3.0f);
    runMessageLoop (10);
    setReal (p, ParamIndex::swing, 0.75f);
    const auto burst = nowMs() - start;

    runMessageLoop (110);   // well over 50 ms of quiet after the burst
    setReal (p, ParamIndex::globalOctave, 4.0f);
    settle();

    if (burst >= 45.0)
        GTEST_SKIP() << "the machine was too busy to keep the burst short (" << burst << " ms)";

    ASSERT_TRUE (p.undo());
    EXPECT_EQ (getReal (p, ParamIndex::globalOctave), 2.0f);
    EXPECT_EQ (getReal (p, ParamIndex::root), 2.0f);
    EXPECT_EQ (getReal (p, ParamIndex::swing), 0.75f);

    ASSERT_TRUE (p.undo());
    EXPECT_EQ (getReal (p, ParamIndex::root), 0.0f);
    EXPECT_EQ (getReal (p, ParamIndex::scale), 0.0f);
    EXPECT_EQ (getReal (p, ParamIndex::swing), 0.5f);
    EXPECT_EQ (p.getEngine().getRoot(), 0);
}

TEST (UndoRedo, UndoingAStepEditRestoresItInTheSelectedSnapshot)
{
    DararAudioProcessor p;
    setReal (p, selectorIndex (2), 4.0f);
    settle();

    setReal (p, stepIndex (2, ParamIndex::gate, 3), 0.9f);
    settle();
    ASSERT_EQ (treeStep (p, 2, 4, "gate_step4"), (double) 0.9f);

    ASSERT_TRUE (p.undo());
    EXPECT_EQ (getReal (p, stepIndex (2, ParamIndex::gate, 3)), 0.5f);
    EXPECT_EQ (treeStep (p, 2, 4, "gate_step4"), 0.5);
    EXPECT_EQ (p.getEngine().getBlock (2).getGate (4, 3), 0.5f);
}

TEST (UndoRedo, AnEditUndoneRightAwayIsTheOneUndone)
{
    DararAudioProcessor p;
    settle();

    setReal (p, ParamIndex::root, 4.0f);
    settle();
    setReal (p, ParamIndex::root, 9.0f);   // undo comes before the value-tree state's own timer

    ASSERT_TRUE (p.undo());
    EXPECT_EQ (getReal (p, ParamIndex::root), 4.0f);
}

TEST (UndoRedo, EmptyHistoryDoesNothing)
{
    DararAudioProcessor p;
    settle();
    const auto before = stateText (p);

    EXPECT_FALSE (p.undo());
    EXPECT_FALSE (p.redo());
    EXPECT_EQ (stateText (p), before);
}

//==============================================================================
// Undo steps across snapshot switches. Steps close as the undo timer would.

namespace
{
    void editorSet (DararAudioProcessor& p, int index, float normalised)
    {
        auto* param = p.getParameterAt (index);
        param->beginChangeGesture();
        param->setValueNotifyingHost (normalised);
        param->endChangeGesture();
    }

    void closeStep (DararAudioProcessor& p)   { p.timerCallback (0); }

    float stored (DararAudioProcessor& p, int block, int snapshot, int lane, int step)
    {
        return p.getSnapshotTrees().readStep (block, snapshot, lane, step);
    }
}

TEST (UndoRedo, UndoAndRedoAcrossASnapshotSwitchKeepEverySnapshotsEdits)
{
    // Block 1, snapshot 1: the velocity lane drawn, then the gate lane; pick
    // snapshot 2, then snapshot 1 again; undo twice, redo twice.
    DararAudioProcessor p;
    const float velo[] { 0.9f, 0.6f, 0.3f, 0.1f }, gate[] { 0.2f, 0.4f, 0.7f, 0.95f };

    for (int s = 0; s < 4; ++s)
        editorSet (p, stepIndex (0, ParamIndex::velo, s), velo[s]);
    closeStep (p);

    for (int s = 0; s < 4; ++s)
        editorSet (p, stepIndex (0, ParamIndex::gate, s), gate[s]);
    closeStep (p);

    editorSet (p, selectorIndex (0), 1.0f / 7.0f);
    closeStep (p);
    editorSet (p, selectorIndex (0), 0.0f);
    closeStep (p);

    auto expectSnapshotOneDrawn = [&] (const char* when)
    {
        SCOPED_TRACE (when);

        for (int s = 0; s < 4; ++s)
        {
            EXPECT_EQ (p.getParamValueAt (stepIndex (0, ParamIndex::velo, s)), velo[s]) << s;
            EXPECT_EQ (p.getParamValueAt (stepIndex (0, ParamIndex::gate, s)), gate[s]) << s;
            EXPECT_EQ (stored (p, 0, 0, ParamIndex::velo, s), velo[s]) << s;
            EXPECT_EQ (stored (p, 0, 0, ParamIndex::gate, s), gate[s]) << s;
            EXPECT_EQ (p.getEngine().getBlock (0).getVelo (0, s), velo[s]) << s;
        }
    };

    auto expectSnapshotTwoUntouched = [&] (const char* when)
    {
        SCOPED_TRACE (when);

        for (int s = 0; s < 8; ++s)
        {
            EXPECT_EQ (stored (p, 0, 1, ParamIndex::velo, s), 0.8f) << s;
            EXPECT_EQ (stored (p, 0, 1, ParamIndex::gate, s), 0.5f) << s;
        }
    };

    ASSERT_TRUE (p.undo());   // back on snapshot 2, which was never edited
    EXPECT_EQ (p.getSelectedSeqBlockSnapshot (0), 1);
    EXPECT_EQ (p.getParamValueAt (stepIndex (0, ParamIndex::velo, 0)), 0.8f);
    expectSnapshotTwoUntouched ("after one undo");

    ASSERT_TRUE (p.undo());   // snapshot 1 with both lanes drawn
    EXPECT_EQ (p.getSelectedSeqBlockSnapshot (0), 0);
    expectSnapshotOneDrawn ("after two undos");
    expectSnapshotTwoUntouched ("after two undos");

    ASSERT_TRUE (p.redo());
    ASSERT_TRUE (p.redo());
    expectSnapshotOneDrawn ("after two redos");
    expectSnapshotTwoUntouched ("after two redos");

    // The saved state agrees.
    const auto xml = p.createStateXml();
    EXPECT_EQ ((float) xml->getDoubleAttribute ("block1_velo_step1"), velo[0]);
    EXPECT_EQ ((float) xml->getDoubleAttribute ("block1_gate_step4"), gate[3]);

    // A third undo takes the gate drawing away, and only that.
    ASSERT_TRUE (p.undo());
    ASSERT_TRUE (p.undo());
    ASSERT_TRUE (p.undo());
    EXPECT_EQ (p.getParamValueAt (stepIndex (0, ParamIndex::velo, 2)), velo[2]);
    EXPECT_EQ (p.getParamValueAt (stepIndex (0, ParamIndex::gate, 2)), 0.5f);
    EXPECT_EQ (stored (p, 0, 0, ParamIndex::gate, 2), 0.5f);
}

TEST (UndoRedo, ASeedThatReadsAsTheSameSeedLeavesNothingToUndo)
{
    // An edit, then seed entries that change nothing: one undo takes the edit back.
    DararAudioProcessor p;
    setReal (p, ParamIndex::root, 5.0f);
    closeStep (p);

    for (const juce::int64 seed : { 0LL, -5LL, 3000000000LL })
        p.changeRandomSeed (seed);

    EXPECT_EQ (p.getRandomSeed(), 0u);
    ASSERT_TRUE (p.undo());
    EXPECT_EQ (getReal (p, ParamIndex::root), 0.0f);
    EXPECT_FALSE (p.getUndoManager().canUndo());
}
