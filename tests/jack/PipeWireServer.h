#pragma once

// A PipeWire server of a test's own: a session bus, PipeWire on its dummy
// driver and its session manager, in a runtime folder of the test, for the
// JACK program run through PipeWire's JACK library (pw-jack).

#include "JackTestSupport.h"

namespace qvjack
{
    /** True when this process's JACK library is PipeWire's (run through pw-jack). */
    bool jackIsPipeWires();

    class PipeWireServer
    {
    public:
        ~PipeWireServer();

        /** Starts the bus, PipeWire at the period (48 kHz) and its session
            manager, and waits until a JACK client runs its periods. Returns
            an empty string, or why PipeWire cannot run here. */
        juce::String start (const juce::File& folder, int periodFrames);
        /** Kills the server outright, as a crash would. */
        void kill();
        void stop();

    private:
        juce::String startOnce (const juce::File& folder, const juce::File& busSocket);

        ChildProgram bus, pipewire, sessionManager;
        juce::File runtimeFolder;
    };

    /** jack_transport as timebase master, fed its commands through a FIFO. */
    class JackTransportTool
    {
    public:
        ~JackTransportTool();
        bool start (const juce::File& folder, juce::String& error);
        void stop();

    private:
        ChildProgram tool;
        int commands = -1;
    };
}
