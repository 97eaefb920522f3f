#pragma once

#include "HostOptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <thread>

/** Plays the plug-in of qvhost's interaction mode while its editor is open:
    a thread of its own hands the blocks of a normal run (the same transport,
    block size, incoming MIDI and parameter options) to the processor in real
    time, as a host's audio thread does, and prints every MIDI event it sends
    in the format of a normal run. */
class EditorPlayback
{
public:
    EditorPlayback (juce::AudioProcessor&, const HostOptions&);
    ~EditorPlayback();

    /** Applies the --set options; false with an explanation in error when a
        parameter is unknown or a value out of range. */
    bool applySettings (juce::String& error);

    /** Prepares the processor and starts playing. */
    void start();

    /** Stops (if still playing), waits for the thread and prints the summary. */
    void stop();

    bool isFinished() const noexcept    { return finished; }

    /** True when the options ask for a transport (--beats N). */
    static bool wantsPlayback (const HostOptions& options) noexcept   { return options.transport.lengthBeats > 0.0; }

private:
    struct PlayHead;

    void play();
    int findParameter (const juce::String& key) const;

    juce::AudioProcessor& processor;
    const HostOptions& options;
    std::unique_ptr<PlayHead> playHead;
    std::thread thread;
    std::atomic<bool> stopRequested { false }, finished { false };
    size_t numEvents = 0, numBlocks = 0;
    juce::int64 numSamples = 0;
};
