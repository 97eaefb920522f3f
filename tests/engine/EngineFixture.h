#pragma once

#include "MidiEventLog.h"

#include "engine/ParamIndex.h"
#include "engine/SequencerEngine.h"
#include "plugin/ParamLayoutTable.h"

#include <gtest/gtest.h>

/** An engine at 48 kHz and 120 BPM that starts from the parameter defaults,
    as the processor builds it, and is driven sample by sample in 512-sample
    output buffers. Events are logged with absolute sample positions. */
class EngineFixture : public ::testing::Test
{
protected:
    static constexpr float sampleRate = 48000.0f;
    static constexpr int samplesPerBeat = 24000;
    static constexpr int samplesPerStep = 6000;   // size 4

    EngineFixture() : engine (sampleRate)
    {
        const ParamLayoutTable table;

        for (int i = 0; i < table.size(); ++i)
            set (i, table.getDefault (i));
    }

    /** A parameter change as the processor's dispatch makes it. */
    void set (int index, float realValue)
    {
        engine.handlePlayParameter (index, realValue);
        engine.handleParameter (index, realValue);
    }

    void setStep (int block, int lane, int step, float realValue)
    {
        set (ParamIndex::stepParam (block, lane, step), realValue);
    }

    void setLaneForAllSteps (int block, int lane, float realValue)
    {
        for (int s = 0; s < ParamIndex::numStepsPerBlock; ++s)
            setStep (block, lane, s, realValue);
    }

    void run (int numSamples, bool isPlaying = true, bool beatSynced = true)
    {
        while (numSamples > 0)
        {
            const int n = juce::jmin (numSamples, 512);
            juce::MidiBuffer buffer;

            for (int i = 0; i < n; ++i)
                engine.processSample (buffer, i, isPlaying, beatSynced);

            log.append (buffer, now);
            now += n;
            numSamples -= n;
        }
    }

    void idle (int numSamples = 1) { run (numSamples, false, true); }

    SequencerEngine engine;
    MidiEventLog log;
    juce::int64 now = 0;
};
