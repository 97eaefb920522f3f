// The state a host stores: what a fresh instance writes, a save and restore
// that changes nothing, and the output channel that the channel lock keeps.

#include "HostArgs.h"

#include <gtest/gtest.h>

using namespace qvtest;

namespace
{
    // Each format gets its own "folder-FORMAT" directory, but scratchDir empties it on every call,
    // so a later call for the same folder and format deletes files already written.
    juce::File stateFile (const juce::String& folder, PluginFormat format, const juce::String& name)
    {
        return scratchDir (folder + "-" + formatName (format)).getChildFile (name);
    }

    // The success flag of the load is ignored; a failed read shows up in the size and equality
    // checks that use the data.
    juce::MemoryBlock fileData (const juce::File& file)
    {
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        return data;
    }

    // Events are compared in order by sample and message only; an ASSERT failure returns from this
    // helper, not from the calling test.
    void expectSameEvents (const HostResult& a, const HostResult& b)
    {
        ASSERT_EQ (a.events.size(), b.events.size());

        for (size_t i = 0; i < a.events.size(); ++i)
        {
            EXPECT_EQ (a.events[i].sample, b.events[i].sample) << "event " << i;
            EXPECT_EQ (a.events[i].message, b.events[i].message) << "event " << i;
        }
    }

    class StateRestoreTest : public ::testing::TestWithParam<PluginFormat> {};
    class FreshStateTest : public ::testing::TestWithParam<PluginFormat> {};
}

//==============================================================================
TEST_P (StateRestoreTest, SavingARestoredStateGivesTheSameBytesAndTheSameMusic)
{
    const auto format = GetParam();
    // All four paths are made before any run, because each stateFile call empties the "restore"
    // folder.
    const auto first = stateFile ("restore", format, "first.state");
    const auto firstChunk = stateFile ("restore", format, "first.chunk");
    const auto second = stateFile ("restore", format, "second.state");
    const auto secondChunk = stateFile ("restore", format, "second.chunk");
    const juce::StringArray play { "--beats", "8" };

    // Block 1 shows its snapshot 2, with an edited step; the chainer shows
    // its snapshot 3, with an edited position; a few play settings.
    const auto settings = join ({ setReal ("block1_seq_snapshot", "1"), setReal ("block1_pitch_step2", "7"),
                                  setReal ("block1_seq_size", "5"), setReal ("block2_velo_step3", "0.25"),
                                  setReal ("block3_gate_step1", "0.9"), setReal ("blockchainer_snapshot", "2"),
                                  setReal ("blockchainer_step2", "2"), setReal ("blockchainer_seqdir", "2"),
                                  setReal ("krt_scale", "3"), setReal ("krt_root", "5"), setReal ("krt_swing", "0.65"),
                                  setReal ("krt_auxassign_target", "3"), setReal ("krt_auxassign_targetsub_cc", "20"),
                                  setReal ("block1_aux_step2", "0.75"), setReal ("midioutch", "4") });

    // The first run applies the settings, plays eight beats and writes both the host's state and
    // the plug-in's chunk.
    auto saveArgs = join ({ settings, play, { "--save-state", first.getFullPathName(), "--save-chunk", firstChunk.getFullPathName() } });
    const auto saved = runHost (format, saveArgs);
    ASSERT_EQ (saved.exitCode, 0) << saved.output;

    // The second run only loads the first state, with no settings of its own, and saves again;
    // equal bytes show that a restore followed by a save changes nothing.
    const auto restored = runHost (format, join ({ { "--load-state", first.getFullPathName() }, play,
                                                   { "--save-state", second.getFullPathName(),
                                                     "--save-chunk", secondChunk.getFullPathName() } }));
    ASSERT_EQ (restored.exitCode, 0) << restored.output;

    const auto chunk1 = fileData (firstChunk), chunk2 = fileData (secondChunk);
    // More than 8 bytes guarantees the 4-byte prefix read on the next line is in range.
    ASSERT_GT (chunk1.getSize(), 8u);
    EXPECT_EQ (juce::String (static_cast<const char*> (chunk1.getData()), 4), "VC2!");
    EXPECT_TRUE (chunk1 == chunk2) << "the plug-in's chunks differ:\n" << chunk1.toString() << "\n----\n" << chunk2.toString();
    EXPECT_TRUE (fileData (first) == fileData (second)) << "the host's saved states differ";

    // Eight beats give at least 32 note-ons, four steps per beat.
    ASSERT_GE (saved.eventsOfKind ("note-on").size(), 32u);
    ASSERT_FALSE (saved.eventsOfKind ("cc").empty()) << "the aux lane sends controller 19";
    {
        SCOPED_TRACE ("restored against the original");
        expectSameEvents (saved, restored);
    }

    // The restored block snapshots are whole: selecting snapshot 1 and then
    // snapshot 2 again brings back the edited step from the restored tree.
    const auto reselected = runHost (format, join ({ { "--load-state", first.getFullPathName() },
                                                     setReal ("block1_seq_snapshot", "0"),
                                                     setReal ("block1_seq_snapshot", "1"), play }));
    ASSERT_EQ (reselected.exitCode, 0) << reselected.output;
    {
        SCOPED_TRACE ("snapshot 2 selected again against the original");
        expectSameEvents (saved, reselected);
    }

    // And snapshot 1 still holds what block 1 had before the edit.
    const auto other = runHost (format, join ({ { "--load-state", first.getFullPathName() },
                                                setReal ("block1_seq_snapshot", "0"), play }));
    ASSERT_EQ (other.exitCode, 0) << other.output;
    // Only messages are compared, not samples; a different event count already counts as a
    // different pattern.
    const bool samePattern = other.events.size() == saved.events.size()
                          && std::equal (other.events.begin(), other.events.end(), saved.events.begin(),
                                         [] (const HostEvent& a, const HostEvent& b) { return a.message == b.message; });
    EXPECT_FALSE (samePattern) << "snapshot 1 plays the edited step of snapshot 2";
}

INSTANTIATE_TEST_SUITE_P (Formats, StateRestoreTest, ::testing::ValuesIn (everyFormat),
                          [] (const auto& testInfo) { return std::string (formatName (testInfo.param)); });

//==============================================================================
TEST_P (FreshStateTest, HoldsTheDefaultsAndBothSnapshotTrees)
{
    // printedState returns nullptr when the run printed no state, which the assert below reports
    // with the full output.
    const auto r = runHost (GetParam(), { "--print-state" });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    const auto state = printedState (r);
    ASSERT_NE (state, nullptr) << r.output;

    // Normalised values, 20 significant digits, from the 32-bit parameter value.
    const std::pair<const char*, double> attributes[] = {
        { "pluginVersion", 1.1 },
        { "block1_seq_size", (double) (3.0f / 7.0f) },
        { "block3_seq_size", (double) (3.0f / 7.0f) },
        { "block2_velo_step5", (double) 0.8f },
        { "krt_goct", 0.5 },
        { "krt_transp", 0.5 },
        { "blockchainer_step2", (double) (1.0f / 7.0f) },
        { "blockchainer_step3", (double) (2.0f / 7.0f) },
        { "blockchainer_step4", 0.0 },
        { "blockchainer_stepsize", (double) (2.0f / 14.0f) },
        { "transponoff", 1.0 },
        { "midichlock", 0.0 },
    };

    for (const auto& [name, value] : attributes)
        EXPECT_EQ (state->getStringAttribute (name), stateNumberText (value)) << name;

    // These two values are spelled out to pin the number formatting: 3/7 rounded to a 32-bit
    // float, and the double nearest 1.1, each to 20 significant digits.
    EXPECT_EQ (state->getStringAttribute ("block1_seq_size"), "0.42857143282890319824");
    EXPECT_EQ (state->getStringAttribute ("pluginVersion"), "1.1000000000000000888");

    // The children are checked by position, so the block tree must come first and the chain tree
    // second.
    ASSERT_EQ (state->getNumChildElements(), 2);
    const auto* blocks = state->getChildElement (0);
    const auto* chain = state->getChildElement (1);
    EXPECT_TRUE (blocks->hasTagName ("seqblock_snapshot_main"));
    EXPECT_TRUE (chain->hasTagName ("bc_snapshot_main"));

    // Three blocks of eight snapshots with the parameter defaults, step by step.
    const char* const lanes[] = { "pitch_step", "onoff_step", "oct_step", "velo_step", "gate_step", "prob_step", "aux_step" };
    // Velocity is compared as the float 0.8, the value a 32-bit parameter holds for
    // expectedDefault's 0.8.
    const double laneDefaults[] = { 0.0, 1.0, 0.5, (double) 0.8f, 0.5, 1.0, 0.0 };
    ASSERT_EQ (blocks->getNumChildElements(), 3);

    for (int b = 0; b < 3; ++b)
    {
        const auto* block = blocks->getChildElement (b);
        EXPECT_TRUE (block->hasTagName ("SeqBlock" + juce::String (b + 1)));
        ASSERT_EQ (block->getNumChildElements(), 8);

        for (int n = 0; n < 8; ++n)
        {
            const auto* snapshot = block->getChildElement (n);
            EXPECT_TRUE (snapshot->hasTagName ("snapshot" + juce::String (n + 1)));
            // 56 attributes are 8 steps times 7 lanes, stored step by step: step 3 (index 2) in
            // the gate lane (4) sits at 2 * 7 + 4 = 18, named "gate_step3".
            ASSERT_EQ (snapshot->getNumAttributes(), 56);

            for (int step = 0; step < 8; ++step)
            {
                for (int lane = 0; lane < 7; ++lane)
                {
                    const auto index = step * 7 + lane;
                    const auto name = juce::String (lanes[lane]) + juce::String (step + 1);
                    EXPECT_EQ (snapshot->getAttributeName (index), name) << "block " << b + 1 << " snapshot " << n + 1;
                    EXPECT_EQ (snapshot->getAttributeValue (index), stateNumberText (laneDefaults[lane])) << name;
                }
            }
        }
    }

    // Chain snapshot 1 took the chain-step parameters' defaults, (k - 1) mod 3,
    // in 32-bit arithmetic; the others keep (k - 1) mod 8 from the tree.
    ASSERT_EQ (chain->getNumChildElements(), 8);

    for (int n = 0; n < 8; ++n)
    {
        const auto* snapshot = chain->getChildElement (n);
        EXPECT_TRUE (snapshot->hasTagName ("snapshot" + juce::String (n + 1)));
        ASSERT_EQ (snapshot->getNumAttributes(), 16);

        for (int k = 1; k <= 16; ++k)
        {
            // Snapshot 1 multiplies in float and the others in double; k = 2 in snapshot 1 gives
            // grid2, pinned on a later line, and k = 8 elsewhere gives 7 * 0.14285714285 =
            // 0.99999999995, the pinned grid8.
            const auto expected = n == 0 ? (double) ((float) ((k - 1) % 3) * 0.14285714285f)
                                         : (double) ((k - 1) % 8) * 0.14285714285;
            const auto name = "grid" + juce::String (k);
            EXPECT_EQ (snapshot->getAttributeName (k - 1), name);
            EXPECT_EQ (snapshot->getStringAttribute (name), stateNumberText (expected)) << "chain snapshot " << n + 1 << " " << name;
        }
    }

    EXPECT_EQ (chain->getChildElement (0)->getStringAttribute ("grid2"), "0.14285714924335479736");
    EXPECT_EQ (chain->getChildElement (1)->getStringAttribute ("grid8"), "0.99999999994999999586");
}

INSTANTIATE_TEST_SUITE_P (Formats, FreshStateTest, ::testing::ValuesIn (everyFormat),
                          [] (const auto& testInfo) { return std::string (formatName (testInfo.param)); });

//==============================================================================
namespace
{
    // lockInInstance is set before the state is loaded and lockInState is saved in the file;
    // channelPlayed and lockAfter are what must hold after the load.
    struct LockCase
    {
        const char* name;
        bool lockInInstance, lockInState;
        int channelPlayed;      // 1..16
        double lockAfter;
    };

    void PrintTo (const LockCase& c, std::ostream* os)    { *os << c.name; }

    // The instance plays on channel 4 ("midioutch" 3), the state on channel 12.
    const LockCase lockCases[] = {
        { "LockKeepsTheChannel", true, true, 4, 1.0 },
        { "WithoutLockTheStateDecides", false, false, 12, 0.0 },
        { "TheLockIsNeverTakenFromAState", false, true, 12, 0.0 },
        { "TheLockIsNeverClearedByAState", true, false, 4, 1.0 },
    };

    class ChannelLockTest : public ::testing::TestWithParam<std::tuple<PluginFormat, LockCase>> {};
}

TEST_P (ChannelLockTest, LoadingAStateKeepsTheOutputChannelWhileLocked)
{
    const auto& [format, c] = GetParam();
    const auto file = stateFile ("channel-lock", format, juce::String (c.name) + ".state");

    // The state plays 55 on its second step, on channel 12.
    const auto saved = runHost (format, { "--set-real", "midioutch=11", "--set-real", "block1_pitch_step2=7",
                                          "--set-real", juce::String ("midichlock=") + (c.lockInState ? "1" : "0"),
                                          "--save-state", file.getFullPathName() });
    ASSERT_EQ (saved.exitCode, 0) << saved.output;

    // One beat plays four steps, and the state is loaded through --load-state-after, after the
    // instance's own settings.
    const auto r = runHost (format, { "--set-real", "midioutch=3",
                                      "--set-real", juce::String ("midichlock=") + (c.lockInInstance ? "1" : "0"),
                                      "--load-state-after", file.getFullPathName(), "--beats", "1", "--print-state" });
    ASSERT_EQ (r.exitCode, 0) << r.output;

    const auto ons = r.eventsOfKind ("note-on");
    ASSERT_EQ (ons.size(), 4u);
    // Note 55 on the second step shows that the saved pattern arrived even where the lock kept the
    // instance's channel.
    EXPECT_EQ (ons[1].note, 55) << "the rest of the state was loaded";

    // Every event is checked, note-offs included.
    for (const auto& e : r.events)
        EXPECT_EQ (e.channel, c.channelPlayed) << e.message;

    const auto state = printedState (r);
    ASSERT_NE (state, nullptr);
    // The channel is normalised over 0 to 15: channel 4 gives 3 / 15 = 0.2, channel 12 gives 11 /
    // 15.
    EXPECT_NEAR (state->getDoubleAttribute ("midioutch"), (c.channelPlayed - 1) / 15.0, 1.0e-6);
    // An exact comparison is enough because the lock is only ever 0 or 1.
    EXPECT_EQ (state->getDoubleAttribute ("midichlock"), c.lockAfter);
}

INSTANTIATE_TEST_SUITE_P (Locks, ChannelLockTest,
                          ::testing::Combine (::testing::ValuesIn (everyFormat), ::testing::ValuesIn (lockCases)),
                          [] (const auto& testInfo)
                          {
                              // Names join format and case, for example
                              // "VST3_LockKeepsTheChannel".
                              return std::string (formatName (std::get<0> (testInfo.param))) + "_" + std::get<1> (testInfo.param).name;
                          });
