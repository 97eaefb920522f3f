/*
 * Checks what the JACK program played against two references: the grid steps each stretch should
 * hold, and the notes the VST 2 build gives when the headless host is driven through the same
 * transport. A Session brings up the dummy server, then the program with a state file in a fresh
 * folder, then the recorder, and its destructor ends them in reverse. placeByFrames serves takes
 * whose master reports a wrong position, replacing that position with one derived from the frames.
 */
#include "JackGridChecks.h"
#include "../integration/GridSteps.h"
#include "../integration/QvHostRunner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <map>

namespace qvjack
{
    using qvtest::gridSteps;

    juce::File testFolder (const juce::String& name)
    {
        auto dir = juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", "/nonexistent"))
                       .getChildFile ("scratch").getChildFile ("jack").getChildFile (name);
        // Emptied first, so state and output from an earlier run never carry into this one.
        dir.deleteRecursively();
        dir.createDirectory();
        return dir;
    }

    std::vector<size_t> expectEveryStepOnTheGrid (const Played& p, double framesPerBeat, double runStartBeat,
                                                  double silentUntil, double& largestError)
    {
        std::vector<size_t> counts;

        for (size_t k = 0; k < p.stretches.size(); ++k)
        {
            const auto& st = p.stretches[k];
            SCOPED_TRACE ("stretch " + std::to_string (k) + " of beats " + std::to_string (st.fromBeat)
                          + " to " + std::to_string (st.toBeat));
            std::vector<double> played;

            for (const auto& e : p.events)
                if (e.isNoteOn() && e.frame >= st.fromFrame && e.frame < st.toFrame)
                    played.push_back (e.beats);

            // Only the first stretch is checked from silentUntil, when that is later than its
            // start, and only it gets runStartBeat; every later stretch passes -1.
            const auto expected = gridSteps (k == 0 ? juce::jmax (st.fromBeat, silentUntil) : st.fromBeat, st.toBeat,
                                             k == 0 ? runStartBeat : -1.0);
            // A count mismatch is reported, but the common prefix is still compared pair by pair,
            // so one lost note shifts every comparison after it.
            EXPECT_EQ (played.size(), expected.size());

            for (size_t i = 0; i < juce::jmin (played.size(), expected.size()); ++i)
            {
                // The distance in frames, e.g. 0.00005 beats off at 24000 frames per beat is 1.2
                // frames, within toleranceFrames of 2.
                const double error = std::abs (played[i] - expected[i]) * framesPerBeat;
                largestError = juce::jmax (largestError, error);
                EXPECT_LE (error, toleranceFrames) << "step " << i << " at beat " << played[i];
            }

            counts.push_back (played.size());
        }

        std::map<std::pair<int, int>, juce::int64> sounding;

        for (const auto& e : p.events)
        {
            // Keyed by channel (low nibble of the status) and note number; a note-off for a key
            // not held is simply ignored by the erase.
            const auto key = std::make_pair (e.status & 0x0f, e.data1);

            if (e.isNoteOn())
            {
                // One note at a time: any note-on while any key still sounds fails, whatever its
                // channel or note.
                EXPECT_TRUE (sounding.empty()) << "a note started while another sounds, at frame " << e.frame;
                sounding[key] = e.frame;
            }
            else if (e.isNoteOff())
            {
                sounding.erase (key);
            }
        }

        EXPECT_TRUE (sounding.empty()) << "a note still sounds after the stop";
        return counts;
    }

    void expectSameAsTheVst2Build (const Played& p, int period, double framesPerBeat)
    {
        ASSERT_FALSE (p.stretches.empty());
        const double rollingBeats = (double) p.rollingFrames / framesPerBeat;
        const auto beat = [] (double b) { return juce::String (b, 9); };

        // With a sampleRate of 48000 and 24000 frames per beat the tempo passed is 120 BPM; the
        // stop comes exactly at the end of rolling.
        juce::StringArray args { "--sample-rate", "48000", "--bpm", juce::String (60.0 * sampleRate / framesPerBeat),
                                 "--block-size", juce::String (period),
                                 "--start-beat", beat (p.stretches.front().fromBeat),
                                 "--beats", beat (rollingBeats), "--stop-at", beat (rollingBeats), "--stopped-blocks", "4" };

        // Relocations become one --loop only when there is at least one, all are the same pair,
        // and each jumps backwards; the loop is then given as second,first, the earlier beat
        // first. Anything else is replayed as separate jumps.
        bool oneLoop = ! p.relocations.empty();

        for (const auto& r : p.relocations)
            oneLoop = oneLoop && std::abs (r.first - p.relocations.front().first) < 1.0e-9
                              && std::abs (r.second - p.relocations.front().second) < 1.0e-9
                              && r.second < r.first;

        if (oneLoop)
            args.addArray ({ "--loop", beat (p.relocations.front().second) + "," + beat (p.relocations.front().first) });
        else
            for (const auto& r : p.relocations)
                args.addArray ({ "--jump", beat (r.first) + "," + beat (r.second) });

        const auto host = qvtest::runHost (qvtest::PluginFormat::vst2, args);
        ASSERT_EQ (host.exitCode, 0) << host.output;

        // Events are compared up to two periods past the end of rolling, so the note-offs sent at
        // the stop count but the host's later stopped blocks do not.
        const juce::int64 until = p.rollingFrames + 2 * period;
        juce::StringArray fromJack, fromHost;

        // Both sides are written in one form, "frame on|off channel note [velocity]"; the JACK
        // channel gets +1 to match the host's one-based channel.
        for (const auto& e : p.events)
            if (e.frame < until && (e.isNoteOn() || e.isNoteOff()))
                fromJack.add (juce::String (e.frame) + (e.isNoteOn() ? " on " : " off ") + juce::String ((e.status & 0x0f) + 1)
                              + " " + juce::String (e.data1) + (e.isNoteOn() ? " " + juce::String (e.data2) : juce::String()));

        for (const auto& e : host.events)
            if (e.sample < until && (e.kind == "note-on" || e.kind == "note-off"))
                fromHost.add (juce::String (e.sample) + (e.kind == "note-on" ? " on " : " off ") + juce::String (e.channel)
                              + " " + juce::String (e.note) + (e.kind == "note-on" ? " " + juce::String (e.velocity) : juce::String()));

        EXPECT_GT (fromHost.size(), 0);
        EXPECT_EQ (fromJack.joinIntoString ("\n"), fromHost.joinIntoString ("\n")) << "qvhost " << args.joinIntoString (" ");
    }

    //==============================================================================
    bool Session::open (const juce::String& name, int period, const std::vector<std::string>& programArgs,
                        const TransportRecorder::MasterSettings& master)
    {
        folder = testFolder (name);
        juce::String error;

        if (! server.start (period, folder, error))
        {
            ADD_FAILURE() << error;
            return false;
        }

        auto args = programArgs;
        args.insert (args.end(), { "--state", folder.getChildFile ("state.xml").getFullPathName().toStdString() });

        // The short-circuit leaves the recorder unopened when the program fails to start.
        if (! startProgram (program, args, folder, error) || ! recorder.open (master, error))
        {
            ADD_FAILURE() << error;
            return false;
        }

        return true;
    }

    Session::~Session()
    {
        // Reverse of open: the recorder is closed before the program is ended, and the server is
        // stopped last; this also runs after a failed open.
        recorder.close();
        program.end (SIGTERM);
        server.stop();
    }

    void placeByFrames (TransportRecorder::Take& take, double framesPerBeat)
    {
        for (auto& c : take.cycles)
        {
            // Each beat becomes a bar of one beat and one tick, and tick carries the beat position
            // from the frame, e.g. frame 36000 at 24000 frames per beat gives 1.5.
            c.bar = 1;
            c.beat = 1;
            c.beatsPerBar = 1.0f;
            c.ticksPerBeat = 1.0;
            c.tick = (double) c.transportFrame / framesPerBeat;
        }
    }
}
