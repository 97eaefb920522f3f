// The processor under load from every side at once: a host's audio thread
// playing, a host thread automating all parameters, and the editor's
// operations on the message thread, with the editor opening and closing.
// Meant to be run under the thread and address sanitizers as well.

#include "StressSupport.h"

#include "engine/ParamIndex.h"
#include "gui/DararAudioProcessorEditor.h"
#include "state/PresetFileActions.h"
#include "state/QvRUNE_PluginMenuPresetHandler.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace
{
using namespace stress;

/** The editor's operations on the processor, chosen at random, through the
    editor's own dispatch while it is open. */
class MessageThreadOperations
{
public:
    // presetMenu is built only here, so numPresets and the paths that loadPreset uses without an
    // editor always come from the files present at construction; files later written under "Saved"
    // are not listed.
    MessageThreadOperations (DararAudioProcessor& p, std::uint32_t seed, const juce::File& folder)
        : processor (p), rng (seed), presetFolder (folder), presetFiles (p)
    {
        presetMenu.buildPresetMenu (presetFolder);
    }

    // A null editor sends every operation straight to the processor. The pointer is not owned, so
    // the caller must clear it before the editor it names is destroyed.
    void setEditor (DararAudioProcessorEditor* e)   { editor = e; }

    int numPresets() const   { return presetMenu.getPresetPaths().size(); }

    // pick (16) yields 0 to 15, and both 14 and 15 reach the default case, so editorStyleChange is
    // drawn twice as often as any other operation. Case 12 only opens an undo transaction on the
    // processor.
    void runOne()
    {
        ++count;

        switch (pick (16))
        {
            case 0:  pasteBlockSnapshots(); break;
            case 1:  pasteChainSnapshots(); break;
            case 2:  laneOperation(); break;
            case 3:  allBlocksLaneOperation(); break;
            case 4:  chainerOperation(); break;
            case 5:  shift(); break;
            case 6:  loadPreset(); break;
            case 7:  stateRoundTrip(); break;
            case 8:  undoOrRedo(); break;
            case 9:  initializeAll(); break;
            case 10: selectSnapshot(); break;
            case 11: savePreset(); break;
            case 12: processor.beginUndoTransaction(); break;
            case 13: copyState(); break;
            default: editorStyleChange(); break;
        }
    }

    int count = 0;

private:
    // Inclusive range 0 to n - 1, so n must be at least 1; pick (4) gives 0, 1, 2 or 3.
    int pick (int n)              { return std::uniform_int_distribution<int> (0, n - 1) (rng); }
    float unit()                  { return std::uniform_real_distribution<float> (0.0f, 1.0f) (rng); }

    // Only the component ID is set on the temporary button, so the call does whatever the editor's
    // buttonClicked does for that ID. Requires a non-null editor.
    void click (const juce::String& id)
    {
        juce::TextButton button;
        button.setComponentID (id);
        editor->buttonClicked (&button);
    }

    // Items 1 to 16 are added so any itemId in that range can be selected. The selection sends no
    // notification of its own; the editor is told directly through comboBoxChanged.
    void choose (const juce::String& id, int itemId)
    {
        juce::ComboBox box;
        box.setComponentID (id);

        for (int i = 1; i <= 16; ++i)
            box.addItem (juce::String (i), i);

        box.setSelectedId (itemId, juce::dontSendNotification);
        editor->comboBoxChanged (&box);
    }

    // The processor's fields are zero-based, while the combo item IDs are one-based, so fromBlock
    // 2 becomes item 3.
    void pasteBlockSnapshots()
    {
        // Mostly valid choices, sometimes "nothing chosen".
        const int fromBlock = pick (4), fromSnap = pick (10), toBlock = pick (4), toSnap = pick (10);

        if (editor != nullptr)
        {
            choose ("seqblock_copyfrom_block", fromBlock + 1);
            choose ("seqblock_copyfrom_snap", fromSnap + 1);
            choose ("seqblock_pasteto_block", toBlock + 1);
            choose ("seqblock_pasteto_snap", toSnap + 1);
            click ("seqblock_snapcopypaste_push");
        }
        else
        {
            processor.copyFromBlock = fromBlock;
            processor.copyFromSnap = fromSnap;
            processor.pasteToBlock = toBlock;
            processor.pasteToSnap = toSnap;
            processor.pasteSeqBlockSnapshots();
        }
    }

    void pasteChainSnapshots()
    {
        // The source is drawn from nine slots and the target from ten; both are shifted by one for
        // the combo item IDs.
        const int from = pick (9), to = pick (10);

        if (editor != nullptr)
        {
            choose ("blockchainer_copyfrom", from + 1);
            choose ("blockchainer_pasteto", to + 1);
            click ("blockchainer_snapcopypaste_push");
        }
        else
        {
            processor.chainCopyFrom = from;
            processor.chainPasteTo = to;
            processor.pasteChainSnapshots();
        }
    }

    void laneOperation()
    {
        // Block is one-based (1 to 3) both in the button ID and in the processor call, and mode 0
        // means "rnd". For example, block 2, row 5, mode 1 gives "block2_rst_msliderParam5".
        const int block = 1 + pick (3), row = pick (7), mode = pick (2);

        if (editor != nullptr)
            click ("block" + juce::String (block) + (mode == 0 ? "_rnd_msliderParam" : "_rst_msliderParam") + juce::String (row));
        else
            processor.rndRstSeqBlockLane (block, row, mode);
    }

    void allBlocksLaneOperation()
    {
        // For example, row 3 with mode 0 clicks "rnd_param3".
        const int row = pick (7), mode = pick (2);

        if (editor != nullptr)
            click ((mode == 0 ? "rnd_param" : "rst_param") + juce::String (row));
        else
            processor.rndRstLaneAllBlocks (row, mode);
    }

    void chainerOperation()
    {
        const int mode = pick (2);

        if (editor != nullptr)
            click (mode == 0 ? "rnd_blockchainer" : "rst_blockchainer");
        else
            processor.rndRstBlockChainer (mode);
    }

    void shift()
    {
        // For example, block 3 with direction 1 clicks "block3_arrow1".
        const int block = 1 + pick (3), direction = pick (2);

        if (editor != nullptr)
            click ("block" + juce::String (block) + "_arrow" + juce::String (direction));
        else
            processor.shiftSeqBlockSteps (block, direction);
    }

    void loadPreset()
    {
        if (numPresets() == 0)
            return;

        // Preset IDs run from 1 to numPresets, and the path list is indexed with id - 1.
        const int id = 1 + pick (numPresets());

        if (editor != nullptr)
        {
            // The editor's own menu is rebuilt from the same folder first, so its IDs refer to the
            // same files as presetMenu. Without an editor, half the loads go by ID and half by
            // file path.
            editor->buildPresetMenu (presetFolder);
            editor->loadPresetById (id);
        }
        else if (pick (2) == 0)
        {
            presetFiles.loadPresetById (presetMenu, id);
        }
        else
        {
            presetFiles.loadPresetFile (juce::File (presetMenu.getPresetPaths()[id - 1]));
        }
    }

    void savePreset()
    {
        // Only three file names are used (stress0 to stress2), so repeated saves overwrite each
        // other.
        const auto file = presetFolder.getChildFile ("Saved").getChildFile ("stress" + juce::String (pick (3)) + ".qvpreset");
        PresetFileActions::writePresetFile (processor, file);
    }

    void stateRoundTrip()
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);

        // At most eight states are kept. Once the list is full, a random slot is replaced.
        if (savedStates.size() < 8)
            savedStates.push_back (state);
        else
            savedStates[(size_t) pick ((int) savedStates.size())] = state;

        // The state restored is drawn at random and may differ from the one just saved. One
        // restore in eight gets only the first half of its bytes: a 1000-byte state is passed as
        // 500.
        const auto& restore = savedStates[(size_t) pick ((int) savedStates.size())];

        if (pick (8) == 0)
            processor.setStateInformation (restore.getData(), (int) restore.getSize() / 2);   // cut short
        else
            processor.setStateInformation (restore.getData(), (int) restore.getSize());
    }

    void undoOrRedo()
    {
        // Undo two times in three (picks 1 and 2), redo one time in three (pick 0).
        const bool undo = pick (3) != 0;

        if (editor != nullptr)
            click (undo ? "undo" : "redo");
        else if (undo)
            processor.undo();
        else
            processor.redo();
    }

    void initializeAll()
    {
        if (pick (4) != 0)
            return;   // the heaviest operation; not too often

        if (editor != nullptr)
            editor->performMenuCommand (QvRUNE_PluginMenuPresetHandler::cmdInitializeAll);
        else
            processor.initializeAllParams();
    }

    void selectSnapshot()
    {
        // A snapshot selector changed from the GUI: a recall on this thread.
        static constexpr int selectors[] { ParamIndex::blockBase (0) + ParamIndex::seqSnapshot,
                                           ParamIndex::blockBase (1) + ParamIndex::seqSnapshot,
                                           ParamIndex::blockBase (2) + ParamIndex::seqSnapshot,
                                           ParamIndex::chainerSnapshot };
        // One of the three blocks' sequence snapshot selectors or the chainer's selector, set to a
        // random normalised value.
        const int index = selectors[pick (4)];

        if (auto* parameter = processor.getParameterAt (index))
        {
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (unit());
            parameter->endChangeGesture();
        }
    }

    void editorStyleChange()
    {
        // A slider dragged in the editor: a gesture of a few changes.
        if (auto* parameter = processor.getParameterAt (pick (ParamIndex::numParams)))
        {
            parameter->beginChangeGesture();

            for (int i = 0, n = 1 + pick (4); i < n; ++i)
                parameter->setValueNotifyingHost (unit());

            parameter->endChangeGesture();
        }
    }

    void copyState()
    {
        // What a host's "save project" reads, and the snapshot trees the state holds.
        const auto xml = processor.createStateXml();
        // A failing ASSERT here returns only from copyState; the soak loop goes on.
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getNumChildElements(), 2);
        EXPECT_TRUE (processor.getSnapshotTrees().getSeqBlockTree().isValid());
    }

    DararAudioProcessor& processor;
    std::mt19937 rng;
    juce::File presetFolder;
    PresetFileActions presetFiles;
    QvRUNE_PluginMenuPresetHandler presetMenu;
    // Not owned; null while no editor is open.
    DararAudioProcessorEditor* editor = nullptr;
    // Holds at most eight states (see stateRoundTrip).
    std::vector<juce::MemoryBlock> savedStates;
};

/** A few presets in two banks, each from a different random state. */
juce::File writePresets (DararAudioProcessor& processor, std::mt19937& rng)
{
    // A fresh, nonexistent folder name is used, so separate runs never share presets.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("qvkrt-stress-presets", {});

    for (int i = 0; i < 6; ++i)
    {
        // Every parameter except midiChannelLock is randomised before each write, so the processor
        // is left holding the last preset's random state.
        for (int index = 0; index < ParamIndex::numParams; ++index)
            if (index != ParamIndex::midiChannelLock)
                processor.setParamValueAt (index, std::uniform_real_distribution<float> (0.0f, 1.0f) (rng));

        // Indices 0 to 2 go to "Bank A" and 3 to 5 to "Bank B": six files, as the test asserts.
        const auto file = folder.getChildFile (i < 3 ? "Bank A" : "Bank B").getChildFile ("Preset " + juce::String (i) + ".qvpreset");
        EXPECT_TRUE (PresetFileActions::writePresetFile (processor, file));
    }

    return folder;
}

TEST (ConcurrencySoak, AudioAutomationAndEditorOperationsTogether)
{
    const auto& settings = Settings::get();
    std::mt19937 rng (settings.seed);
    const bool inWindow = hasDisplay();

    std::cout << "soak: " << settings.soakSeconds << " s, seed " << settings.seed
              << (inWindow ? ", editor in a window" : ", no display: editor without a window") << std::endl;

    // Held by pointer so that it can be destroyed explicitly at the end, after every thread using
    // it has stopped.
    auto processor = std::make_unique<DararAudioProcessor>();
    const auto presetFolder = writePresets (*processor, rng);

    {
        HostAudioThread audio (*processor, rng());
        HostAutomationThread automation (*processor, rng());
        MessageThreadOperations operations (*processor, rng(), presetFolder);
        // The six presets written by writePresets must all be found.
        ASSERT_EQ (operations.numPresets(), 6);

        audio.start();
        automation.start();

        std::unique_ptr<HostedEditor> editor;
        const auto start = juce::Time::getMillisecondCounterHiRes();
        const auto end = start + settings.soakSeconds * 1000.0;
        // The first opening comes half a second in.
        auto nextEditorToggle = start + 500.0;
        int editorOpenings = 0;

        while (juce::Time::getMillisecondCounterHiRes() < end)
        {
            // The editor opens and closes every second or so; while it is
            // open, the operations go through its own dispatch.
            if (juce::Time::getMillisecondCounterHiRes() >= nextEditorToggle)
            {
                // The pointer is cleared before any opening or closing, so operations never reach
                // a destroyed or half-built editor. If the dynamic_cast yields null, the
                // operations go straight to the processor.
                operations.setEditor (nullptr);

                if (editor == nullptr)
                {
                    editor = std::make_unique<HostedEditor> (*processor, inWindow);
                    operations.setEditor (dynamic_cast<DararAudioProcessorEditor*> (&editor->get()));
                    ++editorOpenings;
                }
                else
                {
                    editor.reset();
                }

                // The next toggle is 400 to 1600 ms after the previous deadline, not after now.
                nextEditorToggle += 400.0 + 1200.0 * std::uniform_real_distribution<double> (0.0, 1.0) (rng);
            }

            operations.runOne();

            // Timers, asynchronous updates and repaints run in between.
            runMessageLoop (std::uniform_int_distribution<int> (0, 6) (rng));
        }

        // Shutdown order: clear the pointer, close the editor, stop automation and then audio,
        // then pump pending messages.
        operations.setEditor (nullptr);
        editor.reset();

        automation.stop();
        audio.stop();
        runMessageLoop (50);

        std::cout << "soak: " << audio.blocks.load() << " audio blocks, " << audio.noteOns.load() << " notes, "
                  << automation.changes.load() << " automated changes, " << operations.count
                  << " editor operations, editor opened " << editorOpenings << " times" << std::endl;

        EXPECT_GT (audio.blocks.load(), 0);
        EXPECT_GT (automation.changes.load(), 0);
        EXPECT_GT (operations.count, 0);
        EXPECT_EQ (audio.badEvents.load(), 0);
    }

    // After all of it the processor still plays from a clean state.
    processor->initializeAllParams();
    // Unmuted MIDI output, so note-ons reach the output buffer and are counted.
    processor->setParamValueAt (ParamIndex::midiOutMute, 0.0f);
    {
        HostAudioThread audio (*processor, rng());
        // Forces the transport to keep running for the whole check.
        audio.keepPlaying = true;
        audio.start();

        // Waits up to 20 s, in 10 ms steps, for the first note-on.
        for (int waited = 0; waited < 20000 && audio.noteOns.load() == 0; waited += 10)
            juce::Thread::sleep (10);

        audio.stop();
        EXPECT_GT (audio.noteOns.load(), 0);
        EXPECT_EQ (audio.badEvents.load(), 0);
    }

    // Destroyed after its threads are gone; messages are then pumped for 20 ms before the preset
    // folder is removed.
    processor.reset();
    runMessageLoop (20);
    presetFolder.deleteRecursively();
}
} // namespace
