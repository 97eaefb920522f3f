/*
 * Runs one block's step clock and stores its step values. Each tick adds `increment` to `phase`.
 * Once the phase passes the threshold from nextThreshold, the step counter moves on,
 * advancePosition picks the step from the direction, and `newStep` is set. The caller then asks
 * evaluateStep for the note from the current snapshot. The size, tempo and sample-rate setters
 * recompute the increment and step length. restart begins a beat, and restartDraws fixes where the
 * random and probability draws come from.
 */
#include "SeqBlockHandler.h"

#include "ParamIndex.h"
#include "PlayModes.h"
#include "RepeatedSum.h"

//==============================================================================
SeqBlock_SeqDir::SeqBlock_SeqDir() noexcept
{
    random.setSeedRandomly();
}

void SeqBlock_SeqDir::advancePosition() noexcept
{
    // setSize keeps size in 1..8, so the modulo below never divides by zero.
    const int n = size;

    switch (direction.get())
    {
        // Size 4: step counts 0, 1, 2, 3 give positions 3, 2, 1, 0.
        case BlockDirection::reverse: position = n - (stepCounter % n) - 1; break;
        case BlockDirection::random:
            // Seeded draws use the block's direction site and count up per random step, so the
            // sequence depends only on how many random steps came before.
            position = drawSeed == 0 ? random.nextInt (n)
                                     : SeededDraws::below (SeededDraws::bits (drawSeed, drawSite + SeededDraws::blockDirection,
                                                                              directionDraws++), n);
            break;
        default: position = stepCounter % n; break;
    }
}

//==============================================================================
SeqBlock_StepParams::SeqBlock_StepParams() noexcept
{
    for (int s = 0; s < numSnapshots; ++s)
    {
        for (int i = 0; i < numSteps; ++i)
        {
            pitch[s][i] = 0.0f;
            onoff[s][i] = true;
            oct[s][i] = 0;
            velo[s][i] = 0.8f;
            gate[s][i] = 0.5f;
            prob[s][i] = 1.0f;
            aux[s][i] = 0.0f;
        }
    }
}

void SeqBlock_StepParams::setStepValue (int step, float value, int lane) noexcept
{
    const int snap = currentSnapshot;
    // An out-of-range step writes the nearest end step.
    step = juce::jlimit (0, numSteps - 1, step);

    switch (lane)
    {
        case ParamIndex::pitch: pitch[snap][step] = value; break;
        case ParamIndex::onoff: onoff[snap][step] = value > 0.0f; break;
        // The cast truncates, so a value of 2 stores octave 0 and 3.7 stores +1.
        case ParamIndex::oct:   oct[snap][step] = (int) value - 2; break;
        case ParamIndex::velo:  velo[snap][step] = value; break;
        case ParamIndex::gate:  gate[snap][step] = value; break;
        case ParamIndex::prob:  prob[snap][step] = value; break;
        case ParamIndex::aux:   aux[snap][step] = value; break;
        default: break;
    }
}

//==============================================================================
SeqBlockHandler::SeqBlockHandler (float rate) noexcept
    : sampleRate (rate > 0.0f ? rate : 44100.0f),
      samplesPerStep (sampleRate / 8.0f)
{
    // Matches recompute at the defaults of size 4 and 120 bpm: 4 × 120 / (60 × sr) = 8 / sr.
    increment = 8.0f / sampleRate;
}

float SeqBlockHandler::mapSwing (float p) noexcept
{
    if (p == 0.5f)
        return 0.0f;

    // Exact 0.5 is the only input that gives no swing. Elsewhere the magnitude is at least 0.01: p
    // 0 gives -1, p 1 gives 1.
    if (p < 0.5f)
        return p * 0.99f * 2.0f - 1.0f;

    return (p - 0.5f) * 0.99f * 2.0f + 0.01f;
}

void SeqBlockHandler::recompute() noexcept
{
    const float n = (float) size.get();
    const float t = tempo;
    const float sr = sampleRate;

    // Phase units per sample, with about one unit per step. At 4 steps, 120 bpm and 48000 Hz, this
    // is 8/48000, or 6000 samples per step.
    increment = n * t / (60.0f * sr);
    samplesPerStep = sr * 60.0f / t / n;
    swingDelay = swingOffset * 0.6f;
}

void SeqBlockHandler::setSize (int n) noexcept
{
    size = juce::jlimit (1, 8, n);
    recompute();
}

void SeqBlockHandler::setTempo (float bpm) noexcept
{
    tempo = bpm;
    recompute();
}

void SeqBlockHandler::setSampleRate (float rate) noexcept
{
    sampleRate = rate;
    recompute();
}

void SeqBlockHandler::setSwing (float p) noexcept
{
    swingParameter = p;
    swingOffset = mapSwing (p);
    swingDelay = swingOffset * 0.6f;
}

void SeqBlockHandler::restart() noexcept
{
    stepCounter = -1;
    appliedSwingDelay = 0.0f;
    appliedAuxDelay = 0.0f;
    // A phase of 1.0 with no applied swing is already at the unswung threshold, so the first tick
    // counts step 0.
    phase = 1.0f;
    advancePosition();
    newStep = false;
    waitingForAuxDelay = false;
    stepParity = false;
    setSwing (swingParameter);
}

void SeqBlockHandler::tick() noexcept
{
    phase += increment;

    const auto threshold = nextThreshold();
    stepParity = threshold.parity;

    if (phase <= threshold.value)
        return;

    if (! auxDelayMode)
    {
        // The step about to be counted is odd, and its threshold was 1 + swingDelay. Storing the
        // delay shortens the next even step by the same amount, so with a delay of 0.3 the pair
        // spans 1.3 + 0.7 = 2.
        if (stepParity)
            appliedSwingDelay = swingDelay;

        ++stepCounter;
        // Subtracting the threshold instead of resetting keeps the overshoot, so step times do not
        // drift.
        phase -= threshold.value;

        if (stepCounter < size)
        {
            advancePosition();
            newStep = true;
        }
        else
        {
            // After `size` steps the phase keeps growing, but no step sounds until the next
            // restart.
            newStep = false;
        }

        return;
    }

    // Aux delay: the step is counted at its swung grid time (stage one), and
    // its note follows aux × 0.5 steps later (stage two). The next grid time
    // is measured without that delay, so delays never accumulate.
    if (! waitingForAuxDelay)
    {
        ++stepCounter;

        if (stepCounter < size)
            advancePosition();

        waitingForAuxDelay = true;
        return;
    }

    if (stepParity)
        appliedSwingDelay = swingDelay;

    // The next grid threshold subtracts this delay again.
    appliedAuxDelay = threshold.auxDelay;
    phase -= threshold.value;
    waitingForAuxDelay = false;
    newStep = (stepCounter < size);
}

int SeqBlockHandler::quietTicks (int limit, float& phaseAfter) const noexcept
{
    const auto r = RepeatedSum<float>::untilAbove (phase, increment, nextThreshold().value, limit);
    phaseAfter = r.passed ? r.before : r.value;
    // The tick that crosses the threshold is not quiet, so the count is one less than the
    // additions needed to cross it.
    return r.passed ? r.additions - 1 : limit;
}

void SeqBlockHandler::skipQuietTicks (float phaseAfter) noexcept
{
    // A real tick sets the parity on every call, so a skip must too.
    stepParity = nextParity();
    phase = phaseAfter;
}

void SeqBlockHandler::skipQuietTicks (int n) noexcept
{
    if (n <= 0)
        return;

    stepParity = nextParity();
    phase = RepeatedSum<float>::after (phase, increment, n);
}

void SeqBlockHandler::advanceSilently (int n) noexcept
{
    while (n > 0)
    {
        float phaseAfter = 0.0f;
        const int quiet = quietTicks (n, phaseAfter);

        if (quiet > 0)
            skipQuietTicks (phaseAfter);

        n -= quiet;

        if (n > 0)
        {
            tick();
            --n;
        }
    }

    // Steps counted here are never reported as new.
    newStep = false;
}

bool SeqBlockHandler::evaluateStep (int& note, float& velocity, int& gateSamples, float& auxValue) noexcept
{
    const int s = currentSnapshot;
    const int p = juce::jlimit (0, numSteps - 1, position);

    if (! onoff[s][p])
    {
        note = -1;
        return false;
    }

    const float probability = prob[s][p];

    // A probability of 1 plays without using a draw. Otherwise the step plays only when the
    // probability exceeds the draw, so 0.25 plays on draws below 0.25 and 0 never plays.
    if (probability != 1.0f && ! (probability > drawProbability (p)))
    {
        note = -1;
        return false;
    }

    auxValue = juce::jlimit (0.0f, 1.0f, aux[s][p].get());
    // Truncates: a gate of 0.5 with 6000 samples per step gives 3000.
    gateSamples = (int) (gate[s][p] * samplesPerStep);
    velocity = juce::jlimit (0.0f, 1.0f, velo[s][p].get());
    // Base 48, pitch 7 and octave -1 give 48 + 7 - 12 = 43, before scale mapping.
    note = baseNote + (int) pitch[s][p].get() + oct[s][p] * 12;
    return true;
}

void SeqBlockHandler::restartDraws (std::uint32_t seed, std::uint32_t site) noexcept
{
    drawSeed = seed;
    drawSite = site;
    directionDraws = 0;
    std::fill (std::begin (probabilityDraws), std::end (probabilityDraws), std::uint64_t { 0 });
}

float SeqBlockHandler::drawProbability (int step) noexcept
{
    if (drawSeed == 0)
        return random.nextFloat();

    // Each step has its own site from drawSite + 1 and its own counter, so one step's draws never
    // depend on another's.
    return SeededDraws::unit (SeededDraws::bits (drawSeed, drawSite + SeededDraws::blockProbability + (std::uint32_t) step,
                                                 probabilityDraws[step]++));
}
