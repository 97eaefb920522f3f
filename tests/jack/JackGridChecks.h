#pragma once

// What the JACK program's grid tests check, shared by the tests of each
// kind of master: the steps on the grid, the same as the VST 2 build plays,
// and a session of the dummy server, the program and the test client.

#include "JackTestSupport.h"

#include <vector>

namespace qvjack
{
    constexpr double toleranceFrames = 2.0;
    constexpr double framesPerBeat120 = 24000.0;

    /** A fresh folder for a test's files under the test HOME. */
    juce::File testFolder (const juce::String& name);

    /** The note-ons of each stretch are exactly its grid steps, each within
        a couple of frames; one note at a time; none left sounding. Returns
        the note-ons per stretch and the largest distance from the grid. */
    std::vector<size_t> expectEveryStepOnTheGrid (const Played&, double framesPerBeat, double runStartBeat,
                                                  double silentUntil, double& largestError);

    /** What the VST 2 build plays in the headless host for the same transport:
        the same note-ons and note-offs at the same frames. */
    void expectSameAsTheVst2Build (const Played&, int period, double framesPerBeat);

    /** The dummy server, the program (with a state file in the folder) and
        the test client, ended in turn. */
    struct Session
    {
        DummyServer server;
        ChildProgram program;
        TransportRecorder recorder;
        juce::File folder;

        bool open (const juce::String& name, int period, const std::vector<std::string>& programArgs,
                   const TransportRecorder::MasterSettings& master);
        ~Session();
    };

    /** Positions from the transport's frame, at a constant tempo from frame 0. */
    void placeByFrames (TransportRecorder::Take&, double framesPerBeat);

    inline jack_nframes_t frames (double beats)    { return (jack_nframes_t) std::llround (beats * framesPerBeat120); }
}
