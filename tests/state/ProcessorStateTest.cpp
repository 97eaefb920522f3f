// The saved state: the "DARAR" element's attributes and children, the order
// in which a state is applied, its exceptions, damaged states, the round trip
// through the host's binary chunk, and "Initialize All Param Values".

#include "StateTestSupport.h"
#include "plugin/ProcessorHarness.h"

#include <set>

using namespace StateTest;

namespace
{
    // Formats a normalised value with the same formatter the state writer uses, so these tests
    // compare values, not number formatting; a float is widened to double first, which is why 0.8f
    // is written "0.80000001192092895508" and not "0.8".
    juce::String numberText (float normalised)   { return StateXml::formatNumber ((double) normalised); }

    /** A state element of a processor, edited by the test, loaded into another. */
    std::unique_ptr<juce::XmlElement> stateOf (DararAudioProcessor& p)  { return p.createStateXml(); }

    /** Puts a processor into a state that differs from the defaults almost everywhere. */
    void makeBusy (DararAudioProcessor& p)
    {
        // For each of the three blocks the selector visits snapshots 0, 3 and 6 and fills all
        // eight steps of each, so several snapshots per block hold distinct, non-default content.
        for (int b = 0; b < 3; ++b)
        {
            for (int n = 0; n < 8; n += 3)
            {
                // Selecting the snapshot first makes the step writes below land in that snapshot.
                setReal (p, selectorIndex (b), (float) n);

                for (int s = 0; s < 8; ++s)
                {
                    // Mixing in s, n and b gives each step, snapshot and block its own pitch; for
                    // example b = 1, n = 3, s = 2 gives (10 + 3 + 1) % 12 = 2.
                    setReal (p, stepIndex (b, ParamIndex::pitch, s), (float) ((s * 5 + n + b) % 12));
                    setReal (p, stepIndex (b, ParamIndex::oct, s), (float) ((s + n) % 5));
                    setReal (p, stepIndex (b, ParamIndex::velo, s), 0.1f + 0.1f * (float) s);
                    setReal (p, stepIndex (b, ParamIndex::gate, s), 0.2f + 0.05f * (float) n);
                    // Only some steps are switched off: for block 0, steps 3 and 7 ((0 + 3) % 4
                    // and (0 + 7) % 4 are both 3).
                    setReal (p, stepIndex (b, ParamIndex::onoff, s), (s + b) % 4 == 3 ? 0.0f : 1.0f);
                }
            }

            // Sequence sizes 2, 3 and 4 for the three blocks differ from one another and from the
            // default.
            setReal (p, ParamIndex::blockBase (b) + ParamIndex::seqSize, (float) (b + 2));
        }

        // Chain snapshot 4 is selected before the sixteen chain steps are written, so they land in
        // that snapshot.
        setReal (p, ParamIndex::chainerSnapshot, 4.0f);
        // (k * 2) % 3 cycles 0, 2, 1, so the chain steps take three different values.
        for (int k = 0; k < 16; ++k)
            setReal (p, chainStepIndex (k), (float) ((k * 2) % 3));

        setReal (p, ParamIndex::chainerStepSize, 5.0f);
        setReal (p, ParamIndex::root, 3.0f);
        setReal (p, ParamIndex::scale, 2.0f);
        setReal (p, ParamIndex::globalOctave, 3.0f);
        setReal (p, ParamIndex::midiOutChannel, 4.0f);
        // Block 1 ends on snapshot 3, which the loop left alone, while blocks 0 and 2 stay on
        // snapshot 6, the last one the loop wrote.
        setReal (p, selectorIndex (1), 3.0f);
        p.setPresetName ("busy one");
    }
}

//==============================================================================
TEST (PluginState, FreshStateHoldsNormalisedParametersInTableOrder)
{
    DararAudioProcessor p;
    const auto xml = stateOf (p);

    ASSERT_TRUE (xml->hasTagName ("DARAR"));
    // Two fixed attributes come first, then one attribute for each of the 216 parameters.
    ASSERT_EQ (xml->getNumAttributes(), 2 + 216);
    EXPECT_EQ (xml->getAttributeName (0), "pluginVersion");
    // The version is a double written at full precision, the same way as the parameter values.
    EXPECT_EQ (xml->getAttributeValue (0), "1.1000000000000000888");
    EXPECT_EQ (xml->getAttributeName (1), "presetName");
    EXPECT_EQ (xml->getAttributeValue (1), "Preset");

    // Parameter attributes follow the processor's id table exactly, one for one, in table order.
    for (int i = 0; i < 216; ++i)
        EXPECT_EQ (xml->getAttributeName (2 + i), p.getIdList()[i]);

    // Each expected text is the default stored in normalised form: for example a sequence size of
    // 3 out of 7 steps is written as 3/7, and a real value halfway through its range is written
    // "0.5".
    const struct { const char* id; juce::String text; } cases[] = {
        { "block1_seq_size",     numberText (3.0f / 7.0f) },
        { "krt_goct",            "0.5" },
        { "krt_transp",          "0.5" },
        { "blockchainer_step2",  numberText (1.0f / 7.0f) },
        { "blockchainer_step16", "0" },
        { "transponoff",         "1" },
        { "block2_velo_step4",   "0.80000001192092895508" },
        { "midioutch",           "0" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (xml->getStringAttribute (c.id), c.text) << c.id;

    // Two child trees, block snapshots first and chain snapshots second; the loader finds them by
    // this position, as a later test shows.
    ASSERT_EQ (xml->getNumChildElements(), 2);
    EXPECT_TRUE (xml->getChildElement (0)->hasTagName ("seqblock_snapshot_main"));
    EXPECT_TRUE (xml->getChildElement (1)->hasTagName ("bc_snapshot_main"));

    const auto* velo = xml->getChildElement (0)->getChildByName ("SeqBlock1")->getChildByName ("snapshot1");
    EXPECT_EQ (velo->getStringAttribute ("velo_step1"), "0.80000001192092895508");
    EXPECT_EQ (velo->getStringAttribute ("onoff_step1"), "1");
    EXPECT_EQ (velo->getStringAttribute ("oct_step1"), "0.5");

    const auto* chain = xml->getChildElement (1);
    // Chain grid values are stored as multiples of 1/7; snapshot 1's grid3 holds 2/7 computed in
    // float.
    EXPECT_EQ (chain->getChildByName ("snapshot1")->getStringAttribute ("grid3"), numberText (2.0f * 0.14285714285f));
    EXPECT_EQ (chain->getChildByName ("snapshot1")->getStringAttribute ("grid4"), "0");
    // Here the value is computed in double, not float, so this default is written at double
    // precision and its text differs from numberText (3.0f / 7.0f).
    EXPECT_EQ (chain->getChildByName ("snapshot2")->getStringAttribute ("grid4"), StateXml::formatNumber (3 * 0.14285714285));
}

TEST (PluginState, ChunkRoundTripIsByteIdenticalAndPlaysTheSame)
{
    // Two separate harnesses, so each one plays and logs on its own.
    ProcessorHarness original, restored;
    makeBusy (original.proc());

    // A second chunk taken from the restored processor must match byte for byte, which means the
    // load brings back every attribute and both trees exactly.
    const auto first = chunk (original.proc());
    restored.proc().setStateInformation (first.getData(), (int) first.getSize());
    const auto second = chunk (restored.proc());

    EXPECT_EQ (first, second);
    EXPECT_EQ (restored.proc().getPresetName(), "busy one");

    // Both harnesses play the same length, so any difference in the restored state would show up
    // in the MIDI they log.
    original.play (400);
    restored.play (400);

    // Requiring more than ten note-ons keeps the comparison below from passing trivially on empty
    // logs.
    ASSERT_GT (original.log.noteOns().size(), 10u);
    ASSERT_EQ (original.log.size(), restored.log.size());

    for (size_t i = 0; i < original.log.size(); ++i)
    {
        // Both the sample position and the message text must match for every event, in the same
        // order.
        EXPECT_EQ (original.log[i].sample, restored.log[i].sample) << i;
        EXPECT_TRUE (original.log[i].message.getDescription() == restored.log[i].message.getDescription()) << i;
    }
}

TEST (PluginState, AbsentAttributesReadAsTheBottomOfTheRangeExceptTransposition)
{
    DararAudioProcessor p;
    // Transposition is switched off first, so the 1 expected below shows that the load set it, not
    // that it was left as it was.
    setReal (p, ParamIndex::transpositionOnOff, 0.0f);

    // A root with the right name and no attributes or children at all.
    juce::XmlElement empty ("DARAR");
    p.loadStateFromXml (&empty);

    // Each listed parameter falls to the bottom of its range (0), except transposition on/off,
    // which comes back as on.
    const struct { int index; float real; } cases[] = {
        { ParamIndex::transpositionOnOff, 1.0f },
        { ParamIndex::globalOctave, 0.0f },
        { ParamIndex::transposition, 0.0f },
        { ParamIndex::blockBase (0) + ParamIndex::seqSize, 0.0f },
        { stepIndex (1, ParamIndex::velo, 3), 0.0f },
        { ParamIndex::chainerStepSize, 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_EQ (getReal (p, c.index), c.real) << p.getIdList()[c.index];

    EXPECT_TRUE (p.getEngine().isTranspositionOn());
    // A missing presetName gives an empty name, not the default "Preset".
    EXPECT_EQ (p.getPresetName(), "");
}

TEST (PluginState, OutputChannelFollowsTheChannelLockWhichIsNeverLoaded)
{
    // The state's lock value is the opposite of the target's lock in both rows, so a load that
    // took it would fail the lock checks.
    const struct { bool lockOn; float stateChannel; float stateLock; float expectedChannel; } cases[] = {
        { true,  9.0f, 0.0f, 2.0f },   // locked: the current channel stays
        { false, 9.0f, 1.0f, 9.0f },   // unlocked: taken from the state; the state's lock is ignored
    };

    for (const auto& c : cases)
    {
        DararAudioProcessor source, target;
        setReal (source, ParamIndex::midiOutChannel, c.stateChannel);
        setReal (source, ParamIndex::midiChannelLock, c.stateLock);
        setReal (target, ParamIndex::midiOutChannel, 2.0f);
        setReal (target, ParamIndex::midiChannelLock, c.lockOn ? 1.0f : 0.0f);

        // Only the target's own lock decides whether the state's channel is applied.
        target.loadStateFromXml (stateOf (source).get());

        EXPECT_EQ (getReal (target, ParamIndex::midiOutChannel), c.expectedChannel) << c.lockOn;
        // The engine's channel is the parameter value plus one: 2 gives 3 when locked, 9 gives 10
        // when not.
        EXPECT_EQ (target.getEngine().getMidiChannel(), (int) c.expectedChannel + 1);
        EXPECT_EQ (getReal (target, ParamIndex::midiChannelLock), c.lockOn ? 1.0f : 0.0f);
        EXPECT_EQ (target.isMidiChannelLocked(), c.lockOn);
    }
}

TEST (PluginState, RestoreTakesStepValuesFromAttributesNotFromTheTreeAndGivesThemAllToTheEngine)
{
    DararAudioProcessor source;
    // Snapshot index 2 is selected before pitch step 1 is set, so the pitch 4 is stored in that
    // snapshot of the block tree.
    setReal (source, selectorIndex (0), 2.0f);
    setReal (source, stepIndex (0, ParamIndex::pitch, 0), 4.0f);
    auto xml = stateOf (source);

    // The attribute says 6, the tree's snapshot 3 says 4: the attribute wins.
    xml->setAttribute ("block1_pitch_step1", numberText (6.0f / 11.0f));

    DararAudioProcessor target;
    // The target already holds pitch 6, so the engine value checked below can only come from a
    // load that hands every value to the engine, not just the ones that changed.
    setReal (target, stepIndex (0, ParamIndex::pitch, 0), 6.0f);   // already equal: no change on load
    target.loadStateFromXml (xml.get());

    EXPECT_NEAR (getReal (target, stepIndex (0, ParamIndex::pitch, 0)), 6.0f, 1.0e-5f);
    EXPECT_EQ (target.getEngine().getBlock (0).getCurrentSnapshot(), 2);
    EXPECT_NEAR (target.getEngine().getBlock (0).getPitch (2, 0), 6.0f, 1.0e-5f);
    // The tree keeps the 4 it was saved with; the attribute changed the parameter and the engine,
    // not the tree.
    EXPECT_NEAR (treeStep (target, 0, 2, "pitch_step1"), (double) (4.0f * 0.0909090909f), 1.0e-9);
}

TEST (PluginState, ChainSnapshotsReachTheEngineByNameWhileTreesAreTakenByPosition)
{
    DararAudioProcessor source;
    // Chain snapshot 3 is selected, step 5 edited, and then snapshot 0 selected again, so the edit
    // is only in the tree and not in the current parameter values.
    setReal (source, ParamIndex::chainerSnapshot, 3.0f);
    setReal (source, chainStepIndex (5), 2.0f);
    setReal (source, ParamIndex::chainerSnapshot, 0.0f);
    auto xml = stateOf (source);

    // Swap the two children: chain tree first.
    auto* blockTree = xml->getChildElement (0);
    // With false the child is detached without deleting it, and then appended again at the end, so
    // the chain tree becomes the first child.
    xml->removeChildElement (blockTree, false);
    xml->addChildElement (blockTree);

    DararAudioProcessor target;
    target.loadStateFromXml (xml.get());

    // The engine still gets the edited entry and an entry the source never touched, because the
    // chain snapshots are matched by element name.
    EXPECT_EQ (target.getEngine().getChainer().getChainEntry (3, 5), 2);
    EXPECT_EQ (target.getEngine().getChainer().getChainEntry (2, 1), 1);
    // Each tree in turn takes whichever child sits at its position, so the two trees' contents
    // swap.
    EXPECT_EQ (target.getSnapshotTrees().getSeqBlockTree().getType().toString(), "bc_snapshot_main");
    EXPECT_EQ (target.getSnapshotTrees().getChainTree().getType().toString(), "seqblock_snapshot_main");
}

TEST (PluginState, MissingTreesKeepTheirContentAndMissingSnapshotsReadAsZero)
{
    struct Case { const char* name; bool keepBlockTree, keepChainTree, dropChainSnapshot3; };
    // Each case strips a different part of the saved state before loading it.
    const Case cases[] = {
        { "no children",              false, false, false },
        { "block tree only",          true,  false, false },
        { "chain snapshot 3 missing", true,  true,  true  },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        DararAudioProcessor source;
        // Source and target hold different gate values (0.125 and 0.75), so the tree check shows
        // whether the block tree was replaced or kept.
        setReal (source, stepIndex (2, ParamIndex::gate, 1), 0.125f);
        setReal (source, ParamIndex::chainerSnapshot, 2.0f);
        // The edit goes into chain snapshot index 2, whose element is named "snapshot3".
        setReal (source, chainStepIndex (0), 2.0f);
        setReal (source, ParamIndex::chainerSnapshot, 0.0f);
        auto xml = stateOf (source);

        // The chain tree (child 1) is removed before the block tree, so that child 0 is still the
        // block tree when it comes up for removal.
        if (! c.keepChainTree)
            xml->removeChildElement (xml->getChildElement (1), true);
        if (! c.keepBlockTree)
            xml->removeChildElement (xml->getChildElement (0), true);
        if (c.dropChainSnapshot3)
            xml->getChildElement (1)->removeChildElement (xml->getChildElement (1)->getChildByName ("snapshot3"), true);

        DararAudioProcessor target;
        setReal (target, stepIndex (2, ParamIndex::gate, 1), 0.75f);
        // A copy taken before the load, to show that a missing chain tree leaves the target's own
        // chain tree unchanged.
        const auto targetChain = target.getSnapshotTrees().getChainTree().createCopy();
        target.loadStateFromXml (xml.get());

        // With no block tree in the state, the target keeps its own 0.75.
        EXPECT_EQ (treeStep (target, 2, 0, "gate_step2"), c.keepBlockTree ? 0.125 : 0.75);

        if (! c.keepChainTree)
        {
            // The target's chain tree is compared with the copy made before the load.
            EXPECT_TRUE (target.getSnapshotTrees().getChainTree().isEquivalentTo (targetChain));
        }

        // Absent chain values reach the engine as 0.
        EXPECT_EQ (target.getEngine().getChainer().getChainEntry (2, 0), c.keepChainTree && ! c.dropChainSnapshot3 ? 2 : 0);

        // The trees stay whole: every snapshot can still be edited and recalled.
        setReal (target, ParamIndex::chainerSnapshot, 7.0f);
        // Chain snapshot 7 is edited after the load, to show the tree still has every snapshot and
        // still takes writes: 2 steps of 1/7 is stored as 2/7.
        setReal (target, chainStepIndex (1), 2.0f);
        EXPECT_EQ (treeGrid (target, 7, 1), (double) (2.0f * 0.14285714285f));
    }
}

TEST (PluginState, DataThatIsNotAStateChangesNothing)
{
    DararAudioProcessor p;
    makeBusy (p);
    // The full state text before any bad input, to compare against after each attempt.
    const auto before = stateText (p);

    // A well-formed document whose root is not DARAR.
    const juce::String wrongRoot ("<OTHER block1_pitch_step1=\"1\"/>");
    juce::MemoryBlock wrapped;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (wrongRoot), wrapped);

    // Raw bytes, XML text without the host-chunk wrapper, a correct wrapper around the wrong root,
    // and an empty block; none of them may change anything.
    const std::vector<juce::MemoryBlock> inputs = {
        juce::MemoryBlock ("garbage", 7),
        juce::MemoryBlock (wrongRoot.toRawUTF8(), wrongRoot.getNumBytesAsUTF8()),
        wrapped,
        juce::MemoryBlock (),
    };

    for (const auto& data : inputs)
    {
        p.setStateInformation (data.getData(), (int) data.getSize());
        EXPECT_EQ (stateText (p), before);
    }

    // A null pointer with a non-zero size, and a null element, are both rejected without changing
    // anything.
    p.setStateInformation (nullptr, 100);
    p.loadStateFromXml (nullptr);
    EXPECT_EQ (stateText (p), before);
}

// Text that is not a number (a word, "nan", a number too large for a
// double) gives the parameter its default, and an empty chain step.
TEST (PluginState, TextThatIsNotANumberReadsAsTheDefault)
{
    DararAudioProcessor source, target;
    auto xml = stateOf (source);
    // An unreadable word, "nan", and a value that overflows a double.
    xml->setAttribute ("krt_goct", "high");
    xml->setAttribute ("krt_swing", "nan");
    xml->setAttribute ("krt_root", "1e999");
    // A bad chain grid value, read as an empty step (0) in the engine.
    xml->getChildElement (1)->getChildByName ("snapshot2")->setAttribute ("grid2", "two");

    target.loadStateFromXml (xml.get());

    for (const int index : { ParamIndex::globalOctave, ParamIndex::swing, ParamIndex::root })
        EXPECT_EQ (target.getParamValueAt (index), target.getParamDefaultAt (index)) << target.getIdList()[index];

    EXPECT_EQ (target.getEngine().getChainer().getChainEntry (1, 1), 0);
    // One correction counted for each of the four unreadable values.
    EXPECT_EQ (target.getLastRestoreCorrections(), 4);
}

TEST (PluginState, AnAttributeCountsByItsFirstOccurrenceAndNeverInItsBase64Form)
{
    // Hand-edited files can repeat an attribute; the parser keeps them all.
    DararAudioProcessor p, reference;
    // The parser keeps repeated attribute names, so the loader has to choose between them itself.
    const auto xml = juce::parseXML (
        "<DARAR presetName=\"first\" presetName=\"second\" krt_root=\"0.5\" krt_root=\"0.9\""
        " base64:krt_scale=\"eHg=\" block2_seq_snapshot=\"0\" block2_seq_snapshot=\"1\">"
        "<seqblock_snapshot_main a=\"1\" a=\"2\" base64:=\"3.AAAA\" base64:b=\"3.AAAA\"/>"
        "<bc_snapshot_main><snapshot1/><snapshot2 grid3=\"0.5\" grid3=\"1\" base64:grid4=\"3.AAAA\" grid04=\"1\"/>"
        "</bc_snapshot_main></DARAR>");
    ASSERT_NE (xml, nullptr);
    p.loadStateFromXml (xml.get());
    // A reference loaded with only the first krt_root value, so the test does not depend on how
    // 0.5 maps to a real root.
    reference.loadStateFromXml (juce::parseXML ("<DARAR krt_root=\"0.5\"/>").get());

    EXPECT_EQ (p.getPresetName(), "first");
    EXPECT_EQ (p.getParamValueAt (ParamIndex::root), reference.getParamValueAt (ParamIndex::root));
    // Only the base64: form of krt_scale is present; it is not read, so scale stays at 0.
    EXPECT_EQ (p.getParamValueAt (ParamIndex::scale), 0.0f);
    // The first block2_seq_snapshot ("0") wins over the later "1".
    EXPECT_EQ (p.getParamValueAt (selectorIndex (1)), 0.0f);
    // The first grid3 value, 0.5, lies between 3/7 and 4/7 and reaches the engine as 4.
    EXPECT_EQ (p.getEngine().getChainer().getChainEntry (1, 2), 4);
    // Neither base64:grid4 nor grid04 counts as grid4, so that step is empty.
    EXPECT_EQ (p.getEngine().getChainer().getChainEntry (1, 3), 0);

    // In the trees a repeated name keeps its place and takes the last value;
    // a "base64:" name is decoded, except "base64:" alone, which stays text.
    const auto tree = p.getSnapshotTrees().getSeqBlockTree();
    EXPECT_EQ (tree.getPropertyName (0).toString(), "a");
    EXPECT_EQ (tree["a"].toString(), "2");
    EXPECT_EQ (tree["base64:"].toString(), "3.AAAA");
    EXPECT_TRUE (tree["b"].isBinaryData());
}

//==============================================================================
TEST (PluginState, InitializeAllParamsResetsAllButBlockOnesDirectionAndSnapshotAndTheMidiOutput)
{
    DararAudioProcessor p;
    makeBusy (p);
    // Block 1's direction and snapshot, the mute, the lock and transposition are all moved away
    // from their defaults before the reset.
    setReal (p, ParamIndex::blockBase (0) + ParamIndex::seqDir, 2.0f);
    setReal (p, selectorIndex (0), 5.0f);
    setReal (p, ParamIndex::midiOutMute, 1.0f);
    setReal (p, ParamIndex::midiChannelLock, 1.0f);
    setReal (p, ParamIndex::transpositionOnOff, 0.0f);

    std::vector<float> before;
    for (int i = 0; i < 216; ++i)
        before.push_back (p.getParamValueAt (i));

    p.initializeAllParams();

    // The parameter indices the reset is expected to leave as they were; every other parameter
    // must come back at its default.
    const std::set<int> kept = { 0, 2, 212, 213, 214, 215 };

    for (int i = 0; i < 216; ++i)
    {
        if (kept.count (i) != 0)
            EXPECT_EQ (p.getParamValueAt (i), before[(size_t) i]) << p.getIdList()[i];
        else
            EXPECT_EQ (p.getParamValueAt (i), p.getParamDefaultAt (i)) << p.getIdList()[i];
    }

    // Block 1 still shows snapshot 6, now holding the defaults.
    DararAudioProcessor fresh;
    // The whole block tree is reset, every snapshot included, not just the values shown on screen.
    EXPECT_TRUE (p.getSnapshotTrees().getSeqBlockTree().isEquivalentTo (fresh.getSnapshotTrees().getSeqBlockTree()));
    // Block 1 keeps snapshot index 5 from before the reset, and that snapshot now holds the
    // default pitch 0.
    EXPECT_EQ (p.getEngine().getBlock (0).getCurrentSnapshot(), 5);
    EXPECT_EQ (p.getEngine().getBlock (0).getPitch (5, 0), 0.0f);
}
