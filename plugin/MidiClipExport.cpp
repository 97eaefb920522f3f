/*
 * Builds a MIDI clip by running a fresh SequencerEngine over the clip's length in 512-sample
 * blocks. The engine is loaded with the live processor's parameters, chains, base note and seed,
 * and each output event's sample time is converted to ticks. settingsFor supplies the tempo and
 * sample rate, with fallbacks. render produces the file and writeFile stores it through a
 * temporary file. exportClip checks the settings, then passes render's result to writeFile.
 */
#include "MidiClipExport.h"

#include "DararAudioProcessor.h"
#include "engine/ParamIndex.h"

#include <cmath>
#include <set>

namespace MidiClipExport
{
bool isBarChoice (int bars) noexcept
{
    return std::find (std::begin (barChoices), std::end (barChoices), bars) != std::end (barChoices);
}

Settings settingsFor (DararAudioProcessor& processor, int bars)
{
    Settings s;
    s.bars = bars;

    const double tempo = processor.getEngine().getTempo();
    // A tempo of zero or below, such as before the host reports one, falls back to 120 BPM.
    s.bpm = tempo > 0.0 ? tempo : defaultTempo;

    const double rate = processor.getSampleRate();
    // A rate of zero or below falls back to 48000 Hz.
    s.sampleRate = rate > 0.0 ? rate : 48000.0;
    return s;
}

juce::String defaultFileName (int bars)
{
    return "QV-KRT_free " + juce::String (bars) + (bars == 1 ? " bar" : " bars") + ".mid";
}

namespace
{
    /** A parameter change as the processor's dispatch hands it to an engine. */
    void send (SequencerEngine& engine, int index, float realValue)
    {
        // Every copied value goes to both handlers in this order, so the offline engine takes it
        // as it would from the live dispatch.
        engine.handlePlayParameter (index, realValue);
        engine.handleParameter (index, realValue);
    }

    /** The offline engine takes the live one's settings: snapshot selectors
        first (the step values go into the selected snapshots), then every
        other parameter in table order, all eight chains and the base note. */
    void copySettings (DararAudioProcessor& processor, SequencerEngine& offline)
    {
        auto& live = processor.getEngine();
        auto& liveChainer = live.getChainer();
        // chainerSnapshot is skipped here because the loop below moves it through every snapshot;
        // its live value is restored afterwards.
        for (const int index : ParamIndex::snapshotSelectors)
            if (index != ParamIndex::chainerSnapshot)
                send (offline, index, processor.getParamRealValueAt (index));

        // Chain step parameters are left out because they are written snapshot by snapshot below,
        // from the live chainer's entries.
        for (int i = 0; i < ParamIndex::numParams; ++i)
            if (! ParamIndex::isSnapshotSelector (i)
                 && ! (i >= ParamIndex::chainerFirstStep && i < ParamIndex::chainerFirstStep + ParamIndex::numChainSteps))
                send (offline, i, processor.getParamRealValueAt (i));

        for (int snapshot = 0; snapshot < BlockChainer::numSnapshots; ++snapshot)
        {
            // Selecting the snapshot first makes the step writes that follow land in that
            // snapshot.
            send (offline, ParamIndex::chainerSnapshot, (float) snapshot);

            for (int k = 0; k < BlockChainer::numPositions; ++k)
                send (offline, ParamIndex::chainerFirstStep + k, (float) liveChainer.getChainEntry (snapshot, k));
        }

        // Puts back the live snapshot selection, since the loop leaves the last snapshot selected.
        send (offline, ParamIndex::chainerSnapshot, processor.getParamRealValueAt (ParamIndex::chainerSnapshot));
        offline.setBaseNote (live.getBlock (0).getBaseNote());
        offline.setRandomSeed (processor.getRandomSeed());
    }

    bool isValid (const Settings& s)
    {
        return isBarChoice (s.bars) && std::isfinite (s.bpm) && s.bpm > 0.0 && s.bpm <= 1000.0
            && std::isfinite (s.sampleRate) && s.sampleRate >= 1000.0 && s.sampleRate <= 1.0e6;
    }
}

juce::MidiFile render (DararAudioProcessor& processor, const Settings& settings)
{
    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarterNote);

    // The file returned here has its tick resolution set but no tracks.
    if (! isValid (settings))
        return file;

    auto offline = std::make_unique<SequencerEngine> ((float) settings.sampleRate);
    copySettings (processor, *offline);
    offline->setTempo ((float) settings.bpm);
    offline->resetPlayback();

    const int beats = settings.bars * beatsPerBar;
    // Example: 120 BPM at 48000 Hz gives 1/24000 beats per sample and 0.04 ticks per sample. A
    // 4-bar clip (16 beats) then needs 384000 samples and ends at tick 15360.
    const double beatsPerSample = settings.bpm / (60.0 * settings.sampleRate);
    const double ticksPerSample = beatsPerSample * ticksPerQuarterNote;
    // Rounding up means the last fraction of a sample is still rendered.
    const auto totalSamples = (juce::int64) std::ceil ((double) beats / beatsPerSample);
    const double endTick = (double) beats * ticksPerQuarterNote;

    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::textMetaEvent (3, "QV-KRT_free"), 0.0);
    // The tempo is given in microseconds per quarter note; for example, 120 BPM gives 500000.
    track.addEvent (juce::MidiMessage::tempoMetaEvent ((int) std::llround (60.0e6 / settings.bpm)), 0.0);
    track.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0.0);

    // Records which notes are on, so those still sounding at the end can be closed there.
    std::set<std::pair<int, int>> sounding;   // channel, note
    constexpr int blockSize = 512;
    juce::MidiBuffer buffer;
    buffer.ensureSize (blockSize * 16);

    for (juce::int64 start = 0; start < totalSamples; start += blockSize)
    {
        const int n = (int) juce::jmin ((juce::int64) blockSize, totalSamples - start);
        buffer.clear();
        // Tells the engine the beat at the start of this block and the beat step per sample, so it
        // plays as if a transport were running from beat 0.
        offline->setHostBeat ((double) start * beatsPerSample, beatsPerSample);
        offline->process (buffer, 0, n, true, true);

        for (const auto metadata : buffer)
        {
            const auto message = metadata.getMessage();
            // Example: an event at position 100 in the block starting at sample 512, at 0.04 ticks
            // per sample, lands at 24.48, which rounds to tick 24.
            const double tick = std::round ((double) (start + metadata.samplePosition) * ticksPerSample);

            if (message.isNoteOn())
                sounding.insert ({ message.getChannel(), message.getNoteNumber() });
            else if (message.isNoteOff())
                sounding.erase ({ message.getChannel(), message.getNoteNumber() });

            // The clamp keeps rounding from placing any event after the clip's end.
            track.addEvent (message.withTimeStamp (juce::jmin (tick, endTick)));
        }
    }

    // The set is ordered by channel, then note, so these closing note-offs at endTick come in that
    // order.
    for (const auto& [channel, note] : sounding)
        track.addEvent (juce::MidiMessage::noteOff (channel, note).withTimeStamp (endTick));

    track.addEvent (juce::MidiMessage::endOfTrack().withTimeStamp (endTick));
    // Links each note-on to its matching note-off within the track.
    track.updateMatchedPairs();
    file.addTrack (track);
    return file;
}

juce::Result writeFile (const juce::MidiFile& clip, const juce::File& target)
{
    // An empty path or a directory is refused before anything is created.
    if (target == juce::File() || target.isDirectory())
        return juce::Result::fail ("There is no file to write to.");

    const auto folder = target.getParentDirectory();

    if (! folder.isDirectory())
        return juce::Result::fail ("The folder " + folder.getFullPathName() + " does not exist.");

    if (! folder.hasWriteAccess())
        return juce::Result::fail ("The folder " + folder.getFullPathName() + " cannot be written to.");

    // The temporary file sits in the target's folder, and the target stays untouched until the
    // final swap.
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    bool written = false;

    {
        // The stream is closed when this scope ends, before the temporary file replaces the
        // target.
        juce::FileOutputStream out (temporary.getFile());

        if (out.openedOk())
        {
            // Written as a type 1 file.
            written = clip.writeTo (out, 1);
            out.flush();
            // After the flush, the stream status catches write errors such as a full disk.
            written = written && out.getStatus().wasOk();
        }
    }

    if (! written)
        return juce::Result::fail ("The MIDI file could not be written to " + folder.getFullPathName()
                                   + " (is the disk full?). Nothing was saved.");

    // If the swap fails, the target is left as it was.
    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("The MIDI file could not replace " + target.getFullPathName() + ".");

    return juce::Result::ok();
}

juce::Result exportClip (DararAudioProcessor& processor, const Settings& settings, const juce::File& target)
{
    // The length is checked on its own first so its message can name the bad value; anything
    // isValid still rejects after that is the tempo or the sample rate.
    if (! isBarChoice (settings.bars))
        return juce::Result::fail ("A clip is 1, 2, 4, 8 or 16 bars long, not " + juce::String (settings.bars) + ".");

    if (! isValid (settings))
        return juce::Result::fail ("The tempo must be above 0 BPM.");

    return writeFile (render (processor, settings), target);
}
}
