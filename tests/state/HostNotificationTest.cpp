// What a host sees of parameter changes made inside the plug-in: the format
// wrappers listen to the processor, so a listener here stands for the host's
// copy of every parameter value.

#include "StateTestSupport.h"
#include "state/PresetFileActions.h"

#include <functional>
#include <thread>

using namespace StateTest;

namespace
{
    /** The host's copy of the parameter values, kept as a wrapper keeps it:
        from the values at attach time and every change reported since. */
    class HostCopy : private juce::AudioProcessorListener
    {
    public:
        explicit HostCopy (DararAudioProcessor& p) : processor (p)
        {
            for (int i = 0; i < ParamIndex::numParams; ++i)
                values.push_back (p.getParamValueAt (i));

            processor.addListener (this);
        }

        ~HostCopy() override  { processor.removeListener (this); }

        /** Indices where the host's copy differs from the plug-in's value. */
        std::vector<int> staleIndices() const
        {
            std::vector<int> stale;

            for (int i = 0; i < ParamIndex::numParams; ++i)
                if (values[(size_t) i] != processor.getParamValueAt (i))
                    stale.push_back (i);

            return stale;
        }

        std::vector<float> values;
        int reports = 0, gestures = 0, reportsOffMessageThread = 0, otherChanges = 0;

    private:
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            values[(size_t) index] = value;
            ++reports;

            if (! juce::MessageManager::existsAndIsCurrentThread())
                ++reportsOffMessageThread;
        }

        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override  { ++gestures; }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override    { ++gestures; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override  { ++otherChanges; }

        DararAudioProcessor& processor;
    };

    /** Snapshot 1 of block 1 and the chain get edits, snapshot 2 stays as it was. */
    void editSnapshotOne (DararAudioProcessor& p)
    {
        setReal (p, stepIndex (0, ParamIndex::pitch, 1), 7.0f);
        setReal (p, stepIndex (0, ParamIndex::velo, 3), 0.25f);
        setReal (p, stepIndex (0, ParamIndex::onoff, 5), 0.0f);
        setReal (p, chainStepIndex (1), 5.0f);
    }

    struct Operation
    {
        const char* name;
        std::function<void (DararAudioProcessor&)> run;
    };
}

TEST (HostNotification, EveryInternalChangeReachesTheHostsCopyWithoutAGesture)
{
    const Operation operations[] = {
        { "snapshot recall by the editor",  [] (auto& p) { setReal (p, selectorIndex (0), 1.0f); } },
        { "chain snapshot recall",          [] (auto& p) { setReal (p, ParamIndex::chainerSnapshot, 1.0f); } },
        { "block paste",                    [] (auto& p) { p.copyFromBlock = 1; p.copyFromSnap = 1; p.pasteToBlock = 2; p.pasteToSnap = 1;
                                                           p.pasteSeqBlockSnapshots(); } },
        { "rotation",                       [] (auto& p) { p.shiftSeqBlockSteps (1, 1); } },
        { "random lane",                    [] (auto& p) { p.rndRstSeqBlockLane (1, 2, 0); } },
        { "reset lane",                     [] (auto& p) { p.rndRstSeqBlockLane (1, 0, 1); } },
        { "random lane of all blocks",      [] (auto& p) { p.rndRstLaneAllBlocks (3, 0); } },
        { "random chain",                   [] (auto& p) { p.rndRstBlockChainer (0); } },
        { "initialise",                     [] (auto& p) { p.initializeAllParams(); } },
        { "state restore",                  [] (auto& p) { DararAudioProcessor other;
                                                           setReal (other, stepIndex (1, ParamIndex::gate, 2), 0.9f);
                                                           setReal (other, ParamIndex::scale, 4.0f);
                                                           const auto data = chunk (other);
                                                           p.setStateInformation (data.getData(), (int) data.getSize()); } },
        { "preset file load",               [] (auto& p) { TempFolder folder;
                                                           DararAudioProcessor other;
                                                           setReal (other, selectorIndex (2), 3.0f);
                                                           setReal (other, ParamIndex::swing, 0.8f);
                                                           const auto file = folder.write ("a.xml", stateText (other));
                                                           PresetFileActions (p).loadPresetFile (file); } },
    };

    for (const auto& operation : operations)
    {
        SCOPED_TRACE (operation.name);
        DararAudioProcessor p;
        editSnapshotOne (p);
        runMessageLoop (30);

        HostCopy host (p);
        operation.run (p);
        ASSERT_FALSE (host.staleIndices().empty()) << "the operation changed nothing";

        runMessageLoop (50);   // the processor's timer reports the changes

        EXPECT_EQ (host.staleIndices(), std::vector<int>{});
        EXPECT_EQ (host.gestures, 0);
        EXPECT_EQ (host.reportsOffMessageThread, 0);
        EXPECT_FALSE (p.hasParameterChangesForHost());
    }
}

TEST (HostNotification, RecallOnTheAudioThreadIsReportedLaterOnTheMessageThread)
{
    DararAudioProcessor p;
    editSnapshotOne (p);
    runMessageLoop (30);
    HostCopy host (p);

    // Host automation of the selector arrives on the audio thread, inside the
    // wrapper's own parameter callback: nothing may be reported from there.
    std::thread audio ([&p]
    {
        auto* selector = p.getParameterAt (selectorIndex (0));
        selector->setValueNotifyingHost (selector->convertTo0to1 (1.0f));
    });
    audio.join();

    EXPECT_EQ (host.reportsOffMessageThread, 1);        // the selector itself, by the host's own change
    EXPECT_TRUE (p.hasParameterChangesForHost());
    EXPECT_FALSE (host.staleIndices().empty());

    runMessageLoop (50);

    EXPECT_EQ (host.staleIndices(), std::vector<int>{});
    EXPECT_EQ (host.reportsOffMessageThread, 1);
    EXPECT_EQ (host.gestures, 0);
}

TEST (HostNotification, OnlyRealChangesAreReportedAndEachOnce)
{
    DararAudioProcessor p;
    editSnapshotOne (p);
    runMessageLoop (30);

    // Snapshot 2 gets the same content as snapshot 1: switching changes nothing.
    p.copyFromBlock = 1; p.copyFromSnap = 1; p.pasteToBlock = 1; p.pasteToSnap = 2;
    p.pasteSeqBlockSnapshots();
    runMessageLoop (30);

    HostCopy host (p);
    setReal (p, selectorIndex (0), 1.0f);
    runMessageLoop (50);
    EXPECT_EQ (host.reports, 1);   // the selector only: no step value changed

    // Two rotations of an eight-step lane set touch each used step twice;
    // one report per changed parameter follows.
    setReal (p, ParamIndex::blockBase (0) + ParamIndex::seqSize, 7.0f);
    runMessageLoop (30);
    const int before = host.reports;
    p.shiftSeqBlockSteps (1, 1);
    p.shiftSeqBlockSteps (1, 1);
    const int reported = p.notifyHostOfParameterChanges();
    EXPECT_EQ (reported, host.reports - before);
    runMessageLoop (30);
    EXPECT_EQ (host.staleIndices(), std::vector<int>{});
    EXPECT_LE (host.reports - before, ParamIndex::numLanes * ParamIndex::numStepsPerBlock + 1);
}

TEST (HostNotification, AReportEchoedBackAfterARecallDoesNotOverwriteTheNewSnapshot)
{
    DararAudioProcessor p;
    const int pitch2 = stepIndex (0, ParamIndex::pitch, 1);
    const int chain2 = chainStepIndex (1);
    editSnapshotOne (p);
    runMessageLoop (250);                                       // reported: pitch 7, chain step 5

    setReal (p, selectorIndex (0), 1.0f);                       // recall of snapshot 2 before the
    setReal (p, ParamIndex::chainerSnapshot, 1.0f);             // host has echoed the reports
    ASSERT_EQ (getReal (p, pitch2), 0.0f);

    // A VST3 host sends the reported values back as parameter changes.
    p.getParameterAt (pitch2)->setValueNotifyingHost (p.getParameterAt (pitch2)->convertTo0to1 (7.0f));
    p.getParameterAt (chain2)->setValueNotifyingHost (p.getParameterAt (chain2)->convertTo0to1 (5.0f));

    EXPECT_EQ (treeStep (p, 0, 1, "pitch_step2"), 0.0);
    EXPECT_EQ (getReal (p, pitch2), 0.0f);
    EXPECT_EQ (p.getEngine().getBlock (0).getPitch (1, 1), 0.0f);
    EXPECT_NEAR (treeGrid (p, 1, 1), 1.0 / 7.0, 1.0e-6);         // snapshot 2's own chain step
    EXPECT_NEAR (treeStep (p, 0, 0, "pitch_step2"), 7.0 / 11.0, 1.0e-6);

    // Once the recalled values are reported, the same value set through the
    // host is an edit like any other. (The reports go out from a timer of
    // 10 to 40 ms; a loaded machine may take a few turns.)
    runMessageLoop (250);
    p.getParameterAt (pitch2)->setValueNotifyingHost (p.getParameterAt (pitch2)->convertTo0to1 (7.0f));
    EXPECT_NEAR (treeStep (p, 0, 1, "pitch_step2"), 7.0 / 11.0, 1.0e-6);
    EXPECT_NEAR (getReal (p, pitch2), 7.0f, 1.0e-5f);
}

TEST (HostNotification, AnIdleProcessorStopsItsMessageTimerAndWakesForAChangeFromAnotherThread)
{
    constexpr int messageThreadTimer = 2;
    DararAudioProcessor p;
    editSnapshotOne (p);
    runMessageLoop (150);

    // Nothing left to do: the timer is stopped and nothing wakes the message thread.
    EXPECT_FALSE (p.isTimerRunning (messageThreadTimer));

    HostCopy host (p);
    std::thread other ([&p]
    {
        auto* selector = p.getParameterAt (selectorIndex (0));
        selector->setValueNotifyingHost (selector->convertTo0to1 (1.0f));
    });
    other.join();

    // The change on the other thread wakes the message thread's work, which
    // reports the recalled steps within the usual time ...
    runMessageLoop (50);
    EXPECT_EQ (host.staleIndices(), std::vector<int>{});

    // ... and the timer stops again once a turn finds nothing more to do.
    runMessageLoop (150);
    EXPECT_FALSE (p.isTimerRunning (messageThreadTimer));
}

// A host may hold a lock around its state call that its own callbacks take
// again (Ardour 7.3 loading a preset): the restore tells the host nothing
// while it runs, on the message thread or any other, and everything from the
// message thread's next turns.
TEST (HostNotification, AStateRestoreCallsTheHostOnlyAfterItReturns)
{
    DararAudioProcessor other;
    setReal (other, stepIndex (1, ParamIndex::gate, 2), 0.9f);
    setReal (other, selectorIndex (0), 2.0f);
    other.changeRandomSeed (4321);
    const auto data = chunk (other);

    for (const bool onMessageThread : { true, false })
    {
        SCOPED_TRACE (onMessageThread ? "on the message thread" : "on another thread");
        DararAudioProcessor p;
        editSnapshotOne (p);
        runMessageLoop (30);

        HostCopy host (p);
        const auto restore = [&] { p.setStateInformation (data.getData(), (int) data.getSize()); };

        if (onMessageThread)
            restore();
        else
            std::thread (restore).join();

        EXPECT_EQ (host.reports + host.gestures + host.otherChanges, 0);
        EXPECT_FALSE (host.staleIndices().empty());

        runMessageLoop (50);
        EXPECT_EQ (host.staleIndices(), std::vector<int>{});
        EXPECT_EQ (host.reportsOffMessageThread, 0);
        EXPECT_EQ (p.getRandomSeed(), 4321);
    }
}
