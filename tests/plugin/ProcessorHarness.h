#pragma once

#include "engine/MidiEventLog.h"

#include "engine/ParamIndex.h"
#include "plugin/DararAudioProcessor.h"

#include <memory>

/** A play head that reports whatever the test puts into it. */
class FakePlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override   { return report; }

    juce::Optional<PositionInfo> report;
};

/** What a simulated host puts into its position reports. */
struct HostReporting
{
    bool tempo = true;
    bool beatPosition = true;
    bool sampleTime = true;
    bool onlyOnChange = false;   // no report in blocks where nothing changed
};

/** Drives a processor like a host: one block after another with a moving
    transport, incoming MIDI, and the output logged at absolute sample
    positions (counted from the first block the harness played). */
class ProcessorHarness
{
public:
    explicit ProcessorHarness (double rate = 48000.0, int samplesPerBlock = 512)
        : sampleRate (rate), blockSize (samplesPerBlock),
          processor (std::make_unique<DararAudioProcessor>()),
          audio (2, juce::jmax (samplesPerBlock, 8192))
    {
        processor->setRateAndBufferSizeDetails (rate, juce::jmax (samplesPerBlock, 8192));
        processor->prepareToPlay (rate, juce::jmax (samplesPerBlock, 8192));
        processor->setPlayHead (&playHead);
        hostMidi.ensureSize (65536);
    }

    ~ProcessorHarness()
    {
        processor->setPlayHead (nullptr);
    }

    DararAudioProcessor& proc() noexcept  { return *processor; }
    SequencerEngine& engine() noexcept    { return processor->getEngine(); }

    /** Sets a parameter from its real value, without telling the host. */
    void setReal (int index, float realValue)
    {
        auto* p = processor->getParameterAt (index);
        processor->setParamValueAt (index, p->convertTo0to1 (realValue));
    }

    /** One block of the given length; the transport moves on while playing. */
    void runBlock (int numSamples, const juce::MidiBuffer& input = {})
    {
        juce::AudioPlayHead::PositionInfo info;
        info.setIsPlaying (playing);

        if (reporting.tempo)        info.setBpm (bpm);
        if (reporting.beatPosition) info.setPpqPosition (beat);
        if (reporting.sampleTime)   info.setTimeInSamples (hostTime);

        const bool changed = blocksRun == 0 || playing != lastPlaying || bpm != lastBpm;
        lastPlaying = playing;
        lastBpm = bpm;

        if (reporting.onlyOnChange && ! changed)
            playHead.report = {};
        else
            playHead.report = info;

        processor->setPlayHead (withPlayHead ? &playHead : nullptr);

        blockStartBeat = beat;
        blockStartSample = now;

        juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), 2, numSamples);
        hostMidi.clear();
        hostMidi.addEvents (input, 0, -1, 0);
        if (bypassed)
            processor->processBlockBypassed (view, hostMidi);
        else
            processor->processBlock (view, hostMidi);

        log.append (hostMidi, now);
        lastOutput = hostMidi;
        now += numSamples;
        ++blocksRun;

        if (playing)
        {
            beat += (double) numSamples * bpm / (60.0 * sampleRate);
            hostTime += numSamples;
        }
    }

    void play (int numBlocks)
    {
        playing = true;

        for (int i = 0; i < numBlocks; ++i)
            runBlock (blockSize);
    }

    void stop (int numBlocks)
    {
        playing = false;

        for (int i = 0; i < numBlocks; ++i)
            runBlock (blockSize);
    }

    /** Plays until the absolute sample position reaches at least `sample`. */
    void playUntil (juce::int64 sample)
    {
        playing = true;

        while (now < sample)
            runBlock (blockSize);
    }

    /** The host beat at an absolute sample, for a constant tempo since the start. */
    double beatAt (juce::int64 sample) const
    {
        return startBeat + (double) sample * bpm / (60.0 * sampleRate);
    }

    void startAt (double hostBeat)
    {
        beat = startBeat = hostBeat;
        hostTime = (juce::int64) std::llround (hostBeat * 60.0 * sampleRate / bpm);
    }

    static juce::MidiBuffer midi (std::initializer_list<std::pair<juce::MidiMessage, int>> events)
    {
        juce::MidiBuffer buffer;

        for (const auto& e : events)
            buffer.addEvent (e.first, e.second);

        return buffer;
    }

    // Host transport.
    double sampleRate;
    int blockSize;
    double bpm = 120.0;
    double beat = 0.0, startBeat = 0.0;
    juce::int64 hostTime = 0;
    bool playing = true;
    bool withPlayHead = true;
    bool bypassed = false;
    HostReporting reporting;

    // Output.
    MidiEventLog log;
    juce::MidiBuffer lastOutput;
    juce::int64 now = 0;
    juce::int64 blockStartSample = 0;
    double blockStartBeat = 0.0;
    int blocksRun = 0;

private:
    std::unique_ptr<DararAudioProcessor> processor;
    FakePlayHead playHead;
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer hostMidi;
    bool lastPlaying = false;
    double lastBpm = 0.0;
};
