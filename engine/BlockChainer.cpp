/*
 * Runs a beat clock and picks the block each chain step plays. The clock adds a per-sample beat
 * increment, derived from tempo and sample rate, and each time the phase passes stepLength it
 * advances a step counter. The counter is mapped to a chain position by the current direction, and
 * the block is read from the current snapshot's chain. Each step sets waitingForAlignment, so the
 * next host-beat alignment re-phases the clock once. quietTicks and skipQuietTicks reproduce runs
 * of non-stepping ticks without summing them one by one. Parameter changes rewrite direction, step
 * count, cycle length and chain entries.
 */
#include "BlockChainer.h"

#include "ParamIndex.h"
#include "PlayModes.h"
#include "RepeatedSum.h"

//==============================================================================
int ChainRandomWalk::nextPosition (int last, bool up) const noexcept
{
    // Reflects at the ends: with length 4, last 3 going up gives 4, which becomes 2; last 0 going
    // down gives -1, which becomes 1.
    int k = last + (up ? 1 : -1);
    const int n = length;

    if (k < 0)
        k = 1;
    else if (k >= n)
        k = n - 2;

    // The result is also kept inside the 16 chain positions, e.g. a length of 1 gives -1, which is
    // clamped to 0.
    return juce::jlimit (0, 15, k);
}

//==============================================================================
BlockChainer::BlockChainer (float rate) noexcept
    : sampleRate (rate > 0.0f ? rate : 44100.0f)
{
    // Initial entries repeat 0..7 across the 16 positions.
    for (int s = 0; s < numSnapshots; ++s)
        for (int p = 0; p < numPositions; ++p)
            chains[s][p] = p % 8;

    random.setSeedRandomly();
    recomputeIncrement();
    reset();
}

void BlockChainer::recomputeIncrement() noexcept
{
    // Beats per sample: 120 bpm at 48000 Hz gives 1/24000, so a step of 1.0007 beats passes after
    // about 24017 samples.
    beatIncrement = (double) tempo.get() / (60.0 * (double) sampleRate.get());
}

void BlockChainer::setTempo (float bpm) noexcept
{
    tempo = bpm > 0.0f ? bpm : 120.0f;
    recomputeIncrement();
}

void BlockChainer::setSampleRate (float rate) noexcept
{
    sampleRate = rate > 0.0f ? rate : 44100.0f;
    recomputeIncrement();
}

int BlockChainer::pingPongPosition (int i, int cycle) noexcept
{
    // With 4 steps the cycle is 6, and indices 0..5 map to 0,1,2,3,2,1.
    return i < cycle / 2 + 1 ? i : cycle - i;
}

int BlockChainer::pingPongEndRepeatPosition (int i, int cycle) noexcept
{
    // With 4 steps the cycle is 8, and indices 0..7 map to 0,1,2,3,3,2,1,0, so each end plays
    // twice.
    return i < cycle / 2 ? i : cycle - i - 1;
}

int BlockChainer::positionForCounter (int c, bool onParameterThread) noexcept
{
    const int cycle = juce::jmax (1, cycleLength.get());
    int pos;

    // Read once so that both branches below see the same seed.
    const std::uint32_t seed = drawSeed;

    switch (direction.get())
    {
        // With a cycle of 4, counter 0 gives 3 and counter 1 gives 2.
        case ChainDirection::reverse:           pos = cycle - (c % cycle) - 1; break;
        case ChainDirection::pingPong:          pos = pingPongPosition (c % cycle, cycle); break;
        case ChainDirection::pingPongEndsTwice: pos = pingPongEndRepeatPosition (c % cycle, cycle); break;
        case ChainDirection::random:
            if (seed != 0)
                pos = SeededDraws::below (SeededDraws::bits (seed, SeededDraws::chainRandom, (std::uint64_t) c), cycle);
            else
                pos = onParameterThread ? parameterRandom.nextInt (cycle) : random.nextInt (cycle);
            break;
        case ChainDirection::randomWalk:
            if (seed != 0)
                pos = randomWalk.nextPosition (lastWalkPosition, SeededDraws::coin (SeededDraws::bits (seed, SeededDraws::chainWalk, (std::uint64_t) c)));
            else
                pos = onParameterThread ? randomWalk.nextPosition (lastWalkPosition, parameterRandom.nextInt (2) == 1)
                                        : randomWalk.nextPosition (lastWalkPosition);
            // The walk continues from here on the next step.
            lastWalkPosition = pos;
            break;
        default: pos = c % cycle; break;
    }

    // Direction and cycle length may change between two ticks; a position
    // is never allowed outside the chain.
    return juce::jlimit (0, numPositions - 1, pos);
}

bool BlockChainer::tick() noexcept
{
    beatPhase += beatIncrement;

    // A step starts only once the phase is strictly above stepLength.
    if (beatPhase <= stepLength)
        return false;

    const int c = stepCounter + 1;
    stepCounter = c;
    // Subtracting keeps the overshoot, so the beat grid does not drift.
    beatPhase -= stepLength;

    // Counter 0 comes from a tick only after a start within a beat: the
    // chain begins at its first position, as after a reset.
    const int pos = c == 0 ? firstPosition() : positionForCounter (c, false);

    if (c == 0)
        lastWalkPosition = 0;

    position = pos;
    currentBlock = chains[currentSnapshot.get()][pos].get();
    // Lets the next host-beat alignment re-phase the clock for this step.
    waitingForAlignment = true;
    return true;
}

int BlockChainer::firstPosition() const noexcept
{
    return direction == ChainDirection::reverse ? juce::jlimit (0, numPositions - 1, cycleLength - 1) : 0;
}

int BlockChainer::quietTicks (int limit, double& phaseAfter) const noexcept
{
    // additions is the tick that would start a step; the ticks before it are quiet, and `before`
    // is the phase just ahead of it. If no step falls within `limit`, all ticks are quiet.
    const auto r = RepeatedSum<double>::untilAbove (beatPhase, beatIncrement, (double) stepLength, limit);
    phaseAfter = r.passed ? r.before : r.value;
    return r.passed ? r.additions - 1 : limit;
}

void BlockChainer::skipQuietTicks (int n) noexcept
{
    if (n > 0)
        beatPhase = RepeatedSum<double>::after (beatPhase, beatIncrement, n);
}

void BlockChainer::reset() noexcept
{
    stepCounter = 0;
    const int pos = firstPosition();
    position = pos;
    beatPhase = 0.0f;
    // Only this reseed is left out of isAtStart.
    random.setSeedRandomly();
    currentBlock = chains[currentSnapshot.get()][pos].get();
    lastWalkPosition = 0;
    waitingForAlignment = true;
}

bool BlockChainer::isAtStart() const noexcept
{
    const int pos = firstPosition();
    return stepCounter == 0 && position == pos && beatPhase == 0.0 && lastWalkPosition == 0
        && waitingForAlignment && currentBlock == chains[currentSnapshot.get()][pos].get();
}

void BlockChainer::alignToHostBeat (double beatPosition) noexcept
{
    // floor keeps the fraction in [0,1) for negative positions too. Beat 7.3 re-phases to 0.3,
    // while 7.8 leaves the clock waiting.
    const double fraction = beatPosition - std::floor (beatPosition);

    if (fraction >= 0.0 && fraction < 0.5 && waitingForAlignment)
    {
        beatPhase = fraction;
        waitingForAlignment = false;
    }
}

void BlockChainer::alignToHostBeatAnywhere (double beatPosition) noexcept
{
    const double fraction = beatPosition - std::floor (beatPosition);

    if (fraction >= 0.0 && fraction < 1.0 && waitingForAlignment)
    {
        beatPhase = fraction;
        waitingForAlignment = false;
    }
}

void BlockChainer::setCycleForDirection() noexcept
{
    const int s = stepCount;

    switch (direction.get())
    {
        // Two steps give a cycle of 2 (0,1); 16 steps give 30.
        case ChainDirection::pingPong:          cycleLength = 2 * s - 2; break;
        case ChainDirection::pingPongEndsTwice: cycleLength = 2 * s; break;
        default:
            cycleLength = s;
            randomWalk.setLength (s);
            break;
    }
}

void BlockChainer::parameterChanged (int index, float x) noexcept
{
    if (index == ParamIndex::chainerSeqDir)
    {
        direction = (int) x;
        setCycleForDirection();
    }
    else if (index == ParamIndex::chainerStepSize)
    {
        // A value of 0 gives 2 steps and 14 gives 16.
        stepCount = juce::jlimit (2, 16, (int) (x + 2.0f));
        setCycleForDirection();
    }
    else if (index == ParamIndex::chainerSnapshot)
    {
        currentSnapshot = juce::jlimit (0, numSnapshots - 1, (int) x);
    }
    else if (index >= ParamIndex::chainerFirstStep
             && index < ParamIndex::chainerFirstStep + numPositions)
    {
        const int k = index - ParamIndex::chainerFirstStep;
        const int snap = currentSnapshot;
        // Entries written here are limited to blocks 0..2.
        chains[snap][k] = juce::jlimit (0, 2, (int) x);

        // A change of the first chain step is heard at once, also while stopped.
        if (k == 0)
        {
            // Re-evaluates the current counter so that the new entry takes effect immediately.
            const int pos = positionForCounter (stepCounter, true);
            position = pos;
            currentBlock = chains[snap][pos].get();
        }
    }
}

int BlockChainer::decodeChainEntry (float v) noexcept
{
    // For example, 0.5 decodes to 4. Values above 1, and NaN, fall through to 0.
    if (v <= 0.0f)  return 0;
    if (v < 0.15f)  return 1;
    if (v < 0.29f)  return 2;
    if (v < 0.45f)  return 3;
    if (v < 0.58f)  return 4;
    if (v < 0.72f)  return 5;
    if (v < 0.87f)  return 6;
    if (v <= 1.0f)  return 7;
    return 0;
}

void BlockChainer::loadChainEntry (int snapshot, int pos, float v) noexcept
{
    // Out-of-range indexes are ignored rather than clamped.
    if (juce::isPositiveAndBelow (snapshot, numSnapshots) && juce::isPositiveAndBelow (pos, numPositions))
        chains[snapshot][pos] = decodeChainEntry (v);
}

int BlockChainer::getChainEntry (int snapshot, int pos) const noexcept
{
    return chains[juce::jlimit (0, numSnapshots - 1, snapshot)][juce::jlimit (0, numPositions - 1, pos)];
}
