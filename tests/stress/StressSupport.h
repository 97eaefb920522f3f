#pragma once

#include "plugin/DararAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <random>
#include <thread>

namespace stress
{
//==============================================================================
/** Run settings: a command-line option ("--seconds=60") wins over an
    environment variable (QVKRT_STRESS_SECONDS), which wins over the default. */
struct Settings
{
    double soakSeconds = 3.0;       // --seconds, QVKRT_STRESS_SECONDS
    int editorCycles = 200;         // --editor-cycles, QVKRT_STRESS_EDITOR_CYCLES
    std::uint32_t seed = 0;         // --seed, QVKRT_STRESS_SEED; 0 picks one

    /** Reads the environment, then removes and applies the options it knows from argv. */
    static Settings& get();
    void parse (int& argc, char** argv);
};

/** True when there is an X display to open windows on. */
bool hasDisplay();

/** Runs the message loop on this (the message) thread for a while. */
void runMessageLoop (int milliseconds);

//==============================================================================
/** Plays the processor like a host's audio thread: a moving transport that a
    test may stop and start, blocks of random length, incoming notes and
    controllers, now and then a stretch of bypassed blocks. Every outgoing
    MIDI message is checked. */
class HostAudioThread
{
public:
    HostAudioThread (DararAudioProcessor&, std::uint32_t seed, int maxBlockSize = 512, double sampleRate = 48000.0);
    ~HostAudioThread();

    void start();
    void stop();

    /** The transport; the audio thread also stops and starts it now and then
        on its own unless told to keep it playing. */
    std::atomic<bool> playing { true };
    std::atomic<bool> keepPlaying { false };

    std::atomic<std::int64_t> blocks { 0 }, outputEvents { 0 }, noteOns { 0 }, badEvents { 0 };

private:
    class PlayHead : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override   { return info; }
        PositionInfo info;
    };

    void run();
    void checkOutput (const juce::MidiBuffer&, int numSamples);

    DararAudioProcessor& processor;
    const int maxBlockSize;
    const double sampleRate;
    std::mt19937 rng;
    PlayHead playHead;
    std::atomic<bool> shouldStop { false };
    std::thread thread;
};

//==============================================================================
/** Automates parameters from a thread of its own as a host does: a gesture
    around every burst of setValueNotifyingHost calls, now and then a sweep
    through all parameters. */
class HostAutomationThread
{
public:
    HostAutomationThread (DararAudioProcessor&, std::uint32_t seed);
    ~HostAutomationThread();

    void start();
    void stop();

    std::atomic<std::int64_t> changes { 0 };

private:
    void run();

    DararAudioProcessor& processor;
    std::mt19937 rng;
    std::atomic<bool> shouldStop { false };
    std::thread thread;
};

//==============================================================================
/** The editor as a host shows it: created through the processor, in a window
    of its own when there is a display. */
class HostedEditor
{
public:
    HostedEditor (DararAudioProcessor&, bool inWindow);
    ~HostedEditor();

    juce::AudioProcessorEditor& get() noexcept   { return *editor; }

private:
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
} // namespace stress
