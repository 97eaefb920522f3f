// processBlock cost for one second of audio at 48 kHz, for host block sizes
// of 64, 256 and 1024 samples: the default pattern at 120 BPM, and the
// busiest pattern (size 8 in all three blocks) at 300 BPM.
//
// One iteration is one second of audio; the counter
// "audio_seconds_per_cpu_second" says how many seconds of audio one second
// of CPU time processes.

#include "engine/ParamIndex.h"
#include "plugin/DararAudioProcessor.h"

#include "tests/FreshHome.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

namespace
{
    constexpr double sampleRate = 48000.0;

    class BenchPlayHead : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override { return info; }
        PositionInfo info;
    };

    class BenchHost
    {
    public:
        BenchHost (int samplesPerBlock, double tempo, bool size8)
            : blockSize (samplesPerBlock), bpm (tempo), audio (2, samplesPerBlock)
        {
            processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
            processor.prepareToPlay (sampleRate, blockSize);
            processor.setPlayHead (&playHead);
            midi.ensureSize (32768);

            if (size8)
                for (int b = 0; b < 3; ++b)
                    processor.setParamValueAt (ParamIndex::blockBase (b) + ParamIndex::seqSize, 1.0f);   // real 7

            playHead.info.setIsPlaying (true);
            playHead.info.setBpm (bpm);
        }

        ~BenchHost() { processor.setPlayHead (nullptr); }

        /** One second of audio; returns the number of note-ons it produced. */
        int processOneSecond()
        {
            int notes = 0;

            for (int done = 0; done < (int) sampleRate;)
            {
                const int n = juce::jmin (blockSize, (int) sampleRate - done);
                playHead.info.setPpqPosition (beat);
                playHead.info.setTimeInSamples (time);

                juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), 2, n);
                midi.clear();
                processor.processBlock (view, midi);

                for (const auto metadata : midi)
                    notes += metadata.getMessage().isNoteOn() ? 1 : 0;

                beat += n * bpm / (60.0 * sampleRate);
                time += n;
                done += n;
            }

            return notes;
        }

    private:
        int blockSize;
        double bpm;
        double beat = 0.0;
        juce::int64 time = 0;
        DararAudioProcessor processor;
        BenchPlayHead playHead;
        juce::AudioBuffer<float> audio;
        juce::MidiBuffer midi;
    };

    void run (benchmark::State& state, double bpm, bool size8)
    {
        BenchHost host ((int) state.range (0), bpm, size8);
        host.processOneSecond();   // warm-up
        long notes = 0;

        for (auto _ : state)
            notes += host.processOneSecond();

        state.counters["audio_seconds_per_cpu_second"] =
            benchmark::Counter (1.0, benchmark::Counter::kIsIterationInvariantRate);
        state.counters["note_ons_per_audio_second"] =
            benchmark::Counter ((double) notes / (double) state.iterations());
    }

    void DefaultPattern120Bpm (benchmark::State& state)   { run (state, 120.0, false); }
    void Size8Pattern300Bpm (benchmark::State& state)     { run (state, 300.0, true); }
}

BENCHMARK (DefaultPattern120Bpm)->Arg (64)->Arg (256)->Arg (1024)->Unit (benchmark::kMillisecond);
BENCHMARK (Size8Pattern300Bpm)->Arg (64)->Arg (256)->Arg (1024)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    const ScopedFreshHome home;   // processors write the per-user settings file
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
