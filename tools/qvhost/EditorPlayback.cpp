/*
 * Plays the processor from a thread of its own while the editor keeps the message thread. start
 * prepares the processor, installs the play head and launches play. play waits for each block's
 * due time, sets the play head position, calls processBlock, and counts and prints what the
 * plug-in sends. stop sets stopRequested, joins the thread and releases the processor; the
 * counters are read only after that join.
 */
#include "EditorPlayback.h"

#include "MidiReport.h"

#include <iostream>

struct EditorPlayback::PlayHead : public juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override   { return position; }

    PositionInfo position;   // written by the playing thread before each block
};

EditorPlayback::EditorPlayback (juce::AudioProcessor& p, const HostOptions& o)
    : processor (p), options (o), playHead (std::make_unique<PlayHead>())
{
}

EditorPlayback::~EditorPlayback()
{
    // After stop() the processor may be gone: touch it only while playing.
    if (thread.joinable())
    {
        stopRequested = true;
        thread.join();
        processor.setPlayHead (nullptr);
    }
}

int EditorPlayback::findParameter (const juce::String& key) const
{
    const auto& parameters = processor.getParameters();

    // A key of digits only is an index: with 10 parameters, "3" gives 3 and "12" gives -1. Any
    // other key matches a parameter ID first, then a name.
    if (key.containsOnly ("0123456789") && key.isNotEmpty())
        return key.getIntValue() < parameters.size() ? key.getIntValue() : -1;

    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* p = parameters[i];

        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p); withId != nullptr && withId->paramID == key)
            return i;

        if (p->getName (256) == key)
            return i;
    }

    return -1;
}

bool EditorPlayback::applySettings (juce::String& error)
{
    for (const auto& s : options.settings)
    {
        const int index = findParameter (s.key);

        if (index < 0)
        {
            error = "no parameter " + s.key;
            return false;
        }

        auto* parameter = processor.getParameters()[index];
        auto value = (float) s.value.getDoubleValue();

        // For --set-real, a ranged parameter converts from its own units; for example, 3.5 in a
        // linear 0..7 range becomes 0.5. A parameter without a range takes the number as already
        // normalised.
        if (s.real)
        {
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                value = ranged->convertTo0to1 (value);
        }

        if (value < 0.0f || value > 1.0f)
        {
            error = "value out of range for " + s.key + ": " + s.value;
            return false;
        }

        parameter->setValueNotifyingHost (value);
    }

    return true;
}

void EditorPlayback::start()
{
    const auto& t = options.transport;
    auto sizes = options.makeBlockSizes();
    // The processor is prepared with the largest block the sequence can produce, so every block
    // fits. The play head is installed before the thread starts, so the first block already sees
    // it.
    processor.setRateAndBufferSizeDetails (t.sampleRate, sizes.getMaxSize());
    processor.prepareToPlay (t.sampleRate, sizes.getMaxSize());
    processor.setPlayHead (playHead.get());
    thread = std::thread ([this] { play(); });
}

void EditorPlayback::stop()
{
    // The flag ends play at its next check; the join then makes the counters safe to read.
    stopRequested = true;

    if (thread.joinable())
        thread.join();

    processor.setPlayHead (nullptr);
    processor.releaseResources();
    std::cout << "summary blocks=" << numBlocks << " samples=" << numSamples << " events=" << numEvents << std::endl;
}

void EditorPlayback::play()
{
    const HostTransport transport (options.transport, options.makeBlockSizes());
    const auto& blocks = transport.getBlocks();

    // Incoming events by block, at the sample where the host delivers them.
    std::vector<std::vector<std::pair<int, juce::MidiMessage>>> incoming (blocks.size());

    for (const auto& e : options.incoming)
    {
        // A beat position becomes a run sample, and events before the run or outside every block
        // are dropped. An event at sample 1200 in a block starting at 1024 goes in at offset 176.
        const auto sample = e.atSample ? (juce::int64) e.position : transport.runSampleOfBeat (e.position);

        if (const auto block = sample >= 0 ? transport.blockAt (sample) : -1; block >= 0)
            incoming[(size_t) block].emplace_back ((int) (sample - blocks[(size_t) block].runSample), e.message);
    }

    // The buffer has at least two channels and is sized once for the largest block; setSize below
    // only narrows it, without reallocating.
    juce::AudioBuffer<float> audio (juce::jmax (2, processor.getTotalNumOutputChannels()),
                                    options.makeBlockSizes().getMaxSize());
    juce::MidiBuffer midi;
    midi.ensureSize (8192);
    const auto startMs = juce::Time::getMillisecondCounterHiRes();
    const auto sampleRate = transport.getSettings().sampleRate;

    for (const auto& b : blocks)
    {
        // A block is due when its first sample would play: runSample 48000 at 48 kHz is due 1000
        // ms after the start.
        const auto dueMs = startMs + 1000.0 * (double) b.runSample / sampleRate;

        for (auto now = juce::Time::getMillisecondCounterHiRes(); now < dueMs && ! stopRequested;
             now = juce::Time::getMillisecondCounterHiRes())
            juce::Thread::sleep (juce::jmax (1, (int) (dueMs - now)));

        if (stopRequested)
            break;

        // processBlock leaves the plug-in's output in midi, so the buffer is cleared and refilled
        // with this block's incoming events every time.
        midi.clear();

        for (const auto& [offset, message] : incoming[(size_t) b.index])
            midi.addEvent (message, offset);

        playHead->position = transport.positionOf (b);
        audio.setSize (audio.getNumChannels(), b.numSamples, false, false, true);
        audio.clear();
        processor.processBlock (audio, midi);
        ++numBlocks;
        numSamples += b.numSamples;

        // Each event the plug-in sent is counted, even when --no-events keeps it from being
        // printed.
        for (const auto meta : midi)
        {
            const auto e = transport.eventAt (b, meta);
            ++numEvents;

            if (options.printEvents)
                std::cout << MidiReport::formatEvent (e) << '\n';
        }
    }

    std::cout.flush();
    finished = true;
}
