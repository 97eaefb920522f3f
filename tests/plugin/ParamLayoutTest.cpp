/*
 * Pins the processor's 216 parameters against two separate records: identifiers read from a text
 * file in the test data folder, and names, ranges and defaults rebuilt in code by
 * expectedParameters(). Further tests use DararAudioProcessor's index-based accessors, with
 * realValueOf turning normalised values into real ones. They check that whole-step parameters
 * snap, that out-of-table indices are ignored, that listeners (counted by CountingListener) hear
 * only real changes, and that the engine starts from the parameter defaults.
 */
#include "engine/ParamIndex.h"
#include "plugin/DararAudioProcessor.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // One row of the expected table. Every range is expected to start at 0 with skew 1, so only
    // the end, the step interval (0 continuous, 1 whole steps) and the real default are kept.
    struct ExpectedParam
    {
        juce::String name;
        float end, interval, defaultValue;
    };

    /** The parameter set as the plug-in has always published it. */
    std::vector<ExpectedParam> expectedParameters()
    {
        // Rows are appended in parameter index order. Three blocks of 59 (three block settings
        // plus 7 lanes of 8 steps) make 177, then come 19 globals, 16 chainer steps and 4 MIDI
        // settings, 216 in all.
        std::vector<ExpectedParam> result;

        // Range end and real default shared by all 8 steps of a lane in every block; lane steps
        // are continuous (interval 0).
        struct Lane { const char* name; float end, defaultValue; };
        const Lane lanes[] = { { "Pitch", 11, 0 }, { "OnOff", 1, 1 }, { "Oct", 4, 2 }, { "Velo", 1, 0.8f },
                               { "Gate", 1, 0.5f }, { "Prob", 1, 1 }, { "Aux", 1, 0 } };

        // Block and step numbers in names count from 1, while ParamIndex counts blocks 0..2 and
        // steps 0..7.
        for (int b = 1; b <= 3; ++b)
        {
            const auto prefix = "SeqBlock" + juce::String (b) + " ";
            result.push_back ({ prefix + "SeqDir", 2, 0, 0 });
            result.push_back ({ prefix + "SeqSize", 7, 0, 3 });
            result.push_back ({ prefix + "Snapshot", 7, 0, 0 });

            // Lanes are the outer loop, so each lane's 8 steps are adjacent: "SeqBlock1
            // Pitch1".."SeqBlock1 Pitch8", then "SeqBlock1 OnOff1".
            for (const auto& lane : lanes)
                for (int s = 1; s <= 8; ++s)
                    result.push_back ({ prefix + lane.name + juce::String (s), lane.end, 0, lane.defaultValue });
        }

        const ExpectedParam globals[] = {
            { "DARAR Block Window", 1, 1, 0 },
            { "DARAR Root", 12, 0, 0 },
            { "DARAR Scale", 22, 0, 0 },
            { "DARAR Trig Mode", 2, 0, 0 },
            { "DARAR Global Octave", 4, 0, 2 },
            { "DARAR Swing", 1, 0, 0.5f },
            { "DARAR Transp", 24, 0, 12 },
            { "DARAR Rnd Range Pitch", 1, 0, 1 },
            { "DARAR Rnd Range Velo", 1, 0, 1 },
            { "DARAR Rnd Range Gate", 1, 0, 1 },
            { "DARAR Rnd Range Prob", 1, 0, 1 },
            { "DARAR Rnd Range Aux", 1, 0, 1 },
            { "DARAR Aux Assign Target", 3, 0, 0 },
            { "DARAR Aux Assign Target SUb SEQ", 8, 0, 0 },
            { "DARAR Aux Assign Target SUb Midi", 6, 0, 0 },
            { "DARAR Aux Assign Target SUb CC", 128, 0, 0 },
            { "Block Chainer Seq Dir", 5, 0, 0 },
            { "Block Chainer Step Size", 14, 0, 2 },
            { "Block Chainer Snapshot", 7, 0, 0 },
        };

        for (const auto& g : globals)
            result.push_back (g);

        // Defaults cycle 0, 1, 2: step 1 gives 0, step 2 gives 1, step 3 gives 2, step 4 gives 0
        // again, and step 16 gives 15 % 3 = 0.
        for (int k = 1; k <= 16; ++k)
            result.push_back ({ "Block Chainer Step" + juce::String (k), 7, 0, (float) ((k - 1) % 3) });

        result.push_back ({ "Midi Out CH", 15, 0, 0 });
        result.push_back ({ "Midi Out Mute", 1, 0, 0 });
        // Lock and on/off are whole-step switches (interval 1), like "DARAR Block Window";
        // transposition starts switched on.
        result.push_back ({ "Midi CH Lock", 1, 1, 0 });
        result.push_back ({ "Transp On/Off", 1, 1, 1 });
        return result;
    }

    juce::StringArray pinnedIdentifiers()
    {
        juce::StringArray lines;
        // One identifier per line. Blank lines are dropped, so a trailing newline adds no entry.
        lines.addLines (juce::File (QVKRT_TEST_DATA_DIR "/param_ids.txt").loadFileAsString());
        lines.removeEmptyStrings();
        return lines;
    }

    float realValueOf (DararAudioProcessor& p, int index)
    {
        // Maps the stored normalised value back through the parameter's range. For example, 0.75
        // on "DARAR Global Octave" (0..4) gives 3.
        return p.getParameterAt (index)->convertFrom0to1 (p.getParamValueAt (index));
    }

    // Records every parameterChanged call. lastValue starts at -1, so a test can see that a real
    // value arrived.
    struct CountingListener : public juce::AudioProcessorValueTreeState::Listener
    {
        void parameterChanged (const juce::String&, float newValue) override
        {
            ++calls;
            lastValue = newValue;
        }

        int calls = 0;
        float lastValue = -1.0f;
    };
}

//==============================================================================
TEST (ParamLayoutTest, IdentifiersMatchThePinnedListInOrder)
{
    const auto pinned = pinnedIdentifiers();
    // Both the file and the processor must have 216 entries before the index-by-index comparison,
    // so a short list fails here and not at a later index.
    ASSERT_EQ (pinned.size(), 216) << "tests/data/param_ids.txt";

    DararAudioProcessor processor;
    const auto& params = processor.getParameters();
    ASSERT_EQ (params.size(), 216);

    for (int i = 0; i < params.size(); ++i)
    {
        // Three lookups must agree at each index: the parameter's paramID, getIdList, and the
        // reverse map getParamIndex.
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (params[i]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->paramID.toStdString(), pinned[i].toStdString()) << "index " << i;
        EXPECT_EQ (processor.getIdList()[i].toStdString(), pinned[i].toStdString()) << "index " << i;
        EXPECT_EQ (processor.getParamIndex (pinned[i]), i);
    }

    // The table indices the rest of the plug-in relies on.
    EXPECT_EQ (pinned[ParamIndex::blockBase (1) + ParamIndex::seqSnapshot].toStdString(), "block2_seq_snapshot");
    EXPECT_EQ (pinned[ParamIndex::blockBase (2) + ParamIndex::seqSnapshot].toStdString(), "block3_seq_snapshot");
    // Blocks and steps count from 0 in ParamIndex but from 1 in identifiers: block 2, step 7 is
    // "block3_aux_step8".
    EXPECT_EQ (pinned[ParamIndex::stepParam (2, ParamIndex::aux, 7)].toStdString(), "block3_aux_step8");
    EXPECT_EQ (pinned[ParamIndex::chainerSnapshot].toStdString(), "blockchainer_snapshot");
    EXPECT_EQ (pinned[ParamIndex::chainerFirstStep + 15].toStdString(), "blockchainer_step16");
    EXPECT_EQ (pinned[ParamIndex::globalOctave].toStdString(), "krt_goct");
    EXPECT_EQ (pinned[ParamIndex::transpositionOnOff].toStdString(), "transponoff");
}

TEST (ParamLayoutTest, NamesRangesAndDefaultsOfEveryParameter)
{
    const auto expected = expectedParameters();
    // Checking 216 here also confirms that expectedParameters itself adds up.
    ASSERT_EQ (expected.size(), 216u);

    DararAudioProcessor processor;

    for (int i = 0; i < 216; ++i)
    {
        SCOPED_TRACE ("index " + std::to_string (i) + " " + processor.getIdList()[i].toStdString());
        const auto& e = expected[(size_t) i];
        auto* p = processor.getParameterAt (i);
        ASSERT_NE (p, nullptr);

        // getName (100) allows up to 100 characters, more than any expected name uses.
        EXPECT_EQ (p->getName (100).toStdString(), e.name.toStdString());
        EXPECT_EQ (p->getLabel().toStdString(), e.name.toStdString()) << "the label repeats the display name";

        const auto& range = p->getNormalisableRange();
        EXPECT_EQ (range.start, 0.0f);
        EXPECT_EQ (range.end, e.end);
        EXPECT_EQ (range.interval, e.interval);
        EXPECT_EQ (range.skew, 1.0f);

        // The default is checked both as a real value and normalised as default / end, e.g.
        // SeqSize 3 / 7, Transp 12 / 24 = 0.5.
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (p->getDefaultValue()), e.defaultValue);
        EXPECT_FLOAT_EQ (p->getDefaultValue(), e.defaultValue / e.end) << "normalised default";
        EXPECT_FLOAT_EQ (processor.getParamValueAt (i), processor.getParamDefaultAt (i)) << "starts at its default";
    }

    // Step 16 defaults to 0, from (16 - 1) % 3.
    EXPECT_FLOAT_EQ (realValueOf (processor, ParamIndex::chainerFirstStep + 15), 0.0f);
}

TEST (ParamLayoutTest, ScaleChoicesInParameterOrder)
{
    const auto& names = ParamLayoutTable::getScaleNames();
    // 23 names cover the 0..22 range of "DARAR Scale".
    ASSERT_EQ (names.size(), 23);
    EXPECT_EQ (names[0].toStdString(), "Chromatic");
    EXPECT_EQ (names[2].toStdString(), "Natural Minor");
    EXPECT_EQ (names[12].toStdString(), "Altered");
    EXPECT_EQ (names[20].toStdString(), "Octatonic w-h");
    EXPECT_EQ (names[22].toStdString(), "Ichikosucho");
}

//==============================================================================
TEST (ParamLayoutTest, WholeStepParametersSnapToTheNearestValue)
{
    DararAudioProcessor processor;

    // For a 0..1 range with interval 1, normalised 0.4 snaps down to 0 and 0.6 snaps up to 1.
    for (int index : { ParamIndex::blockWindow, ParamIndex::midiChannelLock, ParamIndex::transpositionOnOff })
    {
        processor.setParamValueAt (index, 0.4f);
        EXPECT_EQ (realValueOf (processor, index), 0.0f) << index;
        processor.setParamValueAt (index, 0.6f);
        EXPECT_EQ (realValueOf (processor, index), 1.0f) << index;
    }

    processor.setParamValueAt (ParamIndex::swing, 0.4f);
    EXPECT_FLOAT_EQ (realValueOf (processor, ParamIndex::swing), 0.4f) << "continuous parameters do not snap";

    // With interval 0 the value stays at 0.3 × 15 = 4.5. The engine keeps the whole part 4 and
    // counts channels from 1, giving 5.
    processor.setParamValueAt (ParamIndex::midiOutChannel, 0.3f);
    EXPECT_FLOAT_EQ (realValueOf (processor, ParamIndex::midiOutChannel), 4.5f);
    EXPECT_EQ (processor.getEngine().getMidiChannel(), 5) << "the engine truncates";
}

TEST (ParamLayoutTest, SettingTheCurrentValueNotifiesNoListener)
{
    DararAudioProcessor processor;
    CountingListener listener;
    auto& state = processor.getValueTreeState();
    state.addParameterListener ("krt_goct", &listener);
    state.addParameterListener ("transponoff", &listener);

    // The default real 2 of the 0..4 range is normalised 0.5, so nothing changes.
    processor.setParamValueAt (ParamIndex::globalOctave, 0.5f);       // the default
    EXPECT_EQ (listener.calls, 0);

    processor.setParamValueAt (ParamIndex::transpositionOnOff, 0.8f);  // snaps to its current 1
    EXPECT_EQ (listener.calls, 0);

    // 0.75 × 4 = 3 is a real change, so there is one call, and it carries 3 rather than 0.75.
    processor.setParamValueAt (ParamIndex::globalOctave, 0.75f);
    EXPECT_EQ (listener.calls, 1);
    EXPECT_FLOAT_EQ (listener.lastValue, 3.0f) << "listeners receive the real value";

    processor.setParamValueAt (ParamIndex::globalOctave, 0.75f);
    EXPECT_EQ (listener.calls, 1);

    // The listener is declared after the processor and so is destroyed first; removing it here
    // keeps the state from holding a pointer to a destroyed object.
    state.removeParameterListener ("krt_goct", &listener);
    state.removeParameterListener ("transponoff", &listener);
}

TEST (ParamLayoutTest, SetParamValueAtTakesNormalisedValues)
{
    DararAudioProcessor processor;

    processor.setParamValueAt (ParamIndex::globalOctave, 0.75f);
    EXPECT_FLOAT_EQ (realValueOf (processor, ParamIndex::globalOctave), 3.0f);
    EXPECT_FLOAT_EQ (processor.getParamValueAt (ParamIndex::globalOctave), 0.75f);
    // The test expects 12 semitones per octave away from the default real 2: (3 - 2) × 12 = 12,
    // and 0 at the default.
    EXPECT_EQ (processor.getEngine().getGlobalOctaveOffset(), 12);

    processor.setParamValueAt (ParamIndex::transposition, 1.5f);   // clamped to the top
    EXPECT_FLOAT_EQ (realValueOf (processor, ParamIndex::transposition), 24.0f);
    // Real 24 makes the engine report 24 - 12 = 12; the default real 12 makes it report 0.
    EXPECT_EQ (processor.getEngine().getTransposition(), 12);

    // Indices outside the table are ignored.
    processor.setParamValueAt (216, 1.0f);
    processor.setParamValueAt (-1, 1.0f);
    // Neither write above lands. Reads and default lookups outside 0..215 return 0.
    EXPECT_EQ (processor.getParamValueAt (216), 0.0f);
    EXPECT_EQ (processor.getParamDefaultAt (-1), 0.0f);
}

TEST (ParamLayoutTest, EngineStartsFromTheParameterDefaults)
{
    DararAudioProcessor processor;
    auto& engine = processor.getEngine();

    // Engine chain entries follow the "Block Chainer Step" defaults, k % 3 for 0-based k.
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ (engine.getChainer().getChainEntry (0, k), k % 3) << "chain step " << k + 1;

    // Real defaults map to engine values with offsets: chainer step size 2 gives 4 steps, SeqSize
    // 3 gives 4 steps, Oct 2 gives 0, and Midi Out CH 0 gives channel 1.
    EXPECT_EQ (engine.getChainer().getStepCount(), 4);
    EXPECT_EQ (engine.getChainer().getDirection(), 0);

    for (int b = 0; b < 3; ++b)
    {
        EXPECT_EQ (engine.getBlock (b).getSize(), 4);
        EXPECT_EQ (engine.getBlock (b).getDirection(), 0);
        EXPECT_EQ (engine.getBlock (b).getOct (0, 0), 0);
    }

    EXPECT_EQ (engine.getMidiChannel(), 1);
    EXPECT_EQ (engine.getTransposition(), 0);
    EXPECT_EQ (engine.getGlobalOctaveOffset(), 0);
    EXPECT_TRUE (engine.isTranspositionOn());
    EXPECT_FALSE (engine.isMuted());
    EXPECT_FALSE (engine.isAuxActive());
    EXPECT_EQ (engine.getTriggerMode(), 0);
    EXPECT_FALSE (processor.isMidiChannelLocked());
}
