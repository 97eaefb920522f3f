#pragma once

#include "ParamIndex.h"
#include "RelaxedAtomic.h"
#include "SeededDraws.h"

#include <juce_core/juce_core.h>

//==============================================================================
/** Play direction and step position of a block: which of its `size` steps
    sounds now. */
class SeqBlock_SeqDir
{
public:
    SeqBlock_SeqDir() noexcept;
    virtual ~SeqBlock_SeqDir() = default;

    /** Sets the position from the step counter and the direction. */
    void advancePosition() noexcept;

    int getPosition() const noexcept      { return position; }
    bool hasNewStep() const noexcept      { return newStep; }
    void clearNewStep() noexcept          { newStep = false; }
    int getSize() const noexcept          { return size; }
    int getDirection() const noexcept     { return direction; }
    void setDirection (int d) noexcept    { direction = d; }

protected:
    RelaxedAtomic<int> direction { 0 };   // a BlockDirection; others play forward
    RelaxedAtomic<int> size { 4 };        // steps per beat, 1..8
    int stepCounter = -1;                 // steps begun in this beat; -1 after a restart
    int position = 0;                     // 0..size-1
    float phase = 1.0f;                   // step clock; 1.0 after a restart
    RelaxedAtomic<float> increment { 0.0f };
    bool newStep = false;
    juce::Random random;                  // random direction and probability without a seed; audio thread only
    std::uint32_t drawSeed = 0;           // audio thread
    std::uint32_t drawSite = 0;
    std::uint64_t directionDraws = 0;
};

//==============================================================================
/** Step values of a block: seven lanes, eight snapshots of eight steps. */
class SeqBlock_StepParams
{
public:
    static constexpr int numSnapshots = ParamIndex::numSnapshots;
    static constexpr int numSteps = ParamIndex::numStepsPerBlock;

    SeqBlock_StepParams() noexcept;
    virtual ~SeqBlock_StepParams() = default;

    /** Writes a parameter value into the current snapshot. Lane order: pitch,
        onoff, oct, velo, gate, prob, aux. */
    void setStepValue (int step, float value, int lane) noexcept;

    int getCurrentSnapshot() const noexcept        { return currentSnapshot; }
    void setCurrentSnapshot (int s) noexcept       { currentSnapshot = juce::jlimit (0, numSnapshots - 1, s); }

    float getPitch (int snap, int step) const noexcept   { return pitch[snap][step]; }
    bool getOnOff (int snap, int step) const noexcept    { return onoff[snap][step]; }
    int getOct (int snap, int step) const noexcept       { return oct[snap][step]; }
    float getVelo (int snap, int step) const noexcept    { return velo[snap][step]; }
    float getGate (int snap, int step) const noexcept    { return gate[snap][step]; }
    float getProb (int snap, int step) const noexcept    { return prob[snap][step]; }
    float getAux (int snap, int step) const noexcept     { return aux[snap][step]; }

protected:
    RelaxedAtomic<float> pitch[numSnapshots][numSteps];
    RelaxedAtomic<bool>  onoff[numSnapshots][numSteps];
    RelaxedAtomic<int>   oct[numSnapshots][numSteps];
    RelaxedAtomic<float> velo[numSnapshots][numSteps];
    RelaxedAtomic<float> gate[numSnapshots][numSteps];
    RelaxedAtomic<float> prob[numSnapshots][numSteps];
    RelaxedAtomic<float> aux[numSnapshots][numSteps];
    RelaxedAtomic<int>   currentSnapshot { 0 };
};

//==============================================================================
/** One sequence block: a one-beat cell of up to eight steps with its own
    step clock, swing and aux delay. */
class SeqBlockHandler : public SeqBlock_SeqDir,
                        public SeqBlock_StepParams
{
public:
    explicit SeqBlockHandler (float sampleRate) noexcept;

    void setSize (int n) noexcept;
    void setTempo (float bpm) noexcept;
    void setSampleRate (float rate) noexcept;
    void setSwing (float swingParameter) noexcept;
    void setBaseNote (int note) noexcept           { baseNote = note; }
    int getBaseNote() const noexcept               { return baseNote; }
    void setAuxDelayMode (bool on) noexcept        { auxDelayMode = on; }
    bool isAuxDelayMode() const noexcept           { return auxDelayMode; }

    float getSamplesPerStep() const noexcept       { return samplesPerStep; }
    float getSwingDelay() const noexcept           { return swingDelay; }

    /** Back to the start of the beat: the next tick begins step 0. */
    void restart() noexcept;

    /** Silent, all its steps of the beat played, until the next restart. */
    void silenceUntilRestart() noexcept
    {
        stepCounter = numSteps;
        phase = 0.0f;
        newStep = false;
        waitingForAuxDelay = false;
    }

    /** Advances the step clock by one sample. */
    void tick() noexcept;

    /** How many of the next `limit` ticks would only advance the step clock
        (no step counted, no aux delay stage passed): 0..limit, and the phase
        after them. */
    int quietTicks (int limit, float& phaseAfter) const noexcept;

    /** Exactly what that many quiet ticks do, without making them one by one. */
    void skipQuietTicks (int n) noexcept;
    /** The same with the phase quietTicks found for them (at least one tick). */
    void skipQuietTicks (float phaseAfter) noexcept;

    /** n ticks whose steps are counted but never reported: the block as an
        uninterrupted run has it n samples after its restart. */
    void advanceSilently (int n) noexcept;

    /** Decides whether the current step sounds. When it does, returns true
        and fills in the raw note, velocity (0..1), gate length in samples and
        aux value (0..1); when it does not, note is -1 and the rest is left
        unchanged. */
    bool evaluateStep (int& note, float& velocity, int& gateSamples, float& auxValue) noexcept;

    /** A playback starts: the block's draws come from `seed` (0: from its
        system-seeded generator) at the sites from `site` on, each counted
        from 0. */
    void restartDraws (std::uint32_t seed, std::uint32_t site) noexcept;

    /** Maps a swing parameter 0..1 to the swing offset -1..1 (0.5 is none). */
    static float mapSwing (float p) noexcept;

private:
    void recompute() noexcept;
    /** The number a step's probability is compared with. */
    float drawProbability (int step) noexcept;
    /** What the next tick compares the phase with: the swung grid time of
        the next step (less the last aux delay in aux delay mode), or in the
        aux delay's second stage that time plus the step's delay. */
    struct Threshold
    {
        float value = 1.0f;
        bool parity = false;        // the step parity the tick works with
        float auxDelay = 0.0f;      // the step's aux delay, in the second stage
    };
    Threshold nextThreshold() const noexcept;
    /** The step parity the next tick works with: stage one (and every step
        without the aux delay) takes the parity of the step it is about to
        count; stage two keeps the parity of stage one. */
    bool nextParity() const noexcept                { return parityIn (auxDelayMode && waitingForAuxDelay); }
    bool parityIn (bool stageTwo) const noexcept    { return stageTwo ? stepParity : (stepCounter % 2 == 0); }

    std::uint64_t probabilityDraws[numSteps] {};   // seeded draws made for each step's probability
    RelaxedAtomic<float> sampleRate;
    RelaxedAtomic<float> tempo { 120.0f };
    RelaxedAtomic<float> samplesPerStep;
    RelaxedAtomic<float> swingOffset { 0.0f };
    RelaxedAtomic<float> swingDelay { 0.0f };
    float appliedSwingDelay = 0.0f;
    RelaxedAtomic<float> swingParameter { 0.5f };
    RelaxedAtomic<int> baseNote { 48 };
    RelaxedAtomic<bool> auxDelayMode { false };
    bool waitingForAuxDelay = false;
    float appliedAuxDelay = 0.0f;
    bool stepParity = false;
};

// Inline: tick() and quietTicks() ask it at every step and use part of it.
inline SeqBlockHandler::Threshold SeqBlockHandler::nextThreshold() const noexcept
{
    const bool delayMode = auxDelayMode;
    const bool stageTwo = delayMode && waitingForAuxDelay;
    Threshold t;
    t.parity = parityIn (stageTwo);
    t.value = t.parity ? 1.0f + swingDelay : 1.0f - appliedSwingDelay;

    if (! delayMode)
        return t;

    t.value -= appliedAuxDelay;

    if (stageTwo)
    {
        t.auxDelay = aux[currentSnapshot.get()][juce::jlimit (0, numSteps - 1, position)] * 0.5f;
        t.value += t.auxDelay;
    }

    return t;
}

