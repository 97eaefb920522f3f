// The aux lane: a controller or pitch bend before each note, a delay of each
// note inside the step, and the controllers put back to rest at a stop.

#include "HostArgs.h"

#include <gtest/gtest.h>

using namespace qvtest;

namespace
{
    // Builds host arguments from three parts: the aux lane's step values, the assign target and
    // one sub-target setting chosen by name.
    juce::StringArray auxLane (const juce::String& value, int target, const char* subTarget, const juce::String& sub)
    {
        return join ({ laneSteps ("aux", value), setReal ("krt_auxassign_target", juce::String (target)),
                       setReal (subTarget, sub) });
    }

    juce::StringArray auxToMidi (const juce::String& value, int midiTarget)
    {
        // Target 2 takes its message type from the MIDI sub-target setting.
        return auxLane (value, 2, "krt_auxassign_targetsub_midi", juce::String (midiTarget));
    }

    juce::StringArray auxToController (const juce::String& value, int ccSetting)
    {
        // Target 3 takes its controller from the controller sub-target setting.
        return auxLane (value, 3, "krt_auxassign_targetsub_cc", juce::String (ccSetting));
    }

    // One parameter case: the host settings, the expected message kind, and its number and value.
    struct AuxMessageCase
    {
        const char* name;
        juce::StringArray settings;
        const char* kind;       // the message sent before each note; nullptr: none
        int number;             // controller number, -1 for pitch bend
        // The expected value of each aux message; -1 when no message is expected.
        int value;
    };

    // Lets GoogleTest print a failing case by its name instead of its raw bytes.
    void PrintTo (const AuxMessageCase& c, std::ostream* os)    { *os << c.name; }

    // Worked values: aux 0.5 gives pitch bend 8192 or controller value 63, aux 1 gives 16383 or
    // 127, and aux 0 gives pitch bend 0.
    const AuxMessageCase auxMessageCases[] = {
        { "PitchBendCentre", auxToMidi ("0.5", 2), "pitch-bend", -1, 8192 },
        { "PitchBendTop", auxToMidi ("1", 2), "pitch-bend", -1, 16383 },
        { "PitchBendBottom", auxToMidi ("0", 2), "pitch-bend", -1, 0 },
        { "ModWheel", auxToMidi ("0.5", 1), "cc", 1, 63 },
        { "MidiTargetWithoutMessage", auxToMidi ("0.5", 3), nullptr, -1, -1 },
        // The controller setting counts from 1: 75 is controller 74.
        { "Controller74", auxToController ("0.5", 75), "cc", 74, 63 },
        { "ControllerTop", auxToController ("1", 128), "cc", 127, 127 },
        { "NoController", auxToController ("0.5", 0), nullptr, -1, -1 },
        { "DelayTargetSendsNothing", auxLane ("0.5", 1, "krt_auxassign_targetsub_seq", "1"), nullptr, -1, -1 },
        { "ChannelFollowsTheOutput", join ({ auxToController ("0.5", 75), setReal ("midioutch", "9") }), "cc", 74, 63 },
    };

    class AuxMessageTest : public ::testing::TestWithParam<std::tuple<PluginFormat, AuxMessageCase>> {};

    // Test names combine the format name and the case name with an underscore, so each format gets
    // its own entry per case.
    std::string caseName (PluginFormat f, const char* name)    { return std::string (formatName (f)) + "_" + name; }
}

TEST_P (AuxMessageTest, EveryNoteIsPrecededByItsAuxValue)
{
    const auto& [format, c] = GetParam();
    auto args = c.settings;
    // Eight beats give 32 note-ons, four per beat.
    args.addArray ({ "--beats", "8" });
    const auto r = runHost (format, args);
    ASSERT_EQ (r.exitCode, 0) << r.output;

    const auto ons = r.eventsOfKind ("note-on");
    ASSERT_EQ (ons.size(), 32u);
    size_t auxMessages = 0;

    for (size_t i = 0; i < r.events.size(); ++i)
    {
        const auto& e = r.events[i];

        // Every event that is not a note-on or note-off counts as an aux message.
        if (e.kind == "note-on" || e.kind == "note-off")
            continue;

        ++auxMessages;
        // For cases that expect nothing, the first aux message ends the test with its message and
        // sample.
        ASSERT_NE (c.kind, nullptr) << "unexpected " << e.message << " at sample " << e.sample;
        EXPECT_EQ (e.kind, c.kind) << e.message;
        EXPECT_EQ (e.number, c.number) << e.message;
        EXPECT_EQ (e.value, c.value) << e.message;
        // The aux message must go out on the channel of the first note-on.
        EXPECT_EQ (e.channel, ons.front().channel) << "on the notes' channel";

        // Right before a note-on at the same sample.
        ASSERT_LT (i + 1, r.events.size());
        // The aux message must come immediately before a note-on and at the same sample, so the
        // note plays with the new value.
        EXPECT_EQ (r.events[i + 1].kind, "note-on") << "after " << e.message << " at sample " << e.sample;
        EXPECT_EQ (r.events[i + 1].sample, e.sample);
    }

    // Exactly one aux message per note-on when a kind is expected, otherwise none at all.
    EXPECT_EQ (auxMessages, c.kind != nullptr ? ons.size() : 0u);
}

// Every case runs once for every plugin format.
INSTANTIATE_TEST_SUITE_P (Targets, AuxMessageTest,
                          ::testing::Combine (::testing::ValuesIn (everyFormat), ::testing::ValuesIn (auxMessageCases)),
                          [] (const auto& testInfo) { return caseName (std::get<0> (testInfo.param), std::get<1> (testInfo.param).name); });

//==============================================================================
class AuxDelayTest : public ::testing::TestWithParam<PluginFormat> {};

TEST_P (AuxDelayTest, FullAuxDelaysEveryNoteHalfAStepWithoutDrift)
{
    // Tiny blocks: the chainer's alignment to the host lands within a few samples.
    const juce::StringArray play { "--beats", "64", "--block-size", "4" };
    // A reference run without aux gives the undelayed note times to compare against.
    const auto reference = runHost (GetParam(), play);
    ASSERT_EQ (reference.exitCode, 0) << reference.output;

    // Full aux value on target 1 with the step sub-target set to 1 delays each note.
    auto args = auxLane ("1", 1, "krt_auxassign_targetsub_seq", "1");
    args.addArray (play);
    const auto r = runHost (GetParam(), args);
    ASSERT_EQ (r.exitCode, 0) << r.output;

    const auto refOns = reference.eventsOfKind ("note-on");
    const auto ons = r.eventsOfKind ("note-on");
    // 64 beats at four notes per beat give 256 note-ons.
    ASSERT_EQ (refOns.size(), 256u);
    ASSERT_EQ (ons.size(), refOns.size());

    // Half of a 6000-sample step, on the same grid over all 64 beats.
    for (size_t i = 0; i < ons.size(); ++i)
    {
        // Each note must be 3000 samples later than its reference note, within 2 samples, for
        // every note up to the last, which rules out drift.
        EXPECT_NEAR ((double) (ons[i].sample - refOns[i].sample), 3000.0, 2.0) << "note " << i;
        // The delay must not change which note plays at each position.
        EXPECT_EQ (ons[i].note, refOns[i].note) << "note " << i;
    }

    // The last note, half a step late, is still sounding when the run ends.
    EXPECT_EQ (r.eventsOfKind ("note-off").size(), ons.size() - 1);
}

INSTANTIATE_TEST_SUITE_P (Formats, AuxDelayTest, ::testing::ValuesIn (everyFormat),
                          [] (const auto& testInfo) { return std::string (formatName (testInfo.param)); });

//==============================================================================
namespace
{
    // Stop case: the aux message to watch, its value while playing, its value at rest and the beat
    // at which the host stops.
    struct RestCase
    {
        const char* name;
        juce::StringArray settings;
        const char* kind;
        int number;
        int drivenValue, restValue;
        double stopAt;
    };

    void PrintTo (const RestCase& c, std::ostream* os)    { *os << c.name; }

    // Beat 1's first note sounds from beat 1.00075 to 1.12575.
    const RestCase restCases[] = {
        { "PitchBendStopDuringANote", auxToMidi ("1", 2), "pitch-bend", -1, 16383, 8192, 1.1 },
        { "PitchBendStopBetweenNotes", auxToMidi ("1", 2), "pitch-bend", -1, 16383, 8192, 1.2 },
        { "ModWheelStopDuringANote", auxToMidi ("1", 1), "cc", 1, 127, 0, 1.1 },
        { "ModWheelStopBetweenNotes", auxToMidi ("1", 1), "cc", 1, 127, 0, 1.2 },
    };

    // Parameterised over format and stop case, like the message test.
    class AuxRestTest : public ::testing::TestWithParam<std::tuple<PluginFormat, RestCase>> {};
}

TEST_P (AuxRestTest, AStopPutsTheControllerBackToRestOnce)
{
    const auto& [format, c] = GetParam();
    auto args = c.settings;
    // The host stops at the case's beat, keeps running 120 stopped blocks and prints per-block
    // playing state.
    args.addArray ({ "--beats", "3", "--stop-at", juce::String (c.stopAt), "--stopped-blocks", "120", "--print-blocks" });
    const auto r = runHost (format, args);
    ASSERT_EQ (r.exitCode, 0) << r.output;

    // The index of the first block reported as not playing marks the stop.
    int firstStopped = -1;

    for (const auto& b : r.blocks)
    {
        if (! b.playing)
        {
            firstStopped = b.index;
            break;
        }
    }

    // A run that never stops leaves -1 here and fails.
    ASSERT_GE (firstStopped, 0);
    std::vector<HostEvent> beforeStop, afterStop;

    // Events of the watched kind and number are split by whether their block comes before the
    // first stopped block.
    for (const auto& e : r.events)
        if (e.kind == c.kind && e.number == c.number)
            (e.block < firstStopped ? beforeStop : afterStop).push_back (e);

    // At least one driven message must have been sent while playing, so the rest value is a real
    // change.
    ASSERT_FALSE (beforeStop.empty());

    for (const auto& e : beforeStop)
        EXPECT_EQ (e.value, c.drivenValue) << "while playing, at sample " << e.sample;

    // Exactly one rest message may follow the stop, no matter how many stopped blocks run.
    ASSERT_EQ (afterStop.size(), 1u) << "exactly one rest value";
    EXPECT_EQ (afterStop[0].value, c.restValue);
    // The rest message must go out in the first stopped block itself, not later.
    EXPECT_EQ (afterStop[0].block, firstStopped) << "at the stop";
    EXPECT_EQ (afterStop[0].channel, 1);

    // Nothing else of the aux lane follows while stopped.
    for (const auto& e : r.events)
        if (e.block >= firstStopped && e.kind != "note-off" && ! (e.kind == c.kind && e.number == c.number))
            ADD_FAILURE() << "while stopped: " << e.message;
}

// Every stop case runs once for every plugin format.
INSTANTIATE_TEST_SUITE_P (Stops, AuxRestTest,
                          ::testing::Combine (::testing::ValuesIn (everyFormat), ::testing::ValuesIn (restCases)),
                          [] (const auto& testInfo) { return caseName (std::get<0> (testInfo.param), std::get<1> (testInfo.param).name); });
