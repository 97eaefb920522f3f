#pragma once

#include "ParamLayoutTable.h"
#include "ParameterFlags.h"
#include "engine/ParamIndex.h"
#include "state/PatternHistory.h"
#include "state/SnapshotTrees.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

/** What the editor's random and reset buttons do to a lane (or the chain). */
namespace LaneOp
{
    enum : int
    {
        randomise = 0,
        reset     = 1
    };
}

/** Which way the editor's arrows rotate a block's steps. */
namespace StepShift
{
    enum : int
    {
        earlier = 0,
        later   = 1
    };
}

/** Owns the host parameters: the value-tree state, the parameter table and
    the undo history of the whole pattern, with index-based access for the
    rest of the plug-in. */
class QvParamBase : public juce::AudioProcessorValueTreeState::Listener,
                    private PatternHistory::Owner
{
public:
    QvParamBase();
    ~QvParamBase() override;

    /** Normalised current value of the parameter at a table index. */
    float getParamValueAt (int index) const;
    /** Real (unnormalised) current value of the parameter at a table index. */
    float getParamRealValueAt (int index) const;
    /** Normalised default of the parameter at a table index. */
    float getParamDefaultAt (int index) const;
    /** Sets a normalised value with the parameter's plain set operation: its
        listeners run on this thread if the value changes. A change is marked
        for the host (lock-free, any thread); notifyHostOfParameterChanges()
        then tells the host, without a gesture. */
    void setParamValueAt (int index, float normalisedValue);

    /** Every parameter change, by table index and real value, on the thread
        that made it. The library's listener interface by identifier maps
        onto it; the parameters themselves report by index, so the audio
        thread never looks an identifier up. */
    virtual void parameterChangedAt (int /*index*/, float /*realValue*/) {}
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** Tells the host the current value of every parameter marked since the
        last call, through the parameter's listeners (the format wrappers), as
        a value change without a begin/end gesture, so the host's copy follows
        the plug-in and no automation is recorded as if the user had moved the
        control. Message thread: the wrappers drop notifications made inside
        the host's own parameter callbacks, and some may not be made on the
        audio thread. Returns the number of parameters reported. */
    int notifyHostOfParameterChanges();
    /** Marks every parameter for the next notification. */
    void markAllParametersForHost() noexcept;
    /** True when a marked change has not been reported yet. */
    bool hasParameterChangesForHost() const noexcept    { return hostReportPending.any(); }

    /** Table index of a parameter identifier, or -1. */
    int getParamIndex (const juce::String& identifier) const;
    /** The same for a name already made an Identifier (an XML attribute's
        name, say): found by its pooled text, without reading the text. */
    int getParamIndexOfName (const juce::Identifier& name) const;
    juce::RangedAudioParameter* getParameterAt (int index) const;

    juce::AudioProcessorValueTreeState& getValueTreeState() noexcept  { return *valueTreeState; }
    juce::UndoManager& getUndoManager() noexcept                      { return undoManager; }
    const ParamLayoutTable& getParamTable() const noexcept            { return paramTable; }
    const juce::StringArray& getIdList() const noexcept               { return idList; }
    juce::Random& getRandom() noexcept                                { return random; }

    bool isSnapshotSyncReady() const noexcept   { return snapshotSyncReady.load (std::memory_order_relaxed); }

    //==============================================================================
    // Snapshots of the block steps and of the chain steps.

    /** Replace a snapshot tree by a freshly built default one. */
    void buildDefaultSeqBlockSnapshots();
    void buildDefaultChainSnapshots();

    /** Write-through of a step parameter (real value) into the block's selected
        snapshot; lanes in the order pitch, onoff, oct, velo, gate, prob, aux. */
    void storeStepToSnapshot (int block, int lane, int step, float realValue);
    /** Sets the block's 56 step parameters from its selected snapshot. */
    void recallSeqBlockSnapshot (int block);
    /** Write-through of a chain step (real value) into the selected chain snapshot. */
    void storeChainStepToSnapshot (int position, float realValue);
    /** Sets the 16 chain-step parameters from the selected chain snapshot. */
    void recallChainSnapshot();

    /** The editor's paste buttons; the selections below say what goes where. */
    void pasteSeqBlockSnapshots();
    void pasteChainSnapshots();

    /** Zero-based snapshot chosen by a block's selector (block 0..2), and by the chainer's. */
    int getSelectedSeqBlockSnapshot (int block) const;
    int getSelectedChainSnapshot() const;

    SnapshotTrees& getSnapshotTrees() noexcept  { return snapshotTrees; }
    const SnapshotTrees& getSnapshotTrees() const noexcept  { return snapshotTrees; }

    /** Block copy/paste selection: block 1..3, snapshot 1..8 or 9 for all
        eight; 0 means nothing chosen. Set by the editor on the message thread. */
    int copyFromBlock = 0, copyFromSnap = 0, pasteToBlock = 0, pasteToSnap = 0;
    /** Chain copy/paste selection: snapshot 1..8, for the target also 9 for all. */
    int chainCopyFrom = 0, chainPasteTo = 0;

    /** Property stems of the seven lanes in the snapshot trees. */
    const juce::StringArray laneStems { SnapshotTrees::getLaneStems() };

    //==============================================================================
    // The editor's lane operations, on the message thread. Values are set on
    // the parameters directly: listeners and attachments follow, and the host
    // hears of them through notifyHostOfParameterChanges(). Lane numbers here: pitch 0, oct 1, velo 2, gate 3, prob 4,
    // aux 5, onoff 6; the mode is a LaneOp.

    /** Rotates the used steps of a block (1..3) one step earlier or later (StepShift) in all seven lanes. */
    void shiftSeqBlockSteps (int blockNumber, int direction);
    /** Randomises or resets the used steps of one lane of a block (1..3). */
    void rndRstSeqBlockLane (int blockNumber, int laneNumber, int mode);
    /** The same for all three blocks; only while the first block window is shown. */
    void rndRstLaneAllBlocks (int laneNumber, int mode);
    /** Randomises or resets the sixteen chain steps. */
    void rndRstBlockChainer (int mode);

    //==============================================================================
    /** Undo or redo one step of the pattern's history (parameters, every
        snapshot and the seed); false when there was none. The step being
        made is closed first. Message thread. */
    bool undo();
    bool redo();
    /** Closes the current undo step: everything changed since the last step
        becomes one step of its own. Message thread (the undo timer). */
    void beginUndoTransaction();

protected:
    /** Creates all parameters on the processor in table order, listens to each
        and sends every default through parameterChanged so that the engine
        starts from the defaults. */
    void createParameters (juce::AudioProcessor& processor);
    void destroyValueTreeState();

    void setSnapshotSyncReady (bool ready) noexcept { snapshotSyncReady.store (ready, std::memory_order_relaxed); }

    /** The snapshot part of a parameter change: step write-through and
        selector recall. Runs on the thread that changed the parameter. */
    void routeToSnapshots (int index, float realValue);

    /** Gives a recalled or restored step value to the engine directly, so the
        engine holds it even when the parameter already had that value and
        therefore raised no change. */
    virtual void sendStepValueToEngine (int /*index*/, float /*realValue*/) {}

    /** Sets a recalled value and makes sure the engine holds it. */
    void recallParamValue (int index, float normalisedValue);

    /** Sends the current value of every block and chain step parameter to the engine. */
    void sendAllStepValuesToEngine();

    /** Takes the current pattern as the start of the next undo step. */
    void resetUndoBaseline()   { history.resetBaseline(); }

    /** An operation changed snapshots or the state beside the parameters:
        the undo step it belongs to closes after the usual quiet spell. */
    virtual void undoableChangeMade() {}

    /** The random seed as the undo history keeps it. */
    virtual std::uint32_t getPatternSeed() const { return 0; }
    virtual void setPatternSeed (std::uint32_t) {}

    /** Steps in use of a block (0..2): its size parameter, 1..8. */
    int getUsedStepCount (int block) const;


private:
    std::unique_ptr<juce::AudioProcessorValueTreeState> valueTreeState;
    juce::UndoManager undoManager;
    ParamLayoutTable paramTable;
    juce::StringArray idList;
    juce::Random random;
    std::vector<juce::RangedAudioParameter*> parameters;
    std::unordered_map<juce::String, int> indexById;
    // Equal Identifiers share one pooled text, so its address names the
    // parameter; the Identifiers held here keep those addresses valid.
    std::vector<juce::Identifier> pooledIds;
    std::unordered_map<const void*, int> indexByPooledId;

    /** Listens to one parameter and reports its changes by table index. */
    struct IndexedListener : public juce::AudioProcessorValueTreeState::Listener
    {
        IndexedListener (QvParamBase& o, int i) : owner (o), index (i) {}
        void parameterChanged (const juce::String&, float newValue) override  { owner.parameterChangedAt (index, newValue); }

        QvParamBase& owner;
        const int index;
    };
    std::vector<std::unique_ptr<IndexedListener>> indexedListeners;
    std::atomic<bool> snapshotSyncReady { false };
    SnapshotTrees snapshotTrees;
    PatternHistory history { *this, undoManager };

    void capturePattern (PatternHistory::Pattern&) const override;
    void applyPatternStep (const PatternHistory::Step&, bool undo) override;

    // Parameters changed inside the plug-in and not yet reported to the host.
    ParameterFlags hostReportPending;
    void markForHost (int index) noexcept   { hostReportPending.mark (index); }

    // A VST3 host passes each report back to the plug-in as a parameter
    // change. If a snapshot recall came in between, that echo would write the
    // previous snapshot's value into the one now selected. So the last value
    // reported of each step parameter is kept with the recall count of its
    // block (or of the chain) at that time, plus one; zero means no report
    // is waiting for its echo. Recall counts: blocks 0..2, then the chain.
    std::array<std::atomic<float>, ParamIndex::numParams> reportedValue {};
    std::array<std::atomic<std::uint32_t>, ParamIndex::numParams> reportedRecall {};
    std::array<std::atomic<std::uint32_t>, SnapshotTrees::numBlocks + 1> recallCount {};
    static int recallSlotOf (int index) noexcept;
    void noteReported (int index, float normalisedValue) noexcept;
    /** For a change the plug-in did not make itself: true when it is the echo
        of a report made before the last recall (and so must not be stored);
        otherwise forgets the report, as the host has moved on. */
    bool isOutdatedEcho (int index) noexcept;

    JUCE_DECLARE_NON_COPYABLE (QvParamBase)
};
