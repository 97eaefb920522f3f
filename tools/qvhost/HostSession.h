#pragma once

#include "HostOptions.h"
#include "HostedPlugin.h"
#include "MidiReport.h"

/** One run of the host: load, set up, play, report. Output goes to
    stdout, problems to stderr; run() returns the process exit status. */
class HostSession
{
public:
    explicit HostSession (const HostOptions&);

    int run();

private:
    /** Restores a state blob, or with isPluginChunk the plug-in's own chunk. */
    bool applyState (const juce::File&, bool isPluginChunk = false);
    /** Restores a preset file as the plug-in's chunk and prints how its
        state compares with the file and survives a save and restore. */
    bool applyPreset (const juce::File&);
    /** A --set or --set-at setting with its parameter found and its value normalised. */
    struct ResolvedSetting
    {
        bool bypass = false;        // the format's bypass switch rather than a parameter
        int index = -1;
        float value = 0.0f;
    };

    bool resolveSetting (const HostOptions::ParameterSetting&, ResolvedSetting&);
    void apply (const ResolvedSetting&);
    bool applyParameterSettings();
    bool findParameter (const juce::String& key, int& index, juce::String& error);
    void printIdentity();
    void printParameters();
    void play (const HostTransport&);
    bool saveResults (const HostTransport&);

    static juce::AudioPlayHead::PositionInfo firstPosition (const HostTransport&);
    static juce::String describeState (const juce::MemoryBlock&);

    /** The plug-in's own state chunk inside what the format's host stores. */
    static juce::MemoryBlock pluginChunk (const juce::MemoryBlock&);
    /** The host state blob with the plug-in's own chunk replaced. */
    static juce::MemoryBlock withPluginChunk (const juce::MemoryBlock& state, const juce::MemoryBlock& chunk);

    const HostOptions& options;
    std::unique_ptr<HostedPlugin> plugin;
    juce::StringArray knownIdentifiers;     // from --param-ids
    MidiReport report;
    std::vector<std::vector<ResolvedSetting>> timedSettings;   // by block
};
