/*
 * Lays out the whole run as a list of blocks before any audio is processed, and later maps beats
 * and run samples back onto that list. BlockSizeSequence supplies each block's length. The
 * constructor appends a playing stretch, then optionally stopped blocks and a resumed playing
 * stretch. addPlaying asks nextRelocation for the next loop end or pending jump and cuts blocks
 * there, moving the host position while runPosition keeps counting. jumpDone is shared between the
 * two so that each jump fires only once.
 */
#include "HostTransport.h"

#include <cmath>

BlockSizeSequence BlockSizeSequence::fixed (int size)
{
    // A one-element cycle, so next() returns size on every call.
    return cycled ({ size });
}

BlockSizeSequence BlockSizeSequence::cycled (std::vector<int> list)
{
    BlockSizeSequence s;
    s.sizes = std::move (list);

    // maxSize starts at 1, so it ends up as the largest listed size and is never below 1.
    for (auto size : s.sizes)
        s.maxSize = juce::jmax (s.maxSize, size);

    return s;
}

BlockSizeSequence BlockSizeSequence::random (juce::int64 seed, int maxSize)
{
    BlockSizeSequence s;
    s.isRandom = true;
    s.rng.setSeed (seed);
    // Clamped so that nextInt always gets a positive bound.
    s.maxSize = juce::jmax (1, maxSize);
    return s;
}

int BlockSizeSequence::next()
{
    if (isRandom)
        return 1 + rng.nextInt (maxSize);

    const auto size = sizes[nextIndex];
    // Wraps around to the start: the list {64, 128} gives 64, 128, 64, 128, ...
    nextIndex = (nextIndex + 1) % sizes.size();
    return size;
}

//==============================================================================
HostTransport::HostTransport (const TransportSettings& s, BlockSizeSequence sizes)
    : settings (s)
{
    hostStartBeat = settings.startBeat;
    // At 48000 Hz and 120 bpm, start beat 4 gives host sample 96000.
    hostStartSample = samplesForBeats (settings.startBeat);
    hostPosition = hostStartSample;
    // One flag per jump, all cleared; addPlaying sets a flag once its jump has been taken.
    jumpDone.assign (settings.jumps.size(), false);

    // Playing time is counted in run samples, so time spent going round a loop or after a jump
    // uses it up.
    const auto total = samplesForBeats (settings.lengthBeats);

    if (settings.stopAtBeats < 0.0)
    {
        addPlaying (total, sizes);
        return;
    }

    // The stop cannot come after the end, which also keeps the resumed remainder from going
    // negative.
    const auto beforeStop = juce::jmin (total, samplesForBeats (settings.stopAtBeats));
    addPlaying (beforeStop, sizes);
    addStopped (settings.stoppedBlocks, sizes);

    // Without resume the run ends after the stopped blocks, and the rest of the playing time is
    // never played.
    if (settings.resume)
        addPlaying (total - beforeStop, sizes);
}

juce::int64 HostTransport::samplesForBeats (double beats) const noexcept
{
    // One beat at 120 bpm and 48000 Hz is 0.5 s, which gives 24000 samples, rounded to the nearest
    // sample.
    return (juce::int64) std::llround (beats * 60.0 * settings.sampleRate / settings.bpm);
}

bool HostTransport::nextRelocation (juce::int64& at, juce::int64& to) const noexcept
{
    bool found = false;

    auto consider = [&] (double atBeat, double toBeat)
    {
        const auto sample = samplesForBeats (atBeat);

        // Only relocations strictly ahead of the host position count, and the earliest one wins;
        // on a tie the first one considered is kept.
        if (sample > hostPosition && (! found || sample < at))
        {
            at = sample;
            to = samplesForBeats (toBeat);
            found = true;
        }
    };

    // The loop is only used when its range is non-empty, and it is never marked done, so it
    // repeats on every pass.
    if (settings.looping && settings.loopEnd > settings.loopStart)
        consider (settings.loopEnd, settings.loopStart);

    for (size_t i = 0; i < settings.jumps.size(); ++i)
        if (! jumpDone[i])
            consider (settings.jumps[i].at, settings.jumps[i].to);

    return found;
}

void HostTransport::addPlaying (juce::int64 numSamples, BlockSizeSequence& sizes)
{
    // The last block is cut short so that a stop falls exactly where asked,
    // and a block ends where the host relocates (loop end or jump), as a DAW
    // splits its blocks there.
    for (juce::int64 done = 0; done < numSamples;)
    {
        Block b;
        b.index = (int) blocks.size();
        b.runSample = runPosition;
        // The sequence's size, trimmed so the stretch does not overrun numSamples.
        b.numSamples = (int) juce::jmin ((juce::int64) sizes.next(), numSamples - done);
        b.playing = true;
        b.hostSample = hostPosition;
        // The beat is worked out from the current host position, so after a relocation it follows
        // the new place on the timeline.
        b.beat = hostStartBeat + (double) (hostPosition - hostStartSample) * beatsPerSample();

        juce::int64 relocateAt = 0, relocateTo = 0;
        // If the host is at 23000, the block is 2048 samples and the loop end is at 24000, the
        // block is cut to 1000 samples. relocateAt is always past hostPosition, so a cut block
        // keeps at least one sample.
        const bool relocates = nextRelocation (relocateAt, relocateTo)
                               && relocateAt <= hostPosition + b.numSamples;

        if (relocates)
            b.numSamples = (int) (relocateAt - hostPosition);

        blocks.push_back (b);

        // done counts run samples, not host samples, so looping does not extend the stretch.
        done += b.numSamples;
        runPosition += b.numSamples;
        hostPosition += b.numSamples;

        if (relocates)
        {
            // Every pending jump at this sample is marked done. This includes a jump that ties
            // with the loop end, even though the loop's target was taken because the loop is
            // considered first.
            for (size_t i = 0; i < settings.jumps.size(); ++i)
                if (! jumpDone[i] && samplesForBeats (settings.jumps[i].at) == relocateAt)
                    jumpDone[i] = true;

            // Only the host timeline moves; runPosition carries on without a break.
            hostPosition = relocateTo;
        }
    }
}

void HostTransport::addStopped (int numBlocks, BlockSizeSequence& sizes)
{
    for (int i = 0; i < numBlocks; ++i)
    {
        Block b;
        b.index = (int) blocks.size();
        b.runSample = runPosition;
        // Stopped blocks take full sizes and are never cut.
        b.numSamples = sizes.next();
        b.playing = false;
        b.hostSample = hostPosition;
        // hostPosition does not advance here, so every stopped block reports the same sample and
        // beat.
        b.beat = hostStartBeat + (double) (hostPosition - hostStartSample) * beatsPerSample();
        blocks.push_back (b);

        runPosition += b.numSamples;
    }
}

juce::int64 HostTransport::getTotalSamples() const noexcept
{
    // Includes the stopped blocks.
    return runPosition;
}

juce::AudioPlayHead::PositionInfo HostTransport::positionOf (const Block& b) const
{
    juce::AudioPlayHead::PositionInfo p;
    p.setBpm (settings.bpm);
    // Always 4/4, so a bar is four beats.
    p.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
    p.setTimeInSamples (b.hostSample);
    p.setTimeInSeconds ((double) b.hostSample / settings.sampleRate);
    p.setPpqPosition (b.beat);
    // A beat of 9.5 gives bar 2, whose last bar start is beat 8.
    const auto bar = std::floor (b.beat / 4.0);
    p.setPpqPositionOfLastBarStart (bar * 4.0);
    p.setBarCount ((juce::int64) bar);
    p.setIsPlaying (b.playing);
    p.setIsRecording (false);
    p.setIsLooping (settings.looping);

    if (settings.looping)
        p.setLoopPoints (juce::AudioPlayHead::LoopPoints { settings.loopStart, settings.loopEnd });

    return p;
}

double HostTransport::beatAt (const Block& b, int offset) const noexcept
{
    // A stopped block's beat stands still at every offset.
    return b.playing ? b.beat + offset * beatsPerSample() : b.beat;
}

MidiReport::Event HostTransport::eventAt (const Block& b, const juce::MidiMessageMetadata& meta) const
{
    MidiReport::Event e;
    // samplePosition is the offset inside the block, so the run sample and the beat are both
    // measured from the block start.
    e.runSample = b.runSample + meta.samplePosition;
    e.beat = beatAt (b, meta.samplePosition);
    e.block = b.index;
    e.offset = meta.samplePosition;
    e.message = meta.getMessage();
    return e;
}

juce::int64 HostTransport::runSampleOfBeat (double beat) const noexcept
{
    // The beat is converted the same way the constructor does it. The first playing block that
    // holds it wins, so a beat played on several loop passes gives the first pass. A beat that was
    // jumped over, lies beyond the run or is held only by stopped blocks gives -1.
    const auto hostSample = hostStartSample + samplesForBeats (beat - hostStartBeat);

    for (const auto& b : blocks)
        if (b.playing && hostSample >= b.hostSample && hostSample < b.hostSample + b.numSamples)
            return b.runSample + (hostSample - b.hostSample);

    return -1;
}

int HostTransport::blockAt (juce::int64 runSample) const noexcept
{
    // Blocks are in run order: find the last one starting at or before it.
    auto it = std::upper_bound (blocks.begin(), blocks.end(), runSample,
                                [] (juce::int64 s, const Block& b) { return s < b.runSample; });

    // A run sample before the first block, or an empty block list, gives -1.
    if (it == blocks.begin())
        return -1;

    --it;
    // A sample past the end of the last block gives -1.
    return runSample < it->runSample + it->numSamples ? it->index : -1;
}
