// Host bypass: the sounding note ends at once, nothing is sent or passed
// through while bypassed, and playback resumes as after a transport start.

#include "ProcessorHarness.h"

#include <gtest/gtest.h>

TEST (ProcessorBypass, EndsTheNoteAtOnceSendsNothingAndResumesOnTheNextBeat)
{
    ProcessorHarness host (48000.0, 256);
    host.setReal (ParamIndex::midiOutChannel, 4.0f);   // channel 5
    host.playUntil (1000);                             // the first note sounds
    ASSERT_EQ (host.log.noteOns().size(), 1u);

    // The channel changes while the note sounds; bypass must still end it
    // on the channel it was sent on, at sample 0 of the first bypassed block.
    host.setReal (ParamIndex::midiOutChannel, 0.0f);
    host.log.clear();
    host.bypassed = true;
    const auto bypassStart = host.now;
    host.runBlock (256, ProcessorHarness::midi ({ { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10 } }));

    ASSERT_EQ (host.log.size(), 1u);
    EXPECT_TRUE (host.log[0].isNoteOff());
    EXPECT_EQ (host.log[0].channel(), 5);
    EXPECT_EQ (host.log[0].sample, bypassStart);

    // Many bypassed blocks, with incoming MIDI: nothing at all comes out.
    for (int i = 0; i < 200; ++i)
        host.runBlock (256, ProcessorHarness::midi ({ { juce::MidiMessage::controllerEvent (1, 1, 64), 0 } }));

    EXPECT_EQ (host.log.size(), 1u);

    // Un-bypassed mid-beat: nothing until the host reaches the next beat, then
    // the chain starts from its first position and step.
    host.bypassed = false;
    host.log.clear();
    const double beatAtResume = host.beat;
    ASSERT_GT (beatAtResume - std::floor (beatAtResume), 0.1);
    host.playUntil (host.now + 48000);

    const auto notes = host.log.noteOns();
    ASSERT_FALSE (notes.empty());
    EXPECT_GE (host.beatAt (notes.front().sample), std::floor (beatAtResume) + 1.0);
    EXPECT_LT (host.beatAt (notes.front().sample), std::floor (beatAtResume) + 1.01);
    EXPECT_EQ (notes.front().channel(), 1);
}

TEST (ProcessorBypass, BypassWhileStoppedSendsNothing)
{
    ProcessorHarness host (48000.0, 256);
    host.stop (60);   // the stop sweep has gone out
    host.log.clear();

    host.bypassed = true;
    host.runBlock (256, ProcessorHarness::midi ({ { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0 } }));
    EXPECT_TRUE (host.log.empty());
}
