// Cost of restoring a saved state, as a host does when it opens a project:
// setStateInformation with a full state chunk (216 parameters and both
// snapshot trees, about 35 KB), and with a chunk of the parameters alone.
// Part of qvkrt_bench (its main is in ProcessBlockBench.cpp).

#include "plugin/DararAudioProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
    void restore (benchmark::State& state, bool withTrees)
    {
        DararAudioProcessor processor;
        juce::MemoryBlock chunk;

        if (withTrees)
        {
            processor.getStateInformation (chunk);
        }
        else
        {
            auto xml = processor.createStateXml();
            xml->deleteAllChildElements();
            juce::AudioProcessor::copyXmlToBinary (*xml, chunk);
        }

        for (auto _ : state)
            processor.setStateInformation (chunk.getData(), (int) chunk.getSize());

        state.counters["chunk_bytes"] = (double) chunk.getSize();
        state.counters["restores_per_second"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
    }

    void RestoreFullState (benchmark::State& state)        { restore (state, true); }
    void RestoreParametersOnly (benchmark::State& state)   { restore (state, false); }
}

BENCHMARK (RestoreFullState)->Unit (benchmark::kMicrosecond);
BENCHMARK (RestoreParametersOnly)->Unit (benchmark::kMicrosecond);
