// The factory preset bank as users get it: every preset loads in each
// format, the plug-in then holds exactly the file's state, what the host
// stores survives a save and restore byte for byte, and the preset plays
// what its recipe says it shows. One host process per format runs them all.

#include "HostArgs.h"
#include "FactoryPresetRecipes.h"

#include <gtest/gtest.h>

using namespace qvtest;

namespace
{
    const juce::File bank (QVKRT_FACTORY_PRESET_SOURCE);

    struct PresetRun
    {
        juce::String header;
        int notesBeforeKey = 0, notesAfterKey = 0;
        juce::StringArray messages;
    };

    constexpr double keyBeat = 2.0;

    /** The host's output cut at each "preset" line. */
    std::vector<PresetRun> splitByPreset (const juce::String& output)
    {
        std::vector<PresetRun> runs;

        for (const auto& line : juce::StringArray::fromLines (output))
        {
            if (line.startsWith ("preset "))
            {
                runs.push_back ({ line });
            }
            else if (line.startsWith ("midi ") && ! runs.empty())
            {
                auto& run = runs.back();
                const auto beat = line.fromFirstOccurrenceOf ("beat=", false, false).getDoubleValue();
                const auto message = line.fromFirstOccurrenceOf (" offset=", false, false).fromFirstOccurrenceOf (" ", false, false);
                run.messages.add (message);

                if (message.startsWith ("note-on"))
                    ++(beat < keyBeat ? run.notesBeforeKey : run.notesAfterKey);
            }
        }

        return runs;
    }

    bool sends (const PresetRun& run, const juce::String& start)
    {
        return std::any_of (run.messages.begin(), run.messages.end(), [&] (const auto& m) { return m.startsWith (start); });
    }

    class FactoryPresetTest : public ::testing::TestWithParam<PluginFormat> {};
}

TEST_P (FactoryPresetTest, EveryPresetLoadsRoundTripsAndPlaysWhatItShows)
{
    juce::String error;
    const auto recipes = FactoryPresetRecipe::parse (bank.getChildFile ("factory-presets.txt"), error);
    ASSERT_TRUE (error.isEmpty()) << error;
    ASSERT_GE (recipes.size(), 20u);

    // Four beats; a key goes down at beat 2 and stays down.
    juce::StringArray args { "--beats", "4", "--note-on", juce::String (keyBeat) + ",1,60,100" };

    for (const auto& r : recipes)
        args.addArray ({ "--load-preset", bank.getChildFile (r.path + ".qvpreset").getFullPathName() });

    const auto result = runHost (GetParam(), args);
    ASSERT_EQ (result.exitCode, 0) << result.output;
    const auto runs = splitByPreset (result.output);
    ASSERT_EQ (runs.size(), recipes.size()) << result.output;

    for (size_t i = 0; i < recipes.size(); ++i)
    {
        const auto& r = recipes[i];
        const auto& run = runs[i];
        SCOPED_TRACE (r.path.toStdString());

        EXPECT_TRUE (run.header.contains (r.path + ".qvpreset ")) << run.header;
        EXPECT_TRUE (run.header.endsWith (" state=matches-file roundtrip=identical")) << run.header;

        if (r.expect.contains ("trigger"))
        {
            EXPECT_EQ (run.notesBeforeKey, 0);
            EXPECT_GT (run.notesAfterKey, 0);
        }
        else
        {
            EXPECT_GT (run.notesBeforeKey, 0);
            EXPECT_GT (run.notesAfterKey, 0);
        }

        EXPECT_EQ (sends (run, "cc ch=1 num=1 "), r.expect.contains ("cc1"));
        EXPECT_EQ (sends (run, "pitch-bend "), r.expect.contains ("pitchbend"));
        EXPECT_EQ (sends (run, "cc ch=1 num=74 "), r.expect.contains ("cc74"));
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, FactoryPresetTest,
                          ::testing::Values (PluginFormat::vst2, PluginFormat::vst3, PluginFormat::lv2),
                          [] (const auto& info) { return std::string (formatName (info.param)); });
