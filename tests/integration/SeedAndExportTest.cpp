// A seeded instance plays the same notes in every playback, every block
// layout, offline and online, in all three formats; and its exported clip
// holds what the plug-in plays in the host.

#include "QvHostRunner.h"

#include "engine/ParamIndex.h"
#include "plugin/DararAudioProcessor.h"
#include "plugin/MidiClipExport.h"

#include <gtest/gtest.h>

using namespace qvtest;

namespace
{
    // The value is given in the parameter's own units and mapped to 0..1 with that parameter's
    // convertTo0to1 before being set, so callers can write steps, pitches and sizes as plain
    // numbers.
    void setReal (DararAudioProcessor& p, int index, float realValue)
    {
        p.setParamValueAt (index, p.getParameterAt (index)->convertTo0to1 (realValue));
    }

    /** Random block directions, probability 0.5 on every step and a random
        walk over an eight-position chain of all three blocks. */
    void randomPattern (DararAudioProcessor& p)
    {
        for (int b = 0; b < 3; ++b)
        {
            setReal (p, ParamIndex::blockBase (b) + ParamIndex::seqDir, 2.0f);
            setReal (p, ParamIndex::blockBase (b) + ParamIndex::seqSize, 8.0f);

            for (int s = 0; s < 8; ++s)
            {
                setReal (p, ParamIndex::stepParam (b, ParamIndex::prob, s), 0.5f);
                // Pitches stay in 0..11 and differ by step and block; for block 1, step 3 this is
                // (15 + 4) % 12 = 7.
                setReal (p, ParamIndex::stepParam (b, ParamIndex::pitch, s), (float) ((s * 5 + b * 4) % 12));
            }
        }

        setReal (p, ParamIndex::chainerStepSize, 6.0f);
        setReal (p, ParamIndex::chainerSeqDir, 5.0f);

        // Chain positions cycle through blocks 0, 1, 2, 0, 1, 2, 0, 1 across the eight positions.
        for (int k = 0; k < 8; ++k)
            setReal (p, ParamIndex::chainerFirstStep + k, (float) (k % 3));
    }

    // Saves the processor's current state as name.chunk in folder and returns that file; a failed
    // write fails the test, but the file is still returned.
    juce::File chunkFile (DararAudioProcessor& p, const juce::File& folder, const juce::String& name)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        const auto file = folder.getChildFile (name + ".chunk");
        EXPECT_TRUE (file.replaceWithData (block.getData(), block.getSize()));
        return file;
    }

    /** What a run played, as "sample message" lines. */
    std::vector<juce::String> playedLines (const HostResult& r)
    {
        std::vector<juce::String> lines;

        for (const auto& e : r.events)
            lines.push_back (juce::String (e.sample) + " " + e.message);

        return lines;
    }

    // Each layout is appended to the host arguments: fixed 512-sample blocks, 3000 with random
    // block sizes, and 4096 offline. The seeded test expects all three to yield identical lines.
    const juce::StringArray layouts[] = {
        { "--block-size", "512" },
        { "--block-size", "3000", "--random-block-sizes", "11" },
        { "--block-size", "4096", "--offline" },
    };

    class SeededPlaybackTest : public ::testing::TestWithParam<PluginFormat> {};
}

TEST_P (SeededPlaybackTest, EveryRunAndLayoutPlaysTheSameUnderASeedAndOtherwiseWithout)
{
    DararAudioProcessor p;
    randomPattern (p);
    const auto folder = scratchDir ("seeded-playback");
    // The seed is part of the saved state, so each chunk is written right after its seed is set.
    // The test expects a seed of 0 to let every run draw anew.
    p.setRandomSeed (20261214);
    const auto seeded = chunkFile (p, folder, "seeded");
    p.setRandomSeed (0);
    const auto unseeded = chunkFile (p, folder, "unseeded");

    auto run = [&] (const juce::File& chunk, const juce::StringArray& layout)
    {
        juce::StringArray args { "--load-chunk", chunk.getFullPathName(), "--beats", "24" };
        args.addArray (layout);
        const auto r = runHost (GetParam(), args);
        EXPECT_EQ (r.exitCode, 0) << r.output;
        return playedLines (r);
    };

    const auto first = run (seeded, layouts[0]);
    // Requiring more than 60 events keeps the comparisons below from passing on near-empty output.
    ASSERT_GT (first.size(), 60u);

    // layouts[0] runs again here, so this also checks that the same layout repeats exactly.
    for (const auto& layout : layouts)
        EXPECT_EQ (run (seeded, layout), first) << layout.joinIntoString (" ");

    // The same notes in every format: the VST 2 run is the reference.
    if (GetParam() != PluginFormat::vst2)
    {
        // The reference run uses the same chunk, beat count and block size as the first run of
        // this format.
        const auto r = runHost (PluginFormat::vst2, { "--load-chunk", seeded.getFullPathName(), "--beats", "24", "--block-size", "512" });
        EXPECT_EQ (playedLines (r), first);
    }

    // Two unseeded runs must differ. They use different layouts, but the seeded runs show layout
    // alone changes nothing.
    EXPECT_NE (run (unseeded, layouts[0]), run (unseeded, layouts[1])) << "without a seed, every run draws anew";
}

INSTANTIATE_TEST_SUITE_P (Formats, SeededPlaybackTest,
                          ::testing::Values (PluginFormat::vst2, PluginFormat::vst3, PluginFormat::lv2),
                          [] (const auto& testInfo) { return std::string (formatName (testInfo.param)); });

TEST (MidiExportAgainstTheHost, FourBarsHoldWhatThePluginPlaysOverSixteenBeats)
{
    DararAudioProcessor p;
    randomPattern (p);
    p.setRandomSeed (777);
    const auto chunk = chunkFile (p, scratchDir ("export"), "export");

    MidiClipExport::Settings settings;
    settings.bars = 4;
    settings.bpm = 120.0;
    // Four bars at 120 bpm and 48000 Hz must match the host's 16 beats at the same tempo and rate.
    settings.sampleRate = 48000.0;
    const auto clip = MidiClipExport::render (p, settings);
    ASSERT_EQ (clip.getNumTracks(), 1);

    const auto host = runHost (PluginFormat::vst2, { "--load-chunk", chunk.getFullPathName(), "--beats", "16",
                                                     "--bpm", "120", "--sample-rate", "48000" });
    ASSERT_EQ (host.exitCode, 0) << host.output;

    // Both as "tick kind channel number value" lines; note-offs compare
    // without their velocity.
    std::vector<juce::String> expected, exported;

    for (const auto& e : host.events)
    {
        // At 120 bpm and 48000 Hz a beat is 24000 samples, and the clip counts 960 ticks per beat;
        // sample 6000 becomes tick 240.
        const auto tick = (juce::int64) std::llround ((double) e.sample * 960.0 / 24000.0);

        if (e.sample >= 16 * 24000)
            continue;   // a last block may reach past the sixteenth beat
        const bool isNote = e.kind == "note-on" || e.kind == "note-off";
        // Notes carry their note number, and everything else carries its controller number. The
        // value is the velocity for note-ons, 0 for note-offs, and the event's value otherwise.
        expected.push_back (juce::String (tick) + " " + e.kind + " " + juce::String (e.channel) + " "
                            + juce::String (isNote ? e.note : e.number) + " "
                            + juce::String (e.kind == "note-on" ? e.velocity : e.kind == "note-off" ? 0 : e.value));
    }

    int endingNotes = 0;

    for (const auto* e : *clip.getTrack (0))
    {
        const auto& m = e->message;

        if (m.isMetaEvent())
            continue;

        // Tick 15360 is the end of beat 16. Only note-offs may fall there or later, and at most
        // one, for a note still sounding at the end.
        if (m.getTimeStamp() >= 16 * 960)
        {
            EXPECT_TRUE (m.isNoteOff());
            ++endingNotes;
            continue;
        }

        const juce::String kind = m.isNoteOn() ? "note-on" : m.isNoteOff() ? "note-off" : m.isController() ? "cc" : "pitch-bend";
        // Pitch-bend lines carry -1 here, so they match only host lines whose number field is also
        // -1.
        const int number = m.isNoteOnOrOff() ? m.getNoteNumber() : m.isController() ? m.getControllerNumber() : -1;
        const int value = m.isNoteOn() ? (int) m.getVelocity() : m.isNoteOff() ? 0
                        : m.isController() ? m.getControllerValue() : m.getPitchWheelValue();
        exported.push_back (juce::String ((juce::int64) m.getTimeStamp()) + " " + kind + " " + juce::String (m.getChannel())
                            + " " + juce::String (number) + " " + juce::String (value));
    }

    ASSERT_GT (expected.size(), 40u);
    EXPECT_EQ (exported, expected);
    EXPECT_LE (endingNotes, 1);
}
