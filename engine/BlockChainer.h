#pragma once

#include "ParamIndex.h"
#include "RelaxedAtomic.h"
#include "SeededDraws.h"
#include "SharedRandom.h"

#include <juce_core/juce_core.h>

//==============================================================================
/** The chain's random walk: one position left or right of the last one,
    reflected at both ends. */
class ChainRandomWalk
{
public:
    ChainRandomWalk() noexcept            { random.setSeedRandomly(); }

    int nextPosition (int last) noexcept  { return nextPosition (last, random); }
    int nextPosition (int last, juce::Random& coin) const noexcept  { return nextPosition (last, coin.nextInt (2) == 1); }
    /** One position up (true) or down from the last one, reflected at the ends. */
    int nextPosition (int last, bool up) const noexcept;
    void setLength (int n) noexcept       { length = n; }
    int getLength() const noexcept        { return length; }

private:
    RelaxedAtomic<int> length { 16 };
    juce::Random random;
};

//==============================================================================
/** The beat clock and arranger: counts beats from the host tempo and, on
    every beat, names the block that plays from a chain of 2..16 positions. */
class BlockChainer
{
public:
    static constexpr int numSnapshots = ParamIndex::numSnapshots;
    static constexpr int numPositions = ParamIndex::numChainSteps;
    static constexpr float stepLength = 1.0007f;

    explicit BlockChainer (float sampleRate) noexcept;

    /** One running sample; returns true when a new chain step began. */
    bool tick() noexcept;

    /** How many of the next `limit` ticks would only advance the beat clock
        (0..limit), and the phase after them. */
    int quietTicks (int limit, double& phaseAfter) const noexcept;

    /** Exactly what that many quiet ticks do, without making them one by one. */
    void skipQuietTicks (int n) noexcept;
    /** The same with the phase quietTicks found for them. */
    void skipQuietTicks (double phaseAfter) noexcept      { beatPhase = phaseAfter; }

    /** The host jumped: the beat clock takes the given phase at once, with no
        re-phasing pending. */
    void relocate (double phase) noexcept
    {
        beatPhase = phase;
        waitingForAlignment = false;
    }

    double getBeatIncrement() const noexcept  { return beatIncrement; }

    /** Started within a beat: the beat clock runs from the host's fraction
        of the beat, and its first chain step, just after the host's next
        beat, goes to the chain's first position. */
    void startBeforeFirstStep (double fraction) noexcept
    {
        stepCounter = -1;
        beatPhase = fraction;
        waitingForAlignment = false;
    }

    /** The seed of the chain's random draws (0: system-seeded generators).
        Under a seed, the draw for chain step c depends only on the seed and
        c, on whichever thread it is made. */
    void setDrawSeed (std::uint32_t seed) noexcept  { drawSeed = seed; }

    /** Back to the start of the chain with a fresh random seed. */
    void reset() noexcept;
    /** Where reset() leaves it (the random seed aside). */
    bool isAtStart() const noexcept;

    void setTempo (float bpm) noexcept;
    void setSampleRate (float rate) noexcept;

    /** Re-phases the beat clock on the host's beat once per chain step. The
        position is taken in double precision: far into a session a float
        keeps too little of the fraction within the beat. */
    void alignToHostBeat (double beatPosition) noexcept;
    /** The same in any part of the beat: the next chain step comes just
        after the host's next beat. */
    void alignToHostBeatAnywhere (double beatPosition) noexcept;

    /** A change of one of the chainer's parameters, by table index. */
    void parameterChanged (int paramIndex, float value) noexcept;

    /** Writes a chain entry decoded from a stored normalised value. */
    void loadChainEntry (int snapshot, int position, float normalisedValue) noexcept;
    static int decodeChainEntry (float normalisedValue) noexcept;

    int getPosition() const noexcept          { return position; }
    int getCurrentBlock() const noexcept      { return currentBlock; }
    int getStepCount() const noexcept         { return stepCount; }
    int getCycleLength() const noexcept       { return cycleLength; }
    int getDirection() const noexcept         { return direction; }
    int getCurrentSnapshot() const noexcept   { return currentSnapshot; }
    bool isWaitingForAlignment() const noexcept { return waitingForAlignment; }
    int getStepCounter() const noexcept       { return stepCounter; }
    float getBeatPhase() const noexcept       { return (float) beatPhase; }
    int getChainEntry (int snapshot, int pos) const noexcept;

    /** Ping-pong orders for a cycle of length L (directions 2 and 3). */
    static int pingPongPosition (int index, int cycle) noexcept;
    static int pingPongEndRepeatPosition (int index, int cycle) noexcept;

private:
    int positionForCounter (int counter, bool onParameterThread) noexcept;
    int firstPosition() const noexcept;
    void setCycleForDirection() noexcept;
    void recomputeIncrement() noexcept;

    RelaxedAtomic<float> sampleRate;
    RelaxedAtomic<float> tempo { 120.0f };
    RelaxedAtomic<int> stepCounter { 0 };
    RelaxedAtomic<int> position { 0 };
    RelaxedAtomic<int> currentBlock { 0 };
    // Summed once per sample: in single precision the sum drifts by up to a
    // few hundred samples per beat at high sample rates and slow tempi, and
    // a chain step could then begin before the host's beat.
    double beatPhase = 0.0;
    double beatIncrement = 0.0;
    RelaxedAtomic<int> cycleLength { 4 };
    RelaxedAtomic<int> stepCount { 4 };
    RelaxedAtomic<int> direction { 0 };
    RelaxedAtomic<bool> waitingForAlignment { true };
    RelaxedAtomic<int> currentSnapshot { 0 };
    RelaxedAtomic<int> chains[numSnapshots][numPositions];
    juce::Random random;                 // audio thread
    SharedRandom parameterRandom;        // draws made by parameter changes, on any thread
    ChainRandomWalk randomWalk;
    RelaxedAtomic<int> lastWalkPosition { 0 };
    RelaxedAtomic<std::uint32_t> drawSeed { 0 };
};
