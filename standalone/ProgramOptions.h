#pragma once

#include <juce_core/juce_core.h>

/** What the command line asks of the JACK program. */
struct ProgramOptions
{
    juce::StringArray connectIn;        // port names or patterns to connect our MIDI input from
    juce::StringArray connectOut;       // port names or patterns to connect our MIDI output to
    bool timebaseMaster = false;        // lead: the program is JACK's timebase master
    double tempo = 120.0;               // beats (of the meter's beat type) per minute
    int beatsPerBar = 4;
    int beatType = 4;
    bool play = false;                  // start the JACK transport once running
    bool stop = false;                  // stop the JACK transport once running
    bool noGui = false;
    juce::File stateFile;               // empty: the per-user default
    juce::String clientName { "QV-KRT_free" };
    juce::String serverName;            // empty: JACK's default server
    bool showHelp = false;
    bool showVersion = false;

    /** Parses the arguments (without the program name); on error returns
        false and explains in error. */
    bool parse (const juce::StringArray& args, juce::String& error);

    static juce::String helpText();

    /** The state file used when --state is not given: one per JACK client
        name (the name the server gave, which differs for each instance), in
        the per-user settings folder. */
    static juce::File defaultStateFile (const juce::String& clientName);
};
