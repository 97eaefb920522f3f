// Every note passes through scale, root, global octave and transposition
// before it is sent: heard through each format on the whole default pattern.

#include "HostArgs.h"

#include <gtest/gtest.h>

using namespace qvtest;

namespace
{
    struct MappingCase
    {
        const char* name;
        juce::StringArray settings;
        int note;       // what every step of every block plays
    };

    void PrintTo (const MappingCase& c, std::ostream* os)    { *os << c.name; }

    // The default pattern plays 48 (base note 48, pitch 0) on every step.
    const MappingCase mappingCases[] = {
        // 48 + 4 = 52, semitone 4 of "Natural Minor" is 3: 51, then root 2: 53.
        { "NaturalMinorRootTwo", join ({ laneSteps ("pitch", "4"), setReal ("krt_scale", "2"), setReal ("krt_root", "2") }), 53 },
        { "NaturalMinorQuantisesDown", join ({ laneSteps ("pitch", "4"), setReal ("krt_scale", "2") }), 51 },
        // "Ryukyu" takes semitones 2 and 3 up to 4.
        { "RyukyuQuantisesUp", join ({ laneSteps ("pitch", "3"), setReal ("krt_scale", "19") }), 52 },
        { "RootTwelveIsAnOctaveUp", setReal ("krt_root", "12"), 60 },
        { "GlobalOctaveLowest", setReal ("krt_goct", "0"), 24 },
        { "GlobalOctaveHighest", setReal ("krt_goct", "4"), 72 },
        { "TranspositionByHand", setReal ("krt_transp", "19"), 55 },
        { "TranspositionDown", setReal ("krt_transp", "0"), 36 },
        { "TranspositionSwitchedOff", join ({ setReal ("krt_transp", "19"), setReal ("transponoff", "0") }), 48 },
        // 48 + 11, two octaves up by step and two globally, root 12 and
        // transposition +12: 131, above the MIDI range.
        { "LimitedToTheMidiRange", join ({ laneSteps ("pitch", "11"), laneSteps ("oct", "4"), setReal ("krt_goct", "4"),
                                           setReal ("krt_root", "12"), setReal ("krt_transp", "24") }), 127 },
    };

    class PitchMappingTest : public ::testing::TestWithParam<std::tuple<PluginFormat, MappingCase>> {};
}

TEST_P (PitchMappingTest, EveryNoteOfThePatternIsMapped)
{
    const auto& [format, c] = GetParam();
    auto args = c.settings;
    args.addArray ({ "--beats", "8" });
    const auto r = runHost (format, args);
    ASSERT_EQ (r.exitCode, 0) << r.output;

    const auto ons = r.eventsOfKind ("note-on");
    const auto offs = r.eventsOfKind ("note-off");
    ASSERT_EQ (ons.size(), 32u) << "every step of the eight beats sounds";
    ASSERT_EQ (offs.size(), ons.size());

    for (size_t i = 0; i < ons.size(); ++i)
    {
        EXPECT_EQ (ons[i].note, c.note) << "note-on " << i << " at sample " << ons[i].sample;
        EXPECT_EQ (offs[i].note, c.note) << "note-off " << i << " at sample " << offs[i].sample;
    }
}

INSTANTIATE_TEST_SUITE_P (Mappings, PitchMappingTest,
                          ::testing::Combine (::testing::ValuesIn (everyFormat), ::testing::ValuesIn (mappingCases)),
                          [] (const auto& testInfo)
                          {
                              return std::string (formatName (std::get<0> (testInfo.param))) + "_" + std::get<1> (testInfo.param).name;
                          });
