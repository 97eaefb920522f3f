#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

/** A model of the editing operations, written from what they must do: for
    any sequence of operations it knows every parameter value, every stored
    step of every block snapshot and chain snapshot, the preset name, the
    seed and the undo history.

    Parameters are plain library parameters with the table's ranges, so a
    value set here goes through the same conversions as the plug-in's. The
    rest is arrays: the block snapshots (3 blocks x 8 snapshots x 7 lanes x
    8 steps) and the chain snapshots (8 x 16), as normalised floats.

    The undo history works on whole patterns: an undo step holds the pattern
    before it and after it, undo puts back the one before (all snapshots
    included), redo the one after. Steps close when the undo timer fires
    (closeStep), and before every undo and redo. */
class PatternOracle
{
public:
    static constexpr int numParams = 216;
    static constexpr int numBlocks = 3, numSnapshots = 8, numLanes = 7, numSteps = 8, numChainSteps = 16;

    struct Pattern
    {
        std::array<float, numParams> params {};   // normalised
        float steps[numBlocks][numSnapshots][numLanes][numSteps] {};
        float chain[numSnapshots][numChainSteps] {};
        std::uint32_t seed = 0;

        bool operator== (const Pattern&) const;
        bool operator!= (const Pattern& other) const   { return ! operator== (other); }
    };

    /** A saved state: the pattern and the preset name. */
    struct Saved
    {
        Pattern pattern;
        juce::String presetName;
    };

    /** A fresh plug-in: defaults, default snapshots, chain snapshot 1 holding
        the chain-step defaults. `randomSeed` seeds the lane operations' draws. */
    explicit PatternOracle (juce::int64 randomSeed);

    //==============================================================================
    /** A parameter set by the editor or by the host (normalised). */
    void setParameter (int index, float normalised);

    /** The copy/paste selections, as the editor's boxes set them. */
    int copyFromBlock = 0, copyFromSnap = 0, pasteToBlock = 0, pasteToSnap = 0;
    int chainCopyFrom = 0, chainPasteTo = 0;
    void pasteBlockSnapshots();
    void pasteChainSnapshots();

    /** Lane numbers of the random/reset operations: pitch 0, oct 1, velo 2,
        gate 3, prob 4, aux 5, onoff 6; mode 0 randomises, 1 resets. */
    void randomOrResetLane (int blockNumber, int laneNumber, int mode);
    void randomOrResetLaneAllBlocks (int laneNumber, int mode);
    void randomOrResetChain (int mode);
    void rotate (int blockNumber, int direction);
    void initialiseAll();

    Saved save() const;
    /** A host state (with its seed) or a preset file (without). */
    void restore (const Saved&, bool withSeed);
    /** The editor's seed box: a step of its own when the seed changes. */
    void changeSeed (juce::int64 seed);

    void closeStep();
    void undo();
    void redo();

    //==============================================================================
    const Pattern& getPattern() const noexcept       { return live; }
    const juce::String& getPresetName() const        { return presetName; }
    void setPresetName (const juce::String& name)    { presetName = name; }
    int selectedSnapshot (int block) const;
    int selectedChainSnapshot() const;
    bool canUndo() const noexcept    { return nextIndex > 0; }
    bool canRedo() const noexcept    { return nextIndex < (int) history.size(); }
    int getNumSteps() const noexcept { return (int) history.size(); }

    static int stepParam (int block, int lane, int step)   { return block * 59 + 3 + lane * 8 + step; }
    static int selectorParam (int block)                   { return block * 59 + 2; }
    static constexpr int chainSelectorParam = 195, firstChainParam = 196;

private:
    struct HistoryStep
    {
        Pattern before, after;
        int units;
    };

    /** Sets a parameter as the plug-in's plain set-value does; the change (if
        any) then writes through or recalls when `sync` is on. */
    bool set (int index, float normalised, bool sync);
    void recallBlock (int block, bool sync);
    void recallChain (bool sync);
    /** Puts a whole pattern in place (undo, redo), snapshots and all. */
    void putPattern (const Pattern&);
    static void fillDefaultSteps (Pattern&);
    void setExactly (int index, float normalised);
    float realOf (int index) const;
    int usedSteps (int block) const;

    std::vector<std::unique_ptr<juce::AudioParameterFloat>> parameters;
    std::array<float, numParams> lastReported {};   // the real value listeners last heard
    Pattern live, baseline;
    juce::String presetName { "Preset" };
    juce::Random random;

    std::vector<HistoryStep> history;
    int nextIndex = 0;
};
