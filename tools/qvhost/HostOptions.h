#pragma once

#include "HostTransport.h"

#include <juce_core/juce_core.h>

#include <vector>

/** Everything the command line asks of one host session. */
struct HostOptions
{
    struct ParameterSetting
    {
        juce::String key;           // index, identifier or name
        juce::String value;
        bool real = false;          // value in the parameter's own units
    };

    struct IncomingEvent
    {
        bool atSample = false;      // position is a run sample, else a host beat
        double position = 0.0;
        juce::MidiMessage message;
        juce::String parameterKey;  // --learn, --forget: the table index or identifier the message names
    };

    /** A parameter change during the run, before the first block that
        begins at or after its position. */
    struct TimedSetting
    {
        bool atSample = false;      // position is a run sample, else a host beat
        double position = 0.0;
        ParameterSetting setting;   // key "bypass": the format's bypass switch
    };

    juce::String pluginLocation;
    juce::String format;            // "VST2", "VST3", "LV2"; empty: from the location

    bool showHelp = false;
    bool printInfo = false;
    bool printParams = false;
    bool printEvents = true;
    bool printBlocks = false;
    bool printState = false;
    bool printReports = false;      // what the plug-in tells the host about its parameters
    bool realtime = false;          // each block no sooner than its time in the run
    bool offline = false;           // the plug-in is told it renders offline

    juce::File paramIdsFile, loadStateFile, loadChunkFile, lateStateFile, saveStateFile, saveChunkFile, midiOutFile;
    /** --load-preset, in order: each is loaded into a fresh instance and
        played with the same options, in one process. */
    juce::Array<juce::File> presetFiles;
    juce::File presetFile;          // the preset of this run
    std::vector<ParameterSetting> settings;
    std::vector<IncomingEvent> incoming;
    std::vector<TimedSetting> timedSettings;

    TransportSettings transport;
    int blockSize = 256;
    std::vector<int> blockSizes;    // cycled when given
    bool randomBlockSizes = false;
    juce::int64 randomSeed = 0;

    /** Parses argv; on error returns false and explains in error. */
    bool parse (const juce::StringArray& args, juce::String& error);

    BlockSizeSequence makeBlockSizes() const;

    static juce::String helpText();
};
