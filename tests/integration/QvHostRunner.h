#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <ostream>
#include <vector>

/** Runs the built headless host on the built plug-ins and reads back what it
    printed. The plug-ins and the host are the real build products. */
namespace qvtest
{
    enum class PluginFormat { vst2, vst3, lv2 };

    const char* formatName (PluginFormat);
    inline void PrintTo (PluginFormat f, std::ostream* os)    { *os << formatName (f); }
    juce::String pluginPath (PluginFormat);
    juce::File sourceDataDir();

    /** A fresh folder for one test's files, under the test run's own home. */
    juce::File scratchDir (const juce::String& name);

    /** Whether a program of that name is on the PATH (the real-window tests
        need xvfb-run and xdotool). */
    inline bool isOnPath (const juce::String& program)
    {
        for (auto dir : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
            if (dir.isNotEmpty() && juce::File (dir).getChildFile (program).existsAsFile())
                return true;

        return false;
    }

    struct HostEvent
    {
        juce::int64 sample = 0;
        double beat = 0.0;
        int block = 0;
        int offset = 0;
        juce::String kind;          // note-on, note-off, cc, pitch-bend, ...
        int channel = 0;
        int note = -1;              // note messages
        int velocity = -1;
        int number = -1;            // controller number
        int value = -1;             // controller or pitch-bend value
        juce::String message;       // the message part of the line, verbatim
    };

    struct HostParam
    {
        int index = 0;
        juce::String identifier, name, text;
        double defaultValue = 0.0, value = 0.0;
        bool fromPlugin = true;     // false: added by the format's wrapper
    };

    struct HostBlock
    {
        int index = 0;
        juce::int64 sample = 0;
        int size = 0;
        bool playing = false;
        double beat = 0.0;
    };

    struct HostResult
    {
        int exitCode = -1;
        juce::String output;
        std::map<juce::String, juce::String> identity;
        std::vector<HostParam> params;
        std::vector<HostEvent> events;
        std::vector<HostBlock> blocks;

        std::vector<HostEvent> eventsOfKind (const juce::String& kind) const;
        std::vector<HostParam> pluginParams() const;
        const HostParam* paramNamed (const juce::String& name) const;

        /** A parameter by table identifier: LV2 reports identifiers, the
            other formats list the table in order. */
        const HostParam* paramFor (const juce::String& identifier) const;
    };

    /** Runs qvhost with the given arguments, then the plug-in of that format.
        Parameters can be named by table identifier in every format. */
    HostResult runHost (PluginFormat, const juce::StringArray& args);

    /** Runs qvhost with exactly these arguments. */
    HostResult runHostRaw (const juce::StringArray& args);

    /** The parameter identifiers in table order, from the committed list. */
    juce::StringArray tableIdentifiers();

    /** The default normalised value the parameter table gives an identifier. */
    double expectedDefault (const juce::String& identifier);
}
