// What the built VST 2 plug-in costs a host per second of audio, against a
// do-nothing plug-in built the same way (bench/null_plugin), both loaded with
// the headless host's own VST 2 loader and run in one process: 60 s of audio
// at 48 kHz in 256-sample blocks with the transport playing (or stopped), in
// several repetitions. It prints the median CPU time of each and their ratio.
//
//   qvkrt_plugin_cost [--repetitions N] [--seconds S]
//   qvkrt_plugin_cost --only SCENARIO --plugin sequencer|null [--seconds S]
//
// --sequencer PATH measures another build of the sequencer's VST 2 library
// (an older one, say) in place of the one built with this benchmark.
//
// The second form runs one pass and prints nothing but a line of figures:
// made for `valgrind --tool=callgrind`, where the instructions of a run of
// S seconds minus those of a run of 0 seconds are the cost of S seconds of
// audio.

#include "tools/qvhost/Vst2Plugin.h"

#include "tests/FreshHome.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;

    struct Scenario
    {
        const char* name;
        const char* description;
        bool playing;
        double bpm;
        std::vector<std::pair<int, float>> parameters;   // VST 2 index, normalised value
    };

    const std::vector<Scenario>& scenarios()
    {
        // Block b's size parameter sits at 59 * b + 1; "krt_trigmode" at 180.
        static const std::vector<Scenario> list {
            { "default",  "default pattern, playing, 120 BPM",       true,  120.0, {} },
            { "size8",    "size 8 in all blocks, playing, 300 BPM",  true,  300.0, { { 1, 1.0f }, { 60, 1.0f }, { 119, 1.0f } } },
            { "stopped",  "transport stopped",                       false, 120.0, {} },
            { "waiting",  "playing, waiting for a trigger key",      true,  120.0, { { 180, 0.5f } } },
            { "keyup",    "playing, \"Midi 2\" with no key held",     true,  120.0, { { 180, 1.0f } } },
        };
        return list;
    }

    double threadCpuSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
    }

    std::unique_ptr<Vst2Plugin> load (const juce::String& path)
    {
        juce::String error;
        auto plugin = Vst2Plugin::load (juce::File (path), error);

        if (plugin == nullptr)
        {
            std::cerr << "cannot load " << path << ": " << error << std::endl;
            std::exit (1);
        }

        return plugin;
    }

    /** Plays `seconds` of audio; returns the CPU time it took and counts the note-ons. */
    double run (Vst2Plugin& plugin, const Scenario& s, double seconds, int& noteOns)
    {
        for (const auto& [index, value] : s.parameters)
            plugin.setParameter (index, value);

        juce::AudioPlayHead::PositionInfo position;
        position.setIsPlaying (s.playing);
        position.setBpm (s.bpm);
        juce::MidiBuffer midi;
        midi.ensureSize (8192);

        const auto total = (juce::int64) (seconds * sampleRate);
        double beat = 0.0;
        juce::int64 time = 0;
        noteOns = 0;

        const double start = threadCpuSeconds();

        for (juce::int64 done = 0; done < total; done += blockSize)
        {
            position.setPpqPosition (beat);
            position.setTimeInSamples (time);
            midi.clear();
            plugin.processBlock (position, blockSize, midi);

            for (const auto m : midi)
                noteOns += m.getMessage().isNoteOn() ? 1 : 0;

            if (s.playing)
            {
                beat += blockSize * s.bpm / (60.0 * sampleRate);
                time += blockSize;
            }
        }

        return threadCpuSeconds() - start;
    }

    double median (std::vector<double> v)
    {
        std::sort (v.begin(), v.end());
        const auto n = v.size();
        return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
    }
}

int main (int argc, char* argv[])
{
    ScopedFreshHome home;
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

    int repetitions = 9;
    double seconds = 60.0;
    juce::String only, which;

    for (int i = 1; i + 1 < argc; i += 2)
    {
        const juce::String key (argv[i]), value (argv[i + 1]);

        if (key == "--repetitions")   repetitions = juce::jmax (1, value.getIntValue());
        else if (key == "--seconds")  seconds = juce::jmax (0.0, value.getDoubleValue());
        else if (key == "--only")     only = value;
        else if (key == "--plugin")   which = value;
    }

    juce::String paths[] = { QVKRT_VST2_PLUGIN, QVKRT_NULL_VST2_PLUGIN };

    for (int i = 1; i + 1 < argc; i += 2)
        if (juce::String (argv[i]) == "--sequencer")
            paths[0] = argv[i + 1];

    if (only.isNotEmpty())
    {
        for (const auto& s : scenarios())
        {
            if (only != s.name)
                continue;

            auto plugin = load (which == "null" ? paths[1] : paths[0]);
            plugin->prepare (sampleRate, blockSize);
            int notes = 0;
            const double cpu = run (*plugin, s, seconds, notes);
            std::printf ("%s %s: %.1f s of audio, %d note-ons, %.6f s CPU\n", s.name,
                         which == "null" ? "null" : "sequencer", seconds, notes, cpu);
            return 0;
        }

        std::cerr << "unknown scenario " << only << std::endl;
        return 1;
    }

    std::printf ("CPU time per second of audio, %d repetitions of %.0f s at %.0f Hz in %d-sample blocks (median)\n",
                 repetitions, seconds, sampleRate, blockSize);
    std::printf ("%-42s %14s %14s %8s %9s\n", "scenario", "sequencer", "do-nothing", "ratio", "note-ons");

    for (const auto& s : scenarios())
    {
        std::vector<double> times[2];
        int notes = 0;

        // Fresh instances for each scenario, the two run in turns so that
        // whatever else the machine does falls on both alike.
        auto sequencer = load (paths[0]);
        auto null = load (paths[1]);
        sequencer->prepare (sampleRate, blockSize);
        null->prepare (sampleRate, blockSize);

        for (int r = 0; r < repetitions; ++r)
        {
            int ignored = 0;
            times[0].push_back (run (*sequencer, s, seconds, notes) / seconds);
            times[1].push_back (run (*null, s, seconds, ignored) / seconds);
        }

        const double a = median (times[0]), b = median (times[1]);
        std::printf ("%-42s %11.1f us %11.1f us %8.2f %9d\n", s.description, a * 1.0e6, b * 1.0e6,
                     b > 0.0 ? a / b : 0.0, notes);
    }

    return 0;
}
