// The editor's cost: time from creating it to its first complete paint at two
// sizes, and the CPU time of everything but the audio thread while the editor
// is open, idle and with the transport playing. Needs a display: run it under
// xvfb-run. It prints its figures; nothing here is a pass/fail test.

#include "plugin/DararAudioProcessor.h"

#include "tests/FreshHome.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <iostream>
#include <thread>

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

/** Runs the message loop for a while, waiting in the system's queue as a host
    does. The processor's 10 ms timer guarantees a message to wake up for. */
void runFor (double seconds)
{
    const auto end = Time::getMillisecondCounterHiRes() + seconds * 1000.0;

    while (Time::getMillisecondCounterHiRes() < end)
        dispatchNextMessageOnSystemQueue (false);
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
        info.setIsPlaying (true);
        info.setPpqPosition (ppq.load());
        info.setTimeInSamples ((int64) samples.load());
        return info;
    }

    std::atomic<double> ppq { 0.0 };
    std::atomic<long long> samples { 0 };
};

void measureFirstPaint (int width, int height)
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
    std::cout << width << " x " << height << ": editor created in " << String (created - start, 1)
              << " ms, first complete paint after " << String (painted - start, 1) << " ms\n";

    editor->removeChildComponent (&probe);
    editor->removeFromDesktop();
}

/** CPU of all threads but the audio thread, as a percentage of one core. */
void measureCpu (bool withEditor, bool playing, double seconds)
{
    DararAudioProcessor processor;
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    PlayHead playHead;
    processor.setPlayHead (&playHead);

    std::unique_ptr<AudioProcessorEditor> editor;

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

    if (playing)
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
                playHead.samples = done;
                playHead.ppq = (double) done / sampleRate * 2.0;
                const auto due = begin + (double) done / sampleRate * 1000.0;
                const auto wait = due - Time::getMillisecondCounterHiRes();
                if (wait > 0)
                    Thread::sleep ((int) wait);
            }

            audioCpu = cpuSeconds (RUSAGE_THREAD);
        });

    const auto cpuBefore = cpuSeconds (RUSAGE_SELF);
    runFor (seconds);
    stop = true;

    if (audio.joinable())
        audio.join();

    const auto used = cpuSeconds (RUSAGE_SELF) - cpuBefore - audioCpu.load();
    std::cout << (withEditor ? "editor open" : "no editor  ") << ", " << (playing ? "playing" : "idle   ")
              << ": " << String (used / seconds * 100.0, 2) << " % of one core outside the audio thread\n";

    if (editor != nullptr)
        editor->removeFromDesktop();

    processor.setPlayHead (nullptr);
}
} // namespace

int main()
{
    ScopedFreshHome home;
    ScopedJuceInitialiser_GUI juce;

    if (Desktop::getInstance().getDisplays().displays.isEmpty())
    {
        std::cerr << "qvkrt_editor_bench needs a display: run it under xvfb-run\n";
        return 1;
    }

    measureFirstPaint (954, 702);
    measureFirstPaint (2120, 1560);
    measureFirstPaint (954, 702);   // again, with fonts and caches warm

    for (bool playing : { false, true })
    {
        measureCpu (false, playing, 8.0);
        measureCpu (true, playing, 8.0);
    }

    return 0;
}
