/*
 * Starts the headless host executable as a child process, captures its standard output and sorts
 * each printed line into MIDI events, parameter rows, block records or identity key-value pairs
 * inside a HostResult. runHost puts the committed parameter-identifier list in front of the
 * caller's arguments and the plug-in path of the chosen format at the end, while runHostRaw passes
 * its arguments unchanged. HostResult's lookups then filter or search those parsed vectors.
 * paramFor falls back to table order from tableIdentifiers when a format reports no identifiers,
 * and expectedDefault gives the table's normalised defaults for comparison.
 */
#include "QvHostRunner.h"

namespace qvtest
{
// The switch has no default, so a value outside the three enumerators falls through to "?".
const char* formatName (PluginFormat f)
{
    switch (f)
    {
        case PluginFormat::vst2: return "VST2";
        case PluginFormat::vst3: return "VST3";
        case PluginFormat::lv2:  return "LV2";
    }

    return "?";
}

// Paths come from build-time macros; a value outside the three enumerators gives an empty string.
juce::String pluginPath (PluginFormat f)
{
    switch (f)
    {
        case PluginFormat::vst2: return QVKRT_VST2_FILE;
        // The VST3 library sits two folders inside its bundle.
        case PluginFormat::vst3: return juce::File (QVKRT_VST3_LIBRARY_DIR).getParentDirectory().getParentDirectory().getFullPathName();
        case PluginFormat::lv2:  return QVKRT_LV2_BUNDLE_DIR;
    }

    return {};
}

juce::File sourceDataDir()
{
    return juce::File (QVKRT_TEST_DATA_DIR);
}

// Any folder already there is deleted first, so a second call with the same name wipes files
// written through the first; without HOME the base is "/nonexistent", and the result of
// createDirectory is not checked.
juce::File scratchDir (const juce::String& name)
{
    auto dir = juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", "/nonexistent"))
                   .getChildFile ("scratch").getChildFile (name);
    dir.deleteRecursively();
    dir.createDirectory();
    return dir;
}

namespace
{
    /** "key=value" tokens into a map; tokens without "=" are skipped. */
    std::map<juce::String, juce::String> keyValues (const juce::StringArray& tokens, int from)
    {
        // A later duplicate key overwrites an earlier one, and only the first '=' splits, so
        // "a=b=c" maps "a" to "b=c".
        std::map<juce::String, juce::String> kv;

        // Starting at from lets callers skip the leading tag word ("midi", "block").
        for (int i = from; i < tokens.size(); ++i)
            if (tokens[i].containsChar ('='))
                kv[tokens[i].upToFirstOccurrenceOf ("=", false, false)] = tokens[i].fromFirstOccurrenceOf ("=", false, false);

        return kv;
    }

    int intOr (const std::map<juce::String, juce::String>& kv, const char* key, int fallback)
    {
        const auto it = kv.find (key);
        // A missing key gives the fallback, but a present non-numeric value gives getIntValue's 0.
        return it != kv.end() ? it->second.getIntValue() : fallback;
    }

    // The four required keys are read with at(), which throws std::out_of_range if one is absent;
    // the optional ones fall back to -1 (channel to 0).
    HostEvent parseEvent (const juce::String& line)
    {
        const auto tokens = juce::StringArray::fromTokens (line, " ", {});
        const auto kv = keyValues (tokens, 1);
        HostEvent e;
        e.sample = kv.at ("sample").getLargeIntValue();
        e.beat = kv.at ("beat").getDoubleValue();
        e.block = kv.at ("block").getIntValue();
        e.offset = kv.at ("offset").getIntValue();
        // The kind is taken by position as the sixth space-separated token, and the message is
        // joined from that same token onward.
        e.kind = tokens[5];
        e.channel = intOr (kv, "ch", 0);
        e.note = intOr (kv, "note", -1);
        e.velocity = intOr (kv, "vel", -1);
        e.number = intOr (kv, "num", -1);
        e.value = intOr (kv, "val", -1);
        e.message = tokens.joinIntoString (" ", 5);
        return e;
    }

    // Tab-separated, with field 0 the "param" tag; a missing field reads as an empty string, and
    // only the exact text "plugin" in field 7 marks a plug-in parameter.
    HostParam parseParam (const juce::String& line)
    {
        const auto fields = juce::StringArray::fromTokens (line, "\t", {});
        HostParam p;
        p.index = fields[1].getIntValue();
        p.identifier = fields[2];
        p.name = fields[3];
        p.defaultValue = fields[4].getDoubleValue();
        p.value = fields[5].getDoubleValue();
        p.text = fields[6];
        p.fromPlugin = fields[7] == "plugin";
        return p;
    }

    // All five keys are required (at() throws otherwise); playing is true only for the exact text
    // "1".
    HostBlock parseBlock (const juce::String& line)
    {
        const auto kv = keyValues (juce::StringArray::fromTokens (line, " ", {}), 1);
        HostBlock b;
        b.index = kv.at ("index").getIntValue();
        b.sample = kv.at ("sample").getLargeIntValue();
        b.size = kv.at ("size").getIntValue();
        b.playing = kv.at ("playing") == "1";
        b.beat = kv.at ("beat").getDoubleValue();
        return b;
    }
}

HostResult runHostRaw (const juce::StringArray& args)
{
    juce::StringArray command;
    command.add (QVHOST_EXECUTABLE);
    command.addArray (args);

    HostResult r;
    juce::ChildProcess process;

    // If the process cannot start, or times out below, exitCode stays -1, which the tests'
    // ASSERT_EQ on 0 reports.
    if (! process.start (command, juce::ChildProcess::wantStdOut))
        return r;

    r.output = process.readAllProcessOutput();

    // The limit is 120000 ms, two minutes; on timeout the child is killed and the output read so
    // far is kept.
    if (! process.waitForProcessToFinish (120000))
    {
        process.kill();
        return r;
    }

    r.exitCode = (int) process.getExitCode();

    // The prefixes are tested in order, so a "midi " or "block " line containing ':' never reaches
    // the identity branch; identity keys are the text before the first colon, values the trimmed
    // rest, and a repeated key keeps the last value.
    for (const auto& line : juce::StringArray::fromLines (r.output))
    {
        if (line.startsWith ("midi "))
            r.events.push_back (parseEvent (line));
        else if (line.startsWith ("param\t"))
            r.params.push_back (parseParam (line));
        else if (line.startsWith ("block "))
            r.blocks.push_back (parseBlock (line));
        else if (line.containsChar (':') && ! line.startsWith ("summary"))
            r.identity[line.upToFirstOccurrenceOf (":", false, false)] = line.fromFirstOccurrenceOf (":", false, false).trim();
    }

    return r;
}

HostResult runHost (PluginFormat format, const juce::StringArray& args)
{
    // The plug-in path goes last, after every caller argument.
    juce::StringArray all { "--param-ids", sourceDataDir().getChildFile ("param_ids.txt").getFullPathName() };
    all.addArray (args);
    all.add (pluginPath (format));
    return runHostRaw (all);
}

std::vector<HostEvent> HostResult::eventsOfKind (const juce::String& kind) const
{
    std::vector<HostEvent> result;

    for (const auto& e : events)
        if (e.kind == kind)
            result.push_back (e);

    return result;
}

std::vector<HostParam> HostResult::pluginParams() const
{
    std::vector<HostParam> result;

    for (const auto& p : params)
        if (p.fromPlugin)
            result.push_back (p);

    return result;
}

// Returns the first match, as a pointer into params that lives only as long as this HostResult.
const HostParam* HostResult::paramNamed (const juce::String& name) const
{
    for (const auto& p : params)
        if (p.name == name)
            return &p;

    return nullptr;
}

const HostParam* HostResult::paramFor (const juce::String& identifier) const
{
    for (const auto& p : params)
        if (p.identifier == identifier)
            return &p;

    // Fallback by position: the third table identifier maps to params[2], accepted only if that
    // entry exists and came from the plug-in, not the wrapper.
    const auto index = tableIdentifiers().indexOf (identifier);

    if (index < 0 || index >= (int) params.size() || ! params[(size_t) index].fromPlugin)
        return nullptr;

    return &params[(size_t) index];
}

// Trimming and dropping blank lines keeps indices equal to the positions of non-empty entries; the
// file is reread on every call.
juce::StringArray tableIdentifiers()
{
    juce::StringArray ids;
    sourceDataDir().getChildFile ("param_ids.txt").readLines (ids);
    ids.trim();
    ids.removeEmptyStrings();
    return ids;
}

// The first matching test wins, so "blockchainer_stepsize" returns 2/14 before the general
// "blockchainer_step" branch can read it.
double expectedDefault (const juce::String& id)
{
    // Real defaults over the ranges' ends, as the parameter table has them.
    if (id.endsWith ("_seq_size"))              return 3.0 / 7.0;
    if (id.contains ("_onoff_step"))            return 1.0;
    if (id.contains ("_oct_step"))              return 2.0 / 4.0;
    if (id.contains ("_velo_step"))             return 0.8;
    if (id.contains ("_gate_step"))             return 0.5;
    if (id.contains ("_prob_step"))             return 1.0;
    if (id.startsWith ("krt_rndrange_"))        return 1.0;
    if (id == "krt_goct")                       return 2.0 / 4.0;
    if (id == "krt_swing")                      return 0.5;
    if (id == "krt_transp")                     return 12.0 / 24.0;
    if (id == "blockchainer_stepsize")          return 2.0 / 14.0;
    if (id == "transponoff")                    return 1.0;

    if (id.startsWith ("blockchainer_step"))
    {
        // The number after the last "step": blockchainer_step5 gives k = 5 and (4 % 3) / 7 = 1/7;
        // step4 gives 0.
        const auto k = id.fromLastOccurrenceOf ("step", false, false).getIntValue();
        return ((k - 1) % 3) / 7.0;
    }

    // Any identifier not listed above defaults to 0.
    return 0.0;
}
}
