// A host restoring a state, a preset being loaded or every parameter being
// initialised while a note sounds: the note still ends on the channel it was
// sent on, soon, the sequencer plays on with the new settings, and nothing
// sounds after a stop.

#include "ProcessorHarness.h"

#include "state/PresetFileActions.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using Lane = ParamIndex::Lane;

namespace
{
    using Settings = std::vector<std::pair<int, float>>;    // index, real value

    // Each real value is converted to normalised 0..1 through its parameter, so Settings can be
    // written in real units.
    void applySettings (DararAudioProcessor& p, const Settings& settings)
    {
        for (const auto& [index, real] : settings)
            p.setParamValueAt (index, p.getParameterAt (index)->convertTo0to1 (real));
    }

    // Blocks 0 to 2 with 8 steps each, so 24 entries for the lane.
    Settings everyStep (int lane, float real)
    {
        Settings s;

        for (int block = 0; block < 3; ++block)
            for (int step = 0; step < 8; ++step)
                s.emplace_back (ParamIndex::stepParam (block, lane, step), real);

        return s;
    }

    // Parts are appended in order; a later entry for the same index is applied after the earlier
    // one and wins.
    Settings join (std::initializer_list<Settings> parts)
    {
        Settings all;

        for (const auto& p : parts)
            all.insert (all.end(), p.begin(), p.end());

        return all;
    }

    /** The state chunk of a processor set up with these settings. */
    juce::MemoryBlock stateWith (const Settings& settings)
    {
        // A separate processor produces the chunk, so the processor under test first sees it when
        // it is restored.
        DararAudioProcessor source;
        applySettings (source, settings);
        juce::MemoryBlock chunk;
        source.getStateInformation (chunk);
        return chunk;
    }

    using Action = std::function<void (DararAudioProcessor&)>;

    Action restoreState (const Settings& settings)
    {
        // The chunk is built when the Action is made and captured by value, so each call restores
        // the same bytes.
        const auto chunk = stateWith (settings);
        return [chunk] (DararAudioProcessor& p) { p.setStateInformation (chunk.getData(), (int) chunk.getSize()); };
    }

    Action loadPreset (const Settings& settings)
    {
        // Writes the preset from a fresh processor into a new temporary folder, loads it into p,
        // then deletes the folder; ASSERT_TRUE returns from the lambda if writing fails, so
        // nothing is loaded.
        return [settings] (DararAudioProcessor& p)
        {
            const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                    .getNonexistentChildFile ("qvkrt-restore-test", {}, false);
            folder.createDirectory();
            const auto file = folder.getChildFile ("Bank/other.qvpreset");
            file.getParentDirectory().createDirectory();

            DararAudioProcessor source;
            applySettings (source, settings);
            ASSERT_TRUE (PresetFileActions::writePresetFile (source, file));

            PresetFileActions (p).loadPresetFile (file);
            folder.deleteRecursively();
        };
    }

    struct RestoreCase
    {
        const char* name;
        // Called inside the test, so state chunks and presets are built there rather than when
        // restoreCases is initialised.
        std::function<Action()> action;
        int expectedChannelAfter;       // 0: no note is expected after the change
    };

    void PrintTo (const RestoreCase& c, std::ostream* os)    { *os << c.name; }

    // Real midiOutChannel n is expected as MIDI channel n + 1 (8 → 9, 5 → 6, 15 → 16, 10 → 11);
    // FreshState expects 1, and InitializeAllParams expects 3, the same channel as the setup's
    // real value 2.
    const RestoreCase restoreCases[] = {
        { "StateOnAnotherChannel", [] { return restoreState ({ { ParamIndex::midiOutChannel, 8.0f } }); }, 9 },
        { "StateThatMutes",        [] { return restoreState ({ { ParamIndex::midiOutMute, 1.0f } }); }, 0 },
        { "StateInTriggerModeMidi1", [] { return restoreState ({ { ParamIndex::trigMode, 1.0f } }); }, 0 },
        { "StateWithEightShortStepsAndPitchBend",
          [] { return restoreState (join ({ everyStep (Lane::gate, 0.1f), everyStep (Lane::aux, 0.9f),
                                            { { ParamIndex::blockBase (0) + ParamIndex::seqSize, 7.0f },
                                              { ParamIndex::blockBase (1) + ParamIndex::seqSize, 7.0f },
                                              { ParamIndex::auxTarget, 2.0f }, { ParamIndex::auxTargetSubMidi, 2.0f },
                                              { ParamIndex::midiOutChannel, 5.0f } } })); }, 6 },
        { "StateWithAnotherChain",
          [] { return restoreState ({ { ParamIndex::chainerSeqDir, 1.0f }, { ParamIndex::chainerStepSize, 0.0f },
                                      { ParamIndex::chainerFirstStep, 2.0f }, { ParamIndex::midiOutChannel, 15.0f } }); }, 16 },
        { "FreshState",            [] { return restoreState ({}); }, 1 },
        { "PresetOnAnotherChannel", [] { return loadPreset ({ { ParamIndex::midiOutChannel, 10.0f },
                                                              { ParamIndex::globalOctave, 4.0f } }); }, 11 },
        { "InitializeAllParams",   [] { return Action ([] (DararAudioProcessor& p) { p.initializeAllParams(); }); }, 3 },
    };

    class RestoreWhilePlayingTest : public ::testing::TestWithParam<RestoreCase> {};
}

TEST_P (RestoreWhilePlayingTest, EveryNoteEndsOnItsChannelAndNothingSoundsAfterAStop)
{
    const auto& c = GetParam();
    const auto action = c.action();

    // Long notes (gate 1) on channel 3, high up, so the settings above change
    // channel, pitch or gate while one sounds.
    ProcessorHarness h (48000.0, 100);
    // Gate 1 and pitch 7 on every step, sent on real channel 2, which is MIDI channel 3.
    applySettings (h.proc(), join ({ everyStep (Lane::gate, 1.0f), everyStep (Lane::pitch, 7.0f),
                             { { ParamIndex::midiOutChannel, 2.0f } } }));

    // In the middle of the second beat's first note.
    h.playUntil (24000 + 3000);
    // A note has to be held at the moment of the change, or the test would not cover a change in
    // the middle of a note.
    ASSERT_GE (h.engine().getHeldNote(), 0);
    const auto changedAt = h.now;

    action (h.proc());
    // Plays three more beats of 24000 samples each under the new settings before stopping.
    h.playUntil (changedAt + 3 * 24000);
    const auto stoppedAt = h.now;
    h.stop (2);

    // Every note-on is matched by a note-off on its channel, within a step.
    std::map<std::pair<int, int>, juce::int64> sounding;
    juce::int64 longest = 0;
    int notesAfter = 0;

    // Pairs note-ons with note-offs by (channel, note), so a note-off sent on another channel
    // leaves its note in sounding and fails the check after the loop.
    for (const auto& e : h.log.all())
    {
        const auto key = std::make_pair (e.channel(), e.note());

        if (e.isNoteOn())
        {
            EXPECT_TRUE (sounding.empty()) << "a note started while another sounds: " << e;
            EXPECT_LT (e.sample, stoppedAt) << "a note started after the stop: " << e;
            sounding[key] = e.sample;

            // Only notes that start after the change must use the new channel; one that started
            // before it may keep the old one.
            if (e.sample > changedAt)
            {
                ++notesAfter;
                EXPECT_EQ (e.channel(), c.expectedChannelAfter) << e;
            }
        }
        else if (e.isNoteOff())
        {
            if (auto it = sounding.find (key); it != sounding.end())
            {
                longest = juce::jmax (longest, e.sample - it->second);
                sounding.erase (it);
            }
        }
    }

    EXPECT_TRUE (sounding.empty()) << "a note still sounds after the stop";
    // 6000 samples is a quarter of the 24000-sample beat.
    EXPECT_LE (longest, 6000) << "a note outlasted its step";

    // Channel 0 means the change silences the output, so no note may start after it; otherwise
    // more than 8 notes must start, which shows the sequencer played on.
    if (c.expectedChannelAfter == 0)
        EXPECT_EQ (notesAfter, 0);
    else
        EXPECT_GT (notesAfter, 8);
}

// Names each instantiated test after its case name.
INSTANTIATE_TEST_SUITE_P (Changes, RestoreWhilePlayingTest, ::testing::ValuesIn (restoreCases),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
