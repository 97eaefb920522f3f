#pragma once

#include "MidiReport.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** How the host's transport runs for one session: play from a start beat,
    optionally stop for a number of blocks, optionally resume. */
struct TransportSettings
{
    double sampleRate = 48000.0;
    double bpm = 120.0;
    double startBeat = 0.0;
    double lengthBeats = 0.0;       // total playing time
    double stopAtBeats = -1.0;      // playing time before the stop; negative: no stop
    int stoppedBlocks = 60;
    bool resume = false;            // play on after the stopped blocks

    /** A position the host moves away from while playing: on reaching the
        beat `at` it goes on from the beat `to`, backwards or forwards. */
    struct Relocation
    {
        double at = 0.0, to = 0.0;
    };

    std::vector<Relocation> jumps;  // each happens the first time its beat is reached
    bool looping = false;           // on reaching loopEnd the host goes back to loopStart, every time
    double loopStart = 0.0, loopEnd = 0.0;
};

/** The sizes of successive blocks: one fixed size, a list used in turn, or
    sizes drawn at random (reproducibly, from a seed) up to a maximum. */
class BlockSizeSequence
{
public:
    static BlockSizeSequence fixed (int size);
    static BlockSizeSequence cycled (std::vector<int> sizes);
    static BlockSizeSequence random (juce::int64 seed, int maxSize);

    int next();
    int getMaxSize() const noexcept     { return maxSize; }

private:
    std::vector<int> sizes;
    size_t nextIndex = 0;
    bool isRandom = false;
    juce::Random rng;
    int maxSize = 1;
};

/** The whole run as a list of blocks, worked out in advance, each with the
    position the play head reports for it. Samples are counted from the
    start of the run ("run samples"), stopped blocks included; the host's
    own timeline (time in samples, beats) stands still while stopped. */
class HostTransport
{
public:
    struct Block
    {
        int index = 0;
        juce::int64 runSample = 0;      // first sample of the block in the run
        int numSamples = 0;
        bool playing = false;
        juce::int64 hostSample = 0;     // the host's time in samples at the block start
        double beat = 0.0;              // the host's beat position at the block start
    };

    HostTransport (const TransportSettings&, BlockSizeSequence);

    const std::vector<Block>& getBlocks() const noexcept    { return blocks; }
    const TransportSettings& getSettings() const noexcept   { return settings; }
    juce::int64 getTotalSamples() const noexcept;

    juce::AudioPlayHead::PositionInfo positionOf (const Block&) const;

    /** The host's beat position at a sample offset inside a block. */
    double beatAt (const Block&, int offset) const noexcept;

    /** A message the plug-in sent in a block, placed on the run and the host's timeline. */
    MidiReport::Event eventAt (const Block&, const juce::MidiMessageMetadata&) const;

    /** The run sample at which the host plays the given beat, or -1 if the
        run never plays it. */
    juce::int64 runSampleOfBeat (double beat) const noexcept;

    /** Index of the block holding a run sample, or -1. */
    int blockAt (juce::int64 runSample) const noexcept;

    double beatsPerSample() const noexcept  { return settings.bpm / (60.0 * settings.sampleRate); }
    juce::int64 samplesForBeats (double beats) const noexcept;

private:
    void addPlaying (juce::int64 numSamples, BlockSizeSequence&);
    /** The host sample at which the next relocation after hostPosition
        happens and the sample it goes on from; false if there is none. */
    bool nextRelocation (juce::int64& at, juce::int64& to) const noexcept;
    void addStopped (int numBlocks, BlockSizeSequence&);

    TransportSettings settings;
    std::vector<Block> blocks;
    juce::int64 runPosition = 0, hostPosition = 0;
    double hostStartBeat = 0.0;
    juce::int64 hostStartSample = 0;
    std::vector<bool> jumpDone;
};
