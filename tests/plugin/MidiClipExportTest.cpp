// The pattern as a Standard MIDI File: its form, its content against the
// processor's own playback, and files that cannot be written.

#include "engine/ParamIndex.h"
#include "plugin/DararAudioProcessor.h"
#include "plugin/MidiClipExport.h"
#include "state/StateTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace StateTest;

namespace
{
    /** The clip's channel events as (tick, bytes). */
    std::vector<std::pair<int, std::vector<juce::uint8>>> channelEvents (const juce::MidiFile& file)
    {
        // Only track 0 is read, and meta events are skipped. A file with no tracks gives an empty
        // list.
        std::vector<std::pair<int, std::vector<juce::uint8>>> result;

        if (file.getNumTracks() == 0)
            return result;

        // The timestamp is used as-is as the tick, so the file must keep its timestamps in ticks.
        for (const auto* e : *file.getTrack (0))
            if (! e->message.isMetaEvent())
            {
                const auto* data = e->message.getRawData();
                result.push_back ({ (int) e->message.getTimeStamp(),
                                    std::vector<juce::uint8> (data, data + e->message.getRawDataSize()) });
            }

        return result;
    }

    // Uses `EXPECT` rather than `ASSERT`, so a file that cannot be read still returns a file and
    // the caller's own checks report the rest.
    juce::MidiFile readBack (const juce::File& f)
    {
        juce::MidiFile file;
        juce::FileInputStream in (f);
        EXPECT_TRUE (in.openedOk());
        EXPECT_TRUE (file.readFrom (in));
        return file;
    }

    /** What the processor itself plays from beat 0, at 48 kHz and 120 BPM,
        as (tick, bytes); the tick is the sample's, rounded. */
    std::vector<std::pair<int, std::vector<juce::uint8>>> played (DararAudioProcessor& p, int beats, int blockSize)
    {
        // A playhead that always plays at 120 BPM. At 48 kHz one beat is 24000 samples, so the PPQ
        // position is the sample divided by 24000.
        struct Head : juce::AudioPlayHead
        {
            juce::Optional<PositionInfo> getPosition() const override
            {
                PositionInfo info;
                info.setIsPlaying (true);
                info.setBpm (120.0);
                info.setTimeInSamples (sample);
                info.setPpqPosition ((double) sample / 24000.0);
                return info;
            }
            juce::int64 sample = 0;
        } head;

        // The head lives on this function's stack, which is why it is taken off the processor
        // again before returning.
        p.setPlayHead (&head);
        p.prepareToPlay (48000.0, blockSize);
        juce::AudioBuffer<float> audio (2, blockSize);
        std::vector<std::pair<int, std::vector<juce::uint8>>> result;

        // Runs whole blocks until `beats` × 24000 samples. For example, 16 beats in blocks of 480
        // is exactly 800 blocks.
        for (; head.sample < (juce::int64) beats * 24000; head.sample += blockSize)
        {
            juce::MidiBuffer midi;
            p.processBlock (audio, midi);

            for (const auto m : midi)
            {
                // 960 ticks a beat over 24000 samples a beat is 0.04 ticks a sample. For example,
                // sample 12000 becomes tick 480.
                const auto tick = (int) std::llround ((double) (head.sample + m.samplePosition) * 0.04);
                result.push_back ({ tick, std::vector<juce::uint8> (m.data, m.data + m.numBytes) });
            }
        }

        p.setPlayHead (nullptr);
        return result;
    }

    /** Every random site busy, swing, the aux lane on the mod wheel, and
        output channel 5. */
    void busyPattern (DararAudioProcessor& p)
    {
        // In each block: `seqDir` set to 2, `seqSize` set to 8, a probability of 0.5 on every
        // step, pitches (s × 5 + b) % 12, and aux rising by eighths.
        for (int b = 0; b < 3; ++b)
        {
            setReal (p, ParamIndex::blockBase (b) + ParamIndex::seqDir, 2.0f);
            setReal (p, ParamIndex::blockBase (b) + ParamIndex::seqSize, 8.0f);

            for (int s = 0; s < 8; ++s)
            {
                setReal (p, stepIndex (b, ParamIndex::prob, s), 0.5f);
                setReal (p, stepIndex (b, ParamIndex::pitch, s), (float) ((s * 5 + b) % 12));
                setReal (p, stepIndex (b, ParamIndex::aux, s), (float) s / 8.0f);
            }
        }

        setReal (p, ParamIndex::chainerStepSize, 6.0f);
        setReal (p, ParamIndex::chainerSeqDir, 5.0f);

        // The chain's steps cycle 0, 1, 2, 0, …
        for (int k = 0; k < 8; ++k)
            setReal (p, chainStepIndex (k), (float) (k % 3));

        setReal (p, ParamIndex::swing, 0.7f);
        setReal (p, ParamIndex::auxTarget, 2.0f);
        setReal (p, ParamIndex::auxTargetSubMidi, 1.0f);
        // A value of 4 is expected to come out in the status byte's low nibble as 4, which is MIDI
        // channel 5.
        setReal (p, ParamIndex::midiOutChannel, 4.0f);
    }

    MidiClipExport::Settings at120 (int bars)
    {
        MidiClipExport::Settings s;
        s.bars = bars;
        s.bpm = 120.0;
        s.sampleRate = 48000.0;
        return s;
    }
}

TEST (MidiClipExport, IsAType1FileOfOneNamedTrackWithTempoAndMeter)
{
    DararAudioProcessor p;
    TempFolder folder;
    const auto target = folder.file ("clip.mid");
    // Two bars at 90 BPM. The end-of-track is then checked at 8 × 960 ticks, four beats a bar.
    auto settings = at120 (2);
    settings.bpm = 90.0;
    ASSERT_TRUE (MidiClipExport::exportClip (p, settings, target).wasOk());

    const auto bytes = [&] { juce::MemoryBlock b; target.loadFileAsData (b); return b; }();
    ASSERT_GT (bytes.getSize(), 14u);
    // In the file header, byte 9 is the low byte of the format and byte 11 the low byte of the
    // track count.
    const auto* header = static_cast<const juce::uint8*> (bytes.getData());
    EXPECT_EQ (juce::String ((const char*) header, 4), "MThd");
    EXPECT_EQ (header[9], 1) << "type 1";
    EXPECT_EQ (header[11], 1) << "one track";

    const auto file = readBack (target);
    EXPECT_EQ (file.getTimeFormat(), 960);
    ASSERT_EQ (file.getNumTracks(), 1);

    juce::String name;
    double tempo = 0.0;
    int numerator = 0, denominator = 0;
    double end = 0.0;

    for (const auto* e : *file.getTrack (0))
    {
        const auto& m = e->message;

        if (m.isTrackNameEvent())            name = m.getTextFromTextMetaEvent();
        if (m.isTempoMetaEvent())            tempo = 60.0 / m.getTempoSecondsPerQuarterNote();
        if (m.isTimeSignatureMetaEvent())    m.getTimeSignatureInfo (numerator, denominator);
        if (m.isEndOfTrackMetaEvent())       end = m.getTimeStamp();
    }

    EXPECT_EQ (name, "QV-KRT_free");
    EXPECT_NEAR (tempo, 90.0, 1.0e-3);
    EXPECT_EQ (numerator, 4);
    EXPECT_EQ (denominator, 4);
    EXPECT_EQ (end, 8 * 960.0);

    // The default pattern: four notes a beat, each half a step long.
    const auto events = channelEvents (file);
    // Two bars is 8 beats. At four notes a beat that is 32 notes, each a note-on and a note-off.
    ASSERT_EQ (events.size(), 2u * 32u);
    EXPECT_EQ (events[0].first, 0) << "the first step sounds on the first sample";
    EXPECT_EQ (events[0].second, (std::vector<juce::uint8> { 0x90, 48, 102 }));
    // A step is 960 / 4 = 240 ticks, so a note half a step long ends at tick 120.
    EXPECT_EQ (events[1].first, 120);
    EXPECT_EQ (events[1].second[0], 0x80);
}

TEST (MidiClipExport, HoldsWhatTheProcessorPlaysUnderASeedWithTheLastNoteEndedAtTheEnd)
{
    DararAudioProcessor p;
    busyPattern (p);
    setReal (p, stepIndex (0, ParamIndex::gate, 7), 1.0f);   // legato steps sound up to the end
    setReal (p, stepIndex (1, ParamIndex::gate, 7), 1.0f);
    setReal (p, stepIndex (2, ParamIndex::gate, 7), 1.0f);
    // With the seed set, rendering and playback can be compared event for event.
    p.setRandomSeed (31337);

    const auto clip = channelEvents (MidiClipExport::render (p, at120 (4)));
    // 16 beats at 48 kHz is the same span as the 4-bar clip.
    const auto heard = played (p, 16, 480);
    ASSERT_GT (heard.size(), 50u);

    // Everything before the clip's end is the same, in the same order.
    std::vector<std::pair<int, std::vector<juce::uint8>>> clipBeforeEnd, atEnd;

    // Events at or after tick 16 × 960 = 15360 sit at the clip's end and are checked apart from
    // the rest.
    for (const auto& e : clip)
        (e.first < 16 * 960 ? clipBeforeEnd : atEnd).push_back (e);

    EXPECT_EQ (clipBeforeEnd, heard);

    bool hasController = false;

    for (const auto& e : heard)
    {
        EXPECT_EQ (e.second[0] & 0x0f, 4) << "output channel 5";
        hasController = hasController || (e.second[0] & 0xf0) == 0xb0;
    }

    EXPECT_TRUE (hasController) << "the aux lane's mod wheel is in the clip";

    // A note still sounding at the end is ended there, and nothing else is swept.
    int sounding = 0;

    // Counts notes left sounding after playback: +1 for each note-on with a velocity above 0, −1
    // for each note-off.
    for (const auto& e : heard)
        sounding += (e.second[0] & 0xf0) == 0x90 && e.second[2] > 0 ? 1 : (e.second[0] & 0xf0) == 0x80 ? -1 : 0;

    ASSERT_EQ ((int) atEnd.size(), sounding);

    // `0x84` is a note-off on channel 5.
    for (const auto& e : atEnd)
        EXPECT_EQ (e.second[0], 0x84);

    // Rendering never touches the running instance: a second render is the same.
    EXPECT_EQ (channelEvents (MidiClipExport::render (p, at120 (4))), clip);
}

TEST (MidiClipExport, RefusesBadLengthsAndUnwritableFoldersLeavingNothingBehind)
{
    DararAudioProcessor p;
    TempFolder folder;

    // Lengths not in the allowed list fail, and no file is created for them.
    for (const int bars : { 0, 3, 5, 32, -1 })
    {
        const auto target = folder.file ("bad" + juce::String (bars) + ".mid");
        const auto result = MidiClipExport::exportClip (p, at120 (bars), target);
        EXPECT_TRUE (result.failed()) << bars;
        EXPECT_TRUE (result.getErrorMessage().contains ("1, 2, 4, 8 or 16 bars")) << result.getErrorMessage();
        EXPECT_FALSE (target.exists());
    }

    for (const int bars : MidiClipExport::barChoices)
        EXPECT_TRUE (MidiClipExport::isBarChoice (bars));

    // A folder that cannot be written to: the old file there stays as it was.
    const auto locked = folder.file ("locked");
    ASSERT_TRUE (locked.createDirectory());
    const auto existing = locked.getChildFile ("old.mid");
    ASSERT_TRUE (existing.replaceWithText ("old"));
    // Mode 0555 takes write access away from the folder.
    ASSERT_EQ (chmod (locked.getFullPathName().toRawUTF8(), 0555), 0);

    if (! locked.hasWriteAccess())   // root can write anywhere
    {
        const auto result = MidiClipExport::exportClip (p, at120 (1), existing);
        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().contains ("cannot be written to")) << result.getErrorMessage();
        EXPECT_EQ (existing.loadFileAsString(), "old");
        // Only `old.mid` remains in the locked folder.
        EXPECT_EQ (locked.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    }

    // Write access is given back so the temporary folder can be removed.
    chmod (locked.getFullPathName().toRawUTF8(), 0755);

    const auto missing = MidiClipExport::exportClip (p, at120 (1), folder.file ("no/such/folder/x.mid"));
    EXPECT_TRUE (missing.failed());
    EXPECT_TRUE (missing.getErrorMessage().contains ("does not exist"));
}

TEST (MidiClipExport, WritingOverAFileReplacesItWhole)
{
    DararAudioProcessor p;
    TempFolder folder;
    const auto target = folder.file ("clip.mid");
    // A 100000-byte file stands in the way.
    ASSERT_TRUE (target.replaceWithText (juce::String::repeatedString ("x", 100000)));
    ASSERT_TRUE (MidiClipExport::exportClip (p, at120 (1), target).wasOk());

    // The new file is under 2000 bytes, so no part of the old text is left in it.
    EXPECT_LT (target.getSize(), 2000);
    EXPECT_EQ (readBack (target).getNumTracks(), 1);
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << "no temporary file left";
}
