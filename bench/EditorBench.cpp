// The editor's cost: time from creating it to its first complete paint (the
// first editor in a process and a later one), and the CPU time of everything
// but the audio thread with no editor and with the editor open, idle and with
// the transport playing. Each figure is the median of several runs; the first
// editor of a process is measured in fresh child processes. Needs a display:
// run it under xvfb-run. It prints its figures; nothing here is a pass/fail
// test.
//
//     qvkrt_editor_bench [--runs N] [--seconds S] [--open-only | --idle-only]

#include "plugin/DararAudioProcessor.h"

#include "tests/FreshHome.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <iostream>
#include <thread>
#include <vector>

#include <sys/resource.h>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
using namespace juce;

double cpuSeconds (int who)
{
    rusage usage {};
    getrusage (who, &usage);
    return (double) usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6
         + (double) usage.ru_stime.tv_sec + usage.ru_stime.tv_usec * 1e-6;
}

/** Runs the message loop for at least a while, waiting in the system's queue
    as a host does, and returns the seconds it ran. With nothing to do the
    queue may sleep past the end (up to two seconds): the caller divides by
    the time that really passed. */
double runFor (double seconds)
{
    const auto start = Time::getMillisecondCounterHiRes();
    const auto end = start + seconds * 1000.0;

    while (Time::getMillisecondCounterHiRes() < end)
        dispatchNextMessageOnSystemQueue (false);

    return (Time::getMillisecondCounterHiRes() - start) / 1000.0;
}

/** Painted last, on top of everything: its paint marks the end of a complete paint. */
struct PaintProbe : public Component
{
    PaintProbe() { setInterceptsMouseClicks (false, false); }
    void paint (Graphics&) override { painted = true; }
    bool painted = false;
};

struct PlayHead : public AudioPlayHead
{
    Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (120.0);
        info.setIsPlaying (playing.load());
        info.setPpqPosition (ppq.load());
        info.setTimeInSamples ((int64) samples.load());
        return info;
    }

    std::atomic<bool> playing { true };
    std::atomic<double> ppq { 0.0 };
    std::atomic<long long> samples { 0 };
};

/** Milliseconds from creating an editor to its first complete paint; the
    part spent in the editor's constructor goes to constructionMs. */
double measureFirstPaint (int width, int height, double& constructionMs)
{
    DararAudioProcessor processor;
    processor.setWindowSize (width, height);

    const auto start = Time::getMillisecondCounterHiRes();
    std::unique_ptr<AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    const auto created = Time::getMillisecondCounterHiRes();

    PaintProbe probe;
    editor->addAndMakeVisible (probe);
    probe.setBounds (editor->getLocalBounds());
    editor->addToDesktop (ComponentPeer::windowIsResizable);
    editor->setVisible (true);

    while (! probe.painted && Time::getMillisecondCounterHiRes() - start < 10000.0)
        if (! dispatchNextMessageOnSystemQueue (true))
            Thread::sleep (1);

    const auto painted = Time::getMillisecondCounterHiRes();
    constructionMs = created - start;

    editor->removeChildComponent (&probe);
    editor->removeFromDesktop();
    return painted - start;
}

/** A plain JUCE window of the editor's size: what any open JUCE window costs
    on this system (JUCE's Linux window repaints from a timer at the
    display's refresh rate), the floor under the editor's own figure. */
struct BareWindow : public Component
{
    BareWindow() { setOpaque (true); setSize (954, 702); }
    void paint (Graphics& g) override { g.fillAll (Colours::black); }
};

/** CPU of all threads but the audio thread, as a percentage of one core. */
double measureCpu (bool withEditor, bool playing, double seconds, bool bareWindow = false)
{
    DararAudioProcessor processor;
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    PlayHead playHead;
    playHead.playing = playing;
    processor.setPlayHead (&playHead);

    std::unique_ptr<AudioProcessorEditor> editor;
    std::unique_ptr<BareWindow> bare;

    if (bareWindow)
    {
        bare = std::make_unique<BareWindow>();
        bare->addToDesktop (ComponentPeer::windowIsResizable);
        bare->setVisible (true);
    }

    if (withEditor)
    {
        editor.reset (processor.createEditorIfNeeded());
        editor->addToDesktop (ComponentPeer::windowIsResizable);
        editor->setVisible (true);
    }

    runFor (1.0);   // the first paints and timers settle

    std::atomic<bool> stop { false };
    std::atomic<double> audioCpu { 0.0 };
    std::thread audio;

    // The host calls the processor all the time, the transport stopped or playing.
    audio = std::thread ([&]
        {
            AudioBuffer<float> buffer (2, blockSize);
            MidiBuffer midi;
            midi.ensureSize (8192);
            const auto begin = Time::getMillisecondCounterHiRes();
            long long done = 0;

            while (! stop)
            {
                midi.clear();
                processor.processBlock (buffer, midi);
                done += blockSize;
                if (playing)
                {
                    playHead.samples = done;
                    playHead.ppq = (double) done / sampleRate * 2.0;
                }
                const auto due = begin + (double) done / sampleRate * 1000.0;
                const auto wait = due - Time::getMillisecondCounterHiRes();
                if (wait > 0)
                    Thread::sleep ((int) wait);
            }

            audioCpu = cpuSeconds (RUSAGE_THREAD);
        });

    const auto cpuBefore = cpuSeconds (RUSAGE_SELF);
    const auto elapsed = runFor (seconds);
    stop = true;

    if (audio.joinable())
        audio.join();

    const auto used = cpuSeconds (RUSAGE_SELF) - cpuBefore - audioCpu.load();

    if (editor != nullptr)
        editor->removeFromDesktop();

    if (bare != nullptr)
        bare->removeFromDesktop();

    processor.setPlayHead (nullptr);
    return used / elapsed * 100.0;
}

double median (std::vector<double> v)
{
    std::sort (v.begin(), v.end());
    const auto n = v.size();
    return n == 0 ? 0.0 : (n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]));
}

String describe (const std::vector<double>& v, int decimals)
{
    String all;
    for (auto x : v)
        all << (all.isEmpty() ? "" : " ") << String (x, decimals);
    return String (median (v), decimals) + "  (runs: " + all + ")";
}

/** The child process's part: the first editor in this process, then a later one. */
int measureFirstOpen()
{
    double firstBuild = 0.0, laterBuild = 0.0, largeBuild = 0.0;
    const auto first = measureFirstPaint (954, 702, firstBuild);
    const auto later = measureFirstPaint (954, 702, laterBuild);
    const auto large = measureFirstPaint (2120, 1560, largeBuild);
    std::cout << "first-open " << first << " " << later << " " << large << " "
              << firstBuild << " " << laterBuild << std::endl;
    return 0;
}

int loadAverageNote()
{
    double load[3] {};
    if (getloadavg (load, 3) == 3)
        std::cout << "load average " << String (load[0], 2) << " " << String (load[1], 2) << " "
                  << String (load[2], 2) << " on " << SystemStats::getNumCpus() << " cores\n";
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    ScopedFreshHome home;
    ScopedJuceInitialiser_GUI juce;

    StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    if (Desktop::getInstance().getDisplays().displays.isEmpty())
    {
        std::cerr << "qvkrt_editor_bench needs a display: run it under xvfb-run\n";
        return 1;
    }

    if (args.contains ("--first-open"))
        return measureFirstOpen();

    const int runs = jmax (1, args.contains ("--runs") ? args[args.indexOf ("--runs") + 1].getIntValue() : 5);
    const double seconds = args.contains ("--seconds") ? args[args.indexOf ("--seconds") + 1].getDoubleValue() : 6.0;
    loadAverageNote();

    // Opening: each child process opens its first editor, then a later one.
    std::vector<double> first, later, large, firstBuild, laterBuild;
    const auto self = File::getSpecialLocation (File::currentExecutableFile).getFullPathName();

    for (int i = 0; i < (args.contains ("--idle-only") ? 0 : runs); ++i)
    {
        ChildProcess child;
        if (! child.start (StringArray { self, "--first-open" }))
            return 1;

        const auto out = child.readAllProcessOutput();
        const auto line = out.fromFirstOccurrenceOf ("first-open ", false, false).upToFirstOccurrenceOf ("\n", false, false);
        const auto values = StringArray::fromTokens (line, " ", "");
        if (values.size() != 5)
        {
            std::cerr << "unexpected output: " << out << "\n";
            return 1;
        }
        first.push_back (values[0].getDoubleValue());
        later.push_back (values[1].getDoubleValue());
        large.push_back (values[2].getDoubleValue());
        firstBuild.push_back (values[3].getDoubleValue());
        laterBuild.push_back (values[4].getDoubleValue());
    }

    if (! first.empty())
        std::cout << "first complete paint, first editor in a process, 954 x 702: " << describe (first, 1) << " ms\n"
                  << "first complete paint, a later editor, 954 x 702:            " << describe (later, 1) << " ms\n"
                  << "first complete paint, a later editor, 2120 x 1560:          " << describe (large, 1) << " ms\n"
                  << "of which the editor's constructor, first / later editor:    " << describe (firstBuild, 1) << " / "
                  << describe (laterBuild, 1) << " ms\n"
                  << std::flush;

    // CPU time outside the audio thread, in % of one core.
    for (bool playing : { false, true })
        for (bool withEditor : { false, true })
        {
            if (args.contains ("--open-only"))
                break;

            std::vector<double> cpu;
            for (int i = 0; i < runs; ++i)
                cpu.push_back (measureCpu (withEditor, playing, seconds));

            std::cout << (withEditor ? "editor open" : "no editor  ") << ", " << (playing ? "playing" : "stopped")
                      << ": " << describe (cpu, 2) << " % of one core outside the audio thread" << std::endl;
        }

    if (! args.contains ("--open-only"))
    {
        std::vector<double> cpu;
        for (int i = 0; i < runs; ++i)
            cpu.push_back (measureCpu (false, false, seconds, true));

        std::cout << "bare JUCE window of 954 x 702 instead of the editor, stopped: " << describe (cpu, 2)
                  << " % of one core outside the audio thread (the floor)" << std::endl;
    }

    loadAverageNote();
    return 0;
}
