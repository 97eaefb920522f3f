// Snapshots of the block steps and the chain steps: the trees' layout and
// defaults, write-through, recall (into the parameters and the engine),
// copy/paste, and the lock-free path taken by changes from other threads.

#include "StateTestSupport.h"
#include "plugin/ProcessorHarness.h"

#include <thread>

using namespace StateTest;

namespace
{
    // Lane stems in the order the block snapshots store them. Property i of a snapshot is stems[i
    // % 7] plus step number i / 7 + 1, so all seven lanes of step 1 come before step 2. Later
    // tests index this array with ParamIndex lane values, so its order must match theirs.
    const juce::StringArray stems { "pitch_step", "onoff_step", "oct_step", "velo_step",
                                    "gate_step", "prob_step", "aux_step" };
}

//==============================================================================
TEST (Snapshots, FreshBlockTreeHasTheDefaultLayoutValuesAndPropertyOrder)
{
    // A bare processor already holds the default trees. No setup call is needed before reading
    // them.
    DararAudioProcessor p;
    const auto tree = p.getSnapshotTrees().getSeqBlockTree();

    ASSERT_EQ (tree.getType().toString(), "seqblock_snapshot_main");
    ASSERT_EQ (tree.getNumChildren(), 3);

    // Expected default per lane, in stems order. The velocity default is 0.8f widened to double
    // because stored values pass through float; a plain 0.8 would not compare equal.
    const double laneDefaults[] = { 0.0, 1.0, 0.5, (double) 0.8f, 0.5, 1.0, 0.0 };

    for (int b = 0; b < 3; ++b)
    {
        const auto block = tree.getChild (b);
        ASSERT_EQ (block.getType().toString(), "SeqBlock" + juce::String (b + 1));
        ASSERT_EQ (block.getNumChildren(), 8);

        for (int n = 0; n < 8; ++n)
        {
            const auto snapshot = block.getChild (n);
            ASSERT_EQ (snapshot.getType().toString(), "snapshot" + juce::String (n + 1));
            // 56 = 8 steps × 7 lanes.
            ASSERT_EQ (snapshot.getNumProperties(), 56);

            for (int i = 0; i < 56; ++i)
            {
                // Example: i = 17 gives step 2 and lane 3, so the property expected is
                // "velo_step3".
                const int step = i / 7, lane = i % 7;
                const auto name = snapshot.getPropertyName (i).toString();
                EXPECT_EQ (name, stems[lane] + juce::String (step + 1));
                // Values must be stored as doubles. The loaded-tree test further down shows that a
                // string value can also occur.
                EXPECT_TRUE (snapshot.getProperty (name).isDouble()) << name;
                EXPECT_EQ ((double) snapshot.getProperty (name), laneDefaults[lane]) << name;
            }
        }
    }

    // The processor's own stem list must equal this copy, or the layout checks above would test a
    // different order than the code uses.
    EXPECT_EQ (p.laneStems, stems);
}

TEST (Snapshots, FreshChainTreeHoldsTheChainDefaultsInSnapshotOneAndZeroToSevenElsewhere)
{
    DararAudioProcessor p;
    const auto tree = p.getSnapshotTrees().getChainTree();

    ASSERT_EQ (tree.getType().toString(), "bc_snapshot_main");
    ASSERT_EQ (tree.getNumChildren(), 8);

    for (int n = 0; n < 8; ++n)
    {
        const auto snapshot = tree.getChild (n);
        EXPECT_EQ (snapshot.getType().toString(), "snapshot" + juce::String (n + 1));
        ASSERT_EQ (snapshot.getNumProperties(), 16);

        for (int k = 0; k < 16; ++k)
        {
            EXPECT_EQ (snapshot.getPropertyName (k).toString(), "grid" + juce::String (k + 1));

            // Snapshot 1 received the chain-step defaults through the
            // write-through while the parameters were created.
            const double expected = n == 0 ? (double) ((float) (k % 3) * 0.14285714285f)
                                            : (double) (k % 8) * 0.14285714285;
            // Snapshot 1 is computed in float because it came through the parameters; the others
            // were built directly in double. Example for k = 10: snapshot 1 expects (float) 1 ×
            // factor, and the other snapshots expect 2 × factor.
            EXPECT_EQ ((double) snapshot.getProperty ("grid" + juce::String (k + 1)), expected) << n << "/" << k;
        }
    }
}

TEST (Snapshots, SelectorValuesMapToSnapshotIndices)
{
    DararAudioProcessor p;

    // The cases pin the mapping from a normalised selector value to a snapshot index: the exact
    // sevenths, both ends, 0.99 giving 7 and 0.5 giving 3. Any change in rounding shows up here.
    const struct { float normalised; int expected; } cases[] = {
        { 0.0f, 0 }, { 1.0f / 7.0f, 1 }, { 6.0f / 7.0f, 6 }, { 1.0f, 7 }, { 0.99f, 7 }, { 0.5f, 3 }
    };

    for (const auto& c : cases)
    {
        // The same normalised value goes to block 2's selector and to the chain selector, so both
        // mappings must agree.
        p.setParamValueAt (selectorIndex (1), c.normalised);
        p.setParamValueAt (ParamIndex::chainerSnapshot, c.normalised);
        EXPECT_EQ (p.getSelectedSeqBlockSnapshot (1), c.expected) << c.normalised;
        EXPECT_EQ (p.getSelectedChainSnapshot(), c.expected) << c.normalised;
    }
}

//==============================================================================
TEST (Snapshots, WriteThroughChangesOnlyThatPropertyOfTheSelectedSnapshot)
{
    DararAudioProcessor p;
    // setReal takes the real index, so 3.0 selects the fourth snapshot.
    setReal (p, selectorIndex (1), 3.0f);   // block 2 shows snapshot 4

    // createCopy is needed because a ValueTree is a shared handle. Without the copy, before would
    // follow every later change.
    const auto before = p.getSnapshotTrees().getSeqBlockTree().createCopy();
    // Block and step are zero-based here. Block 1 and step 2 land in "SeqBlock2" as "velo_step3".
    setReal (p, stepIndex (1, ParamIndex::velo, 2), 0.25f);
    const auto after = p.getSnapshotTrees().getSeqBlockTree();

    EXPECT_EQ (treeStep (p, 1, 3, "velo_step3"), 0.25);

    // Put the one expected change back: everything else must be as before.
    auto restored = after.createCopy();
    // Putting back the single expected change and then comparing whole trees proves that no other
    // property or snapshot was touched.
    restored.getChildWithName ("SeqBlock2").getChildWithName ("snapshot4")
            .setProperty ("velo_step3", before.getChildWithName ("SeqBlock2").getChildWithName ("snapshot4")
                                              .getProperty ("velo_step3"), nullptr);
    EXPECT_TRUE (restored.isEquivalentTo (before));
}

TEST (Snapshots, WriteThroughStoresNormalisedLaneValues)
{
    // Real parameter values and what the tree should hold after normalising. Pitch is scaled by
    // the factor shown, in float, so 11 only nearly reaches 1 and the float rounding gives exactly
    // 1.0. An oct value of 3 stores 0.75. Gate and aux are already in 0..1 and are stored as
    // widened floats.
    const struct { int lane; float real; double stored; } cases[] = {
        { ParamIndex::pitch, 11.0f, 1.0 },                                   // 0.9999999999 as a float
        { ParamIndex::pitch, 5.0f,  (double) (5.0f * 0.0909090909f) },
        { ParamIndex::oct,   3.0f,  0.75 },
        { ParamIndex::onoff, 0.0f,  0.0 },
        { ParamIndex::gate,  0.3f,  (double) 0.3f },
        { ParamIndex::aux,   0.7f,  (double) 0.7f },
    };

    DararAudioProcessor p;

    for (const auto& c : cases)
    {
        // Zero-based step 4 becomes property suffix "5". No selector was set, so the write lands
        // in snapshot 1 of block 1.
        setReal (p, stepIndex (0, c.lane, 4), c.real);
        EXPECT_EQ (treeStep (p, 0, 0, stems[c.lane] + "5"), c.stored) << stems[c.lane] << " " << c.real;
    }
}

TEST (Snapshots, ChainStepsAreWrittenIntoTheSelectedChainSnapshot)
{
    DararAudioProcessor p;
    // Real value 5 selects chain snapshot 6 (index 5), which recalls that snapshot's steps into
    // the parameters.
    setReal (p, ParamIndex::chainerSnapshot, 5.0f);
    // Snapshot 1 is kept as a copy to show that the write reaches only the selected chain
    // snapshot.
    const auto untouched = p.getSnapshotTrees().getChainTree().getChild (0).createCopy();

    setReal (p, chainStepIndex (2), 1.0f);   // recall of snapshot 6 first set it to 2

    // Chain steps are stored as real × factor computed in float. The real value 1 gives the float
    // factor widened to double.
    EXPECT_EQ (treeGrid (p, 5, 2), (double) (1.0f * 0.14285714285f));
    EXPECT_TRUE (p.getSnapshotTrees().getChainTree().getChild (0).isEquivalentTo (untouched));
}

//==============================================================================
TEST (Snapshots, ReselectingASnapshotBringsBackItsEditAndTheEnginePlaysIt)
{
    // The harness adds a reachable engine, play() and a MIDI log to the processor.
    ProcessorHarness h;
    auto& p = h.proc();

    setReal (p, selectorIndex (0), 1.0f);                       // snapshot 2
    setReal (p, stepIndex (0, ParamIndex::pitch, 0), 5.0f);     // edit step 1
    setReal (p, selectorIndex (0), 0.0f);                       // snapshot 1

    // Snapshot 1 still has its default pitch of 0, so the edit went only into snapshot 2.
    EXPECT_EQ (getReal (p, stepIndex (0, ParamIndex::pitch, 0)), 0.0f);
    // getPitch takes a zero-based snapshot and step. The engine's snapshot 1 kept its default as
    // well.
    EXPECT_EQ (h.engine().getBlock (0).getPitch (0, 0), 0.0f);

    setReal (p, selectorIndex (0), 1.0f);                       // snapshot 2 again

    // The value made a round trip through the normalised float, so only near equality holds.
    EXPECT_NEAR (getReal (p, stepIndex (0, ParamIndex::pitch, 0)), 5.0f, 1.0e-5f);
    // Reselecting makes the engine play zero-based snapshot 1, where the edit is held.
    EXPECT_EQ (h.engine().getBlock (0).getCurrentSnapshot(), 1);
    EXPECT_NEAR (h.engine().getBlock (0).getPitch (1, 0), 5.0f, 1.0e-5f);

    // The chain starts on block 1, whose first step now sounds base note + 5.
    h.play (8);
    const auto notes = h.log.noteOnNotes();
    ASSERT_FALSE (notes.empty());
    // With the base note of 48, the first note-on must be 53.
    EXPECT_EQ (notes.front(), 48 + 5);
}

TEST (Snapshots, RecallGivesTheEngineEveryValueAlsoWhereTheParameterDidNotChange)
{
    DararAudioProcessor p;
    auto& engine = p.getEngine();

    // Snapshot 1 of block 1 and of the chain get values the engine's other
    // snapshots do not have; pasting copies them into snapshot 2 of the trees.
    setReal (p, stepIndex (0, ParamIndex::pitch, 0), 7.0f);
    setReal (p, stepIndex (0, ParamIndex::velo, 1), 0.3f);
    setReal (p, chainStepIndex (0), 2.0f);

    // These selection fields are 1-based: snapshot 1 of block 1 goes to snapshot 2 of block 1. The
    // chain paste below does the same with chain snapshots.
    p.copyFromBlock = 1; p.copyFromSnap = 1; p.pasteToBlock = 1; p.pasteToSnap = 2;
    p.pasteSeqBlockSnapshots();
    p.chainCopyFrom = 1; p.chainPasteTo = 2;
    p.pasteChainSnapshots();

    // These preconditions show that the paste changed only the trees and not the engine. The
    // checks below can therefore pass only if recall itself pushes values into the engine.
    ASSERT_EQ (engine.getBlock (0).getPitch (1, 0), 0.0f);
    ASSERT_EQ (engine.getChainer().getChainEntry (1, 0), 0);

    // Selecting snapshot 2 recalls values equal to the current parameters:
    // no parameter changes, yet the engine's snapshot 2 must hold them.
    setReal (p, selectorIndex (0), 1.0f);
    // Real 1 selects chain snapshot 2, whose pasted values equal the current chain parameters.
    setReal (p, ParamIndex::chainerSnapshot, 1.0f);

    EXPECT_NEAR (engine.getBlock (0).getPitch (1, 0), 7.0f, 1.0e-5f);
    EXPECT_NEAR (engine.getBlock (0).getVelo (1, 1), 0.3f, 1.0e-6f);
    // Chain step value 2 becomes entry 2 of the engine's chain snapshot 2.
    EXPECT_EQ (engine.getChainer().getChainEntry (1, 0), 2);
}

TEST (Snapshots, RecallingAnEqualChainDoesNotMoveTheChainPosition)
{
    DararAudioProcessor p;
    // Real 5 selects the random-walk direction named in the comment, so any spurious first-step
    // change would show as a moved position.
    setReal (p, ParamIndex::chainerSeqDir, 5.0f);   // random walk: every first-step change moves it

    p.chainCopyFrom = 1; p.chainPasteTo = 2;
    p.pasteChainSnapshots();

    // The chain position is taken right before the recall, and it must be the same afterwards.
    const int before = p.getEngine().getChainer().getPosition();
    setReal (p, ParamIndex::chainerSnapshot, 1.0f);

    EXPECT_EQ (p.getEngine().getChainer().getPosition(), before);
    // Entries 0 and 2 keep the fresh snapshot-1 defaults (k % 3 gives 0 and 2), which the paste
    // copied into snapshot 2.
    EXPECT_EQ (p.getEngine().getChainer().getChainEntry (1, 0), 0);
    EXPECT_EQ (p.getEngine().getChainer().getChainEntry (1, 2), 2);
}

TEST (Snapshots, ChainSnapshotRecallSetsTheChainSteps)
{
    DararAudioProcessor p;
    // A fresh snapshot 3 holds (k % 8) × factor, so recalling it must give real chain steps of k %
    // 8. The loose tolerance covers the scaling.
    setReal (p, ParamIndex::chainerSnapshot, 2.0f);   // snapshot 3: fresh 0..7, 0..7

    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR (getReal (p, chainStepIndex (k)), (float) (k % 8), 1.0e-4f) << k;
}

//==============================================================================
TEST (Snapshots, BlockPasteFollowsTheSelectionRules)
{
    // A paste selection and the (source, target) snapshot pairs it must copy. Each case also says
    // whether the four selection fields are reset to 0 afterwards.
    struct Case
    {
        const char* name;
        int fromBlock, fromSnap, toBlock, toSnap;
        bool selectionsCleared;
        std::vector<std::pair<int, int>> copies;   // (source snapshot, target snapshot), 1-based
    };

    // A snapshot value of 9 stands for all eight. With a source of 9, the target snapshot 4 is
    // ignored and 1..8 go to 1..8. With one source and a target of 9, it goes into every target.
    // Only the one-to-one cases reset the selection.
    const Case cases[] = {
        { "all to all",   1, 9, 3, 4, false, { {1,1},{2,2},{3,3},{4,4},{5,5},{6,6},{7,7},{8,8} } },
        { "one to all",   1, 2, 2, 9, false, { {2,1},{2,2},{2,3},{2,4},{2,5},{2,6},{2,7},{2,8} } },
        { "one to one",   1, 3, 2, 6, true,  { {3,6} } },
        { "same place",   2, 5, 2, 5, true,  { {5,5} } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        DararAudioProcessor p;

        // Distinct values in every snapshot of the source block.
        for (int n = 0; n < 8; ++n)
        {
            // Each pass selects snapshot n and then edits it. Snapshot n + 1 of the source block
            // ends with pitch n + 1 at step 1 and gate 0.1 × n at step 8.
            setReal (p, selectorIndex (c.fromBlock - 1), (float) n);
            setReal (p, stepIndex (c.fromBlock - 1, ParamIndex::pitch, 0), (float) n + 1.0f);
            setReal (p, stepIndex (c.fromBlock - 1, ParamIndex::gate, 7), 0.1f * (float) n);
        }

        const auto before = p.getSnapshotTrees().getSeqBlockTree().createCopy();

        p.copyFromBlock = c.fromBlock; p.copyFromSnap = c.fromSnap;
        p.pasteToBlock = c.toBlock;    p.pasteToSnap = c.toSnap;
        p.pasteSeqBlockSnapshots();

        const auto after = p.getSnapshotTrees().getSeqBlockTree();

        for (const auto& [from, to] : c.copies)
        {
            // The source comes from the copy taken before the paste, so pasting onto the source
            // block itself ("same place") is still checked against the original values.
            const auto source = before.getChild (c.fromBlock - 1).getChild (from - 1);
            const auto target = after.getChild (c.toBlock - 1).getChild (to - 1);

            for (int i = 0; i < source.getNumProperties(); ++i)
            {
                const auto name = source.getPropertyName (i);
                // Pasted values pass through float, so the expected value is the source rounded to
                // float and widened again.
                EXPECT_EQ ((double) target.getProperty (name), (double) (float) (double) source.getProperty (name))
                    << from << "->" << to << " " << name.toString();
            }
        }

        // Either all four fields are 0 or the case expects them kept. A partial reset would fail
        // both ways.
        EXPECT_EQ (p.copyFromBlock == 0 && p.copyFromSnap == 0 && p.pasteToBlock == 0 && p.pasteToSnap == 0,
                   c.selectionsCleared);

        // The target block's parameters now show its selected snapshot.
        const int shown = p.getSelectedSeqBlockSnapshot (c.toBlock - 1);
        // The selected snapshot index is zero-based, so it addresses the child directly.
        const auto shownNode = after.getChild (c.toBlock - 1).getChild (shown);
        // After the paste, the target block's parameters must show its selected snapshot, even
        // when that snapshot was among the targets.
        EXPECT_NEAR (p.getParamValueAt (stepIndex (c.toBlock - 1, ParamIndex::pitch, 0)),
                     (float) (double) shownNode.getProperty ("pitch_step1"), 1.0e-6f);
    }
}

TEST (Snapshots, PasteWithAnIncompleteOrInvalidSelectionDoesNothing)
{
    // Each row is fromBlock, fromSnap, toBlock, toSnap. The rows cover 0 in each field, block 4
    // beyond the three blocks, snapshot 10 beyond 9, and a negative block.
    const int selections[][4] = { { 0, 1, 2, 1 }, { 1, 0, 2, 1 }, { 1, 1, 0, 1 }, { 1, 1, 2, 0 },
                                  { 4, 1, 2, 1 }, { 1, 10, 2, 1 }, { -1, 1, 2, 1 } };

    for (const auto& s : selections)
    {
        DararAudioProcessor p;
        // This makes snapshot 1 of block 1 differ from the others, so a paste that wrongly went
        // ahead could change the tree.
        setReal (p, stepIndex (0, ParamIndex::pitch, 0), 9.0f);
        const auto before = p.getSnapshotTrees().getSeqBlockTree().createCopy();

        p.copyFromBlock = s[0]; p.copyFromSnap = s[1]; p.pasteToBlock = s[2]; p.pasteToSnap = s[3];
        p.pasteSeqBlockSnapshots();

        EXPECT_TRUE (p.getSnapshotTrees().getSeqBlockTree().isEquivalentTo (before))
            << s[0] << " " << s[1] << " " << s[2] << " " << s[3];
    }

    DararAudioProcessor p;
    const auto before = p.getSnapshotTrees().getChainTree().createCopy();
    // A chain paste with target 0, or with source 9, must leave the chain tree unchanged.
    p.chainCopyFrom = 3; p.chainPasteTo = 0;
    p.pasteChainSnapshots();
    p.chainCopyFrom = 9; p.chainPasteTo = 1;
    p.pasteChainSnapshots();
    EXPECT_TRUE (p.getSnapshotTrees().getChainTree().isEquivalentTo (before));
}

TEST (Snapshots, ChainPasteToAllLeavesTheSourceAndClearsTheSelection)
{
    DararAudioProcessor p;
    // Snapshot 3 is edited, then snapshot 1 is reselected, so the parameters show snapshot 1 when
    // the paste happens.
    setReal (p, ParamIndex::chainerSnapshot, 2.0f);
    setReal (p, chainStepIndex (0), 2.0f);
    setReal (p, chainStepIndex (15), 1.0f);
    setReal (p, ParamIndex::chainerSnapshot, 0.0f);

    const auto source = p.getSnapshotTrees().getChainTree().getChild (2).createCopy();

    p.chainCopyFrom = 3;
    // Target 9 pastes into all eight chain snapshots.
    p.chainPasteTo = 9;
    p.pasteChainSnapshots();

    const auto tree = p.getSnapshotTrees().getChainTree();

    // Values are copied unchanged. Snapshot 1 is selected and so recalled:
    // its write-through then stores them back through the parameters.
    for (int n = 1; n < 8; ++n)
        for (int k = 0; k < 16; ++k)
            EXPECT_TRUE (tree.getChild (n).getProperty ("grid" + juce::String (k + 1))
                         == source.getProperty ("grid" + juce::String (k + 1))) << n << "/" << k;

    // Snapshot 1 is written back through the float parameters, so it only comes near the source
    // values.
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR ((double) tree.getChild (0).getProperty ("grid" + juce::String (k + 1)),
                     (double) source.getProperty ("grid" + juce::String (k + 1)), 1.0e-6) << k;

    // The source snapshot 3 must still hold exactly what it held before.
    EXPECT_TRUE (tree.getChild (2).isEquivalentTo (source));
    EXPECT_EQ (p.chainCopyFrom, 0);
    EXPECT_EQ (p.chainPasteTo, 0);

    // Snapshot 1 is selected: the pasted chain is recalled into the parameters.
    EXPECT_NEAR (getReal (p, chainStepIndex (0)), 2.0f, 1.0e-4f);
    EXPECT_NEAR (getReal (p, chainStepIndex (15)), 1.0f, 1.0e-4f);
}

//==============================================================================
namespace
{
    // Records each property change together with the thread that reported it. This shows whether
    // tree updates happen during the other thread's writes or during synchronise.
    struct TreeChangeRecorder : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override
        {
            changes.push_back ({ property.toString(), std::this_thread::get_id() });
        }

        std::vector<std::pair<juce::String, std::thread::id>> changes;
    };
}

TEST (Snapshots, ChangesFromAnotherThreadReachTheTreesOnlyOnTheMessageThread)
{
    DararAudioProcessor p;
    auto tree = p.getSnapshotTrees().getSeqBlockTree();
    TreeChangeRecorder recorder;
    tree.addListener (&recorder);

    // Host automation: step values and a selector change (with its recall).
    std::thread automation ([&]
    {
        setReal (p, stepIndex (2, ParamIndex::aux, 6), 0.5f);
        setReal (p, selectorIndex (2), 1.0f);
        setReal (p, stepIndex (2, ParamIndex::prob, 0), 0.25f);
        setReal (p, chainStepIndex (3), 2.0f);
    });
    // The join makes sure all four writes are finished before the trees are inspected.
    automation.join();

    // No tree change was reported while the other thread wrote, yet the mirror already holds the
    // values.
    EXPECT_TRUE (recorder.changes.empty());
    EXPECT_EQ (p.getSnapshotTrees().readStep (2, 0, ParamIndex::aux, 6), 0.5f);
    // Block 3's selector moved to snapshot 2 before this write, so the prob value sits in
    // zero-based snapshot 1.
    EXPECT_EQ (p.getSnapshotTrees().readStep (2, 1, ParamIndex::prob, 0), 0.25f);

    // Pending values reach the trees here, on the calling thread, and the listener fires during
    // this call.
    p.getSnapshotTrees().synchronise();

    ASSERT_FALSE (recorder.changes.empty());

    for (const auto& change : recorder.changes)
        EXPECT_EQ (change.second, std::this_thread::get_id());

    EXPECT_EQ (treeStep (p, 2, 0, "aux_step7"), 0.5);
    EXPECT_EQ (treeStep (p, 2, 1, "prob_step1"), 0.25);
    // The chain selector was never moved, so the chain step went into chain snapshot 1.
    EXPECT_EQ (treeGrid (p, 0, 3), (double) (2.0f * 0.14285714285f));
    tree.removeListener (&recorder);
}

TEST (Snapshots, PendingValuesMissingFromALoadedTreeAreAppendedInTheOrderFirstWritten)
{
    // Only the chain tree gets defaults. The block tree comes from the loaded one below.
    SnapshotTrees trees;
    trees.buildDefaultChainTree();

    // A loaded tree with one block, one snapshot and one property, held as a string.
    juce::ValueTree loaded ("seqblock_snapshot_main");
    juce::ValueTree block ("SeqBlock1");
    juce::ValueTree snapshot ("snapshot1");
    snapshot.setProperty ("gate_step1", "0.25", nullptr);
    block.appendChild (snapshot, nullptr);
    loaded.appendChild (block, nullptr);
    trees.replaceSeqBlockTree (loaded);

    // velo_step3 is written twice, and its first write fixes its position. gate_step1 already
    // exists, so it keeps position 0 and takes the new double value.
    trees.storeStep (0, 0, ParamIndex::velo, 2, 0.5f);
    trees.storeStep (0, 0, ParamIndex::pitch, 0, 0.25f);
    trees.storeStep (0, 0, ParamIndex::velo, 2, 0.75f);
    trees.storeStep (0, 0, ParamIndex::gate, 0, 1.0f);

    const auto node = trees.getSeqBlockTree().getChildWithName ("SeqBlock1").getChildWithName ("snapshot1");
    // Three properties: the loaded gate, then velo and pitch in the order they were first written.
    ASSERT_EQ (node.getNumProperties(), 3);
    EXPECT_EQ (node.getPropertyName (0).toString(), "gate_step1");
    EXPECT_EQ (node.getPropertyName (1).toString(), "velo_step3");
    EXPECT_EQ (node.getPropertyName (2).toString(), "pitch_step1");
    EXPECT_EQ ((double) node.getProperty ("velo_step3"), 0.75);
    EXPECT_EQ ((double) node.getProperty ("gate_step1"), 1.0);

    // The missing blocks and snapshots were added, empty, so edits of them are kept.
    EXPECT_EQ (trees.getSeqBlockTree().getChildWithName ("SeqBlock3").getNumChildren(), 8);
    // Block 3, snapshot 8, step 8 are written zero-based. The added empty nodes receive the value.
    trees.storeStep (2, 7, ParamIndex::aux, 7, 0.5f);
    EXPECT_EQ ((double) trees.getSeqBlockTree().getChildWithName ("SeqBlock3").getChildWithName ("snapshot8")
                                .getProperty ("aux_step8"), 0.5);
}

TEST (Snapshots, ConcurrentWriteThroughAndSynchronisationLoseNoFinalValue)
{
    // Both default trees are built so every property already exists before the writes start.
    SnapshotTrees trees;
    trees.buildDefaultSeqBlockTree();
    trees.buildDefaultChainTree();
    std::atomic<bool> done { false };

    std::thread writer ([&]
    {
        // Each pass writes a mixed address. Example: i = 20 gives block 2, snapshot 4, lane 6,
        // step 2, so the value 20 goes to "aux_step3" in SeqBlock3/snapshot5. The values up to
        // 20000 are exact in float.
        for (int i = 1; i <= 20000; ++i)
        {
            trees.storeStep (i % 3, i % 8, i % 7, (i / 7) % 8, (float) i);
            trees.storeChainStep (i % 8, i % 16, (float) i);
        }

        done = true;
    });

    // The calling thread keeps synchronising while the writer runs, so flushes interleave with
    // writes.
    while (! done)
        trees.synchronise();

    writer.join();
    // This final pass after the join picks up writes made after the loop's last synchronise.
    trees.synchronise();

    // Whatever the interleaving, each tree entry ends with the mirror's value.
    const auto blockTree = trees.getSeqBlockTree();

    for (int b = 0; b < 3; ++b)
        for (int n = 0; n < 8; ++n)
            for (int lane = 0; lane < 7; ++lane)
                for (int s = 0; s < 8; ++s)
                    ASSERT_EQ ((float) (double) blockTree.getChild (b).getChild (n).getProperty (stems[lane] + juce::String (s + 1)),
                               trees.readStep (b, n, lane, s));

    for (int n = 0; n < 8; ++n)
        for (int k = 0; k < 16; ++k)
            ASSERT_EQ ((float) (double) trees.getChainTree().getChild (n).getProperty ("grid" + juce::String (k + 1)),
                       trees.readChainStep (n, k));
}
