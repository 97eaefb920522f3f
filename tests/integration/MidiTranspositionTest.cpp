// Transposition by an incoming key around the user's centre key. The plug-in
// hands the key from the audio thread to a 10 ms message-thread timer, so the
// host plays in real time here to give that timer its turns between blocks.

#include "HostArgs.h"
#include "UserSettingsFile.h"

#include <gtest/gtest.h>

using namespace qvtest;

namespace
{
    constexpr int samplesPerBeat = 24000;
    constexpr int centreKey = 60;
    constexpr double keyBeat = 1.1;     // between two steps of the second beat

    // The first step after the key starts at beat 1.25 + 0.0007: 75 ms, about
    // fourteen blocks of 256 samples, after the key. The timer has had seven
    // turns by then, so that step already plays the new transposition.

    struct KeyCase
    {
        const char* name;
        int key;
        juce::StringArray settings;
        int audibleShift;           // semitones the notes after the key move
        int transpositionStep;      // "krt_transp" afterwards, 0..24
    };

    void PrintTo (const KeyCase& c, std::ostream* os)    { *os << c.name; }

    const KeyCase keyCases[] = {
        { "FifthAbove", 67, {}, 7, 19 },
        { "LowestKeyInRange", 48, {}, -12, 0 },
        { "HighestKeyInRange", 72, {}, 12, 24 },
        { "BelowTheRange", 47, {}, 0, 12 },
        { "AboveTheRange", 73, {}, 0, 12 },
        // The key still sets the transposition; it is just not added to the notes.
        { "TranspositionSwitchedOff", 67, setReal ("transponoff", "0"), 0, 19 },
    };

    class MidiTranspositionTest : public ::testing::TestWithParam<std::tuple<PluginFormat, KeyCase>>
    {
    protected:
        void SetUp() override
        {
            settings = std::make_unique<ScopedUserSettings> (centreKey);
            ASSERT_TRUE (settings->writtenOk()) << ScopedUserSettings::location().getFullPathName();
        }

        void TearDown() override    { settings.reset(); }

        std::unique_ptr<ScopedUserSettings> settings;
    };
}

TEST_P (MidiTranspositionTest, AKeyAroundTheCentreMovesTheFollowingNotes)
{
    const auto& [format, c] = GetParam();
    auto args = c.settings;
    args.addArray ({ "--realtime", "--beats", "3", "--print-state",
                     "--note-on", eventAtBeat (keyBeat, 1, c.key, 100),
                     "--note-off", eventAtBeat (keyBeat + 0.05, 1, c.key) });
    const auto r = runHost (format, args);
    ASSERT_EQ (r.exitCode, 0) << r.output;

    const auto keySample = (juce::int64) (keyBeat * samplesPerBeat);
    const auto ons = r.eventsOfKind ("note-on");
    ASSERT_EQ (ons.size(), 12u);
    int before = 0, after = 0;

    for (const auto& e : ons)
    {
        if (e.sample < keySample)
        {
            ++before;
            EXPECT_EQ (e.note, 48) << "before the key, at sample " << e.sample;
        }
        else
        {
            ++after;
            EXPECT_EQ (e.note, 48 + c.audibleShift) << "after the key, at sample " << e.sample;
        }
    }

    EXPECT_EQ (before, 5);
    EXPECT_EQ (after, 7);

    // The key's value stays in the parameter, so it is saved with the state.
    const auto state = printedState (r);
    ASSERT_NE (state, nullptr) << r.output;
    EXPECT_NEAR (state->getDoubleAttribute ("krt_transp"), c.transpositionStep / 24.0, 1.0e-6);
}

INSTANTIATE_TEST_SUITE_P (Keys, MidiTranspositionTest,
                          ::testing::Combine (::testing::ValuesIn (everyFormat), ::testing::ValuesIn (keyCases)),
                          [] (const auto& testInfo)
                          {
                              return std::string (formatName (std::get<0> (testInfo.param))) + "_" + std::get<1> (testInfo.param).name;
                          });

//==============================================================================
TEST (MidiTranspositionOffTest, WithoutACentreKeyIncomingKeysTransposeNothing)
{
    // The default centre key 0 switches MIDI-input transposition off.
    ScopedUserSettings settings (0);
    ASSERT_TRUE (settings.writtenOk());

    for (auto format : everyFormat)
    {
        SCOPED_TRACE (formatName (format));
        const auto r = runHost (format, { "--realtime", "--beats", "2", "--print-state",
                                          "--note-on", eventAtBeat (0.6, 1, 12, 100), "--note-on", eventAtBeat (0.8, 1, 5, 100) });
        ASSERT_EQ (r.exitCode, 0) << r.output;

        for (const auto& e : r.eventsOfKind ("note-on"))
            EXPECT_EQ (e.note, 48) << "at sample " << e.sample;

        const auto state = printedState (r);
        ASSERT_NE (state, nullptr);
        EXPECT_NEAR (state->getDoubleAttribute ("krt_transp"), 0.5, 1.0e-6);
    }
}
