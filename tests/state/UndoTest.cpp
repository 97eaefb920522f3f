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
