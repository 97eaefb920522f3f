/*
 * Runs one host session from parsed options. It loads the plug-in, reads an optional identifier
 * list, prepares the plug-in, and applies any state, chunk, preset and parameter settings, in that
 * order. It then schedules timed changes by block, plays every block while collecting the
 * plug-in's MIDI output, and writes the requested results. The members `plugin`,
 * `knownIdentifiers`, `timedSettings` and `report` carry data between these steps. As a result,
 * `play` depends on `run` having filled `timedSettings`, and `saveResults` reads what `play` added
 * to `report`.
 */
#include "HostSession.h"

#include "plugin/RemoteSysEx.h"
#include "tools/factory_presets/FactoryPresetRecipes.h"

#include <algorithm>
#include <cstring>
#include <iostream>

namespace
{
    // Any failure to load, resolve or write ends with status 2. A warning that only skips an event
    // or change does not change the status.
    enum ExitStatus { ok = 0, loadFailure = 2 };

    // Used both for fatal errors and for warnings that let the run continue. Callers prefix
    // warnings with "warning:" themselves.
    void fail (const juce::String& message)
    {
        std::cerr << "qvhost: " << message << std::endl;
    }

    // `%.8g` keeps up to 8 significant digits without trailing zeros, so 0.5f prints "0.5" and
    // 1/3.0f prints "0.33333334".
    juce::String formatValue (float v)
    {
        return juce::String::formatted ("%.8g", (double) v);
    }
}

HostSession::HostSession (const HostOptions& o) : options (o) {}

// Gives the position the plug-in sees before the first block. With no blocks it builds a stopped
// block at the configured start beat, with `hostSample` derived from that beat.
juce::AudioPlayHead::PositionInfo HostSession::firstPosition (const HostTransport& transport)
{
    if (! transport.getBlocks().empty())
        return transport.positionOf (transport.getBlocks().front());

    HostTransport::Block stopped;
    stopped.beat = transport.getSettings().startBeat;
    stopped.hostSample = transport.samplesForBeats (stopped.beat);
    return transport.positionOf (stopped);
}

int HostSession::run()
{
    // An explicit `--format` wins; otherwise the format is guessed from the location, and an empty
    // guess stops the run.
    const auto format = options.format.isNotEmpty() ? options.format : guessPluginFormat (options.pluginLocation);

    if (format.isEmpty())
    {
        fail ("cannot tell the format of " + options.pluginLocation + "; use --format");
        return loadFailure;
    }

    juce::String error;
    plugin = loadHostedPlugin (format, options.pluginLocation, error);

    if (plugin == nullptr)
    {
        fail (error);
        return loadFailure;
    }

    // One identifier per line. Blank lines are dropped after trimming, so a name's table index
    // counts only non-empty lines, for `findParameter` and for `--learn`/`--forget`.
    if (options.paramIdsFile != juce::File())
    {
        if (! options.paramIdsFile.existsAsFile())
        {
            fail ("cannot read " + options.paramIdsFile.getFullPathName());
            return loadFailure;
        }

        options.paramIdsFile.readLines (knownIdentifiers);
        knownIdentifiers.trim();
        knownIdentifiers.removeEmptyStrings();
    }

    // The transport fixes every block's position and size up front; `play` only walks its list.
    const HostTransport transport (options.transport, options.makeBlockSizes());
    // The offline flag is set before `prepare`, so the plug-in knows it at preparation time.
    plugin->setNonRealtime (options.offline);
    // The plug-in is prepared for the largest size in the block-size sequence, so no block passes
    // it more samples than that.
    plugin->prepare (options.transport.sampleRate, options.makeBlockSizes().getMaxSize());

    if (options.printInfo)
        printIdentity();

    // Full state first, then a chunk spliced into the current host state, then a preset. `||`
    // stops at the first failure, and each step returns true when its file was not given.
    if (! applyState (options.loadStateFile) || ! applyState (options.loadChunkFile, true)
        || ! applyPreset (options.presetFile))
        return loadFailure;

    if (! applyParameterSettings())
        return loadFailure;

    if (options.lateStateFile != juce::File())
    {
        // The settings must have reached the plug-in before the state does.
        if (! options.settings.empty())
            plugin->settle (firstPosition (transport));

        if (! applyState (options.lateStateFile))
            return loadFailure;
    }

    // Only when values are read back before the first block delivers them:
    // the plug-in counts even an empty block that comes with a stopped transport.
    const bool changed = options.loadStateFile != juce::File() || options.loadChunkFile != juce::File()
                      || options.presetFile != juce::File()
                      || options.lateStateFile != juce::File()
                      || ! options.settings.empty();

    // Settling is needed only when something changed and the values are printed now, or when no
    // block will ever play and deliver them.
    if (changed && (options.printParams || transport.getBlocks().empty()))
        plugin->settle (firstPosition (transport));

    if (options.printParams)
        printParameters();

    // Changes during the run, by the block before which they are made.
    timedSettings.assign (transport.getBlocks().size(), {});

    // Each change is resolved before any block plays, so a bad key aborts the whole run rather
    // than failing halfway.
    for (const auto& t : options.timedSettings)
    {
        ResolvedSetting r;

        if (! resolveSetting (t.setting, r))
            return loadFailure;

        // A beat is converted to a run sample. A change goes before the first block starting at or
        // after that sample: with blocks at 0, 256 and 512, sample 300 lands before the block at
        // 512 and sample 256 before the one at 256. A negative sample matches no block.
        const auto sample = t.atSample ? (juce::int64) t.position : transport.runSampleOfBeat (t.position);
        const auto& blocks = transport.getBlocks();
        const auto it = std::find_if (blocks.begin(), blocks.end(), [&] (const auto& b) { return sample >= 0 && b.runSample >= sample; });

        // A change after the last block's start, or before the run, is skipped with a warning and
        // the run goes on.
        if (it == blocks.end())
        {
            fail ("warning: parameter change at " + juce::String (t.position) + (t.atSample ? " (sample)" : " (beat)")
                  + " lies outside the run; not made");
            continue;
        }

        timedSettings[(size_t) it->index].push_back (r);
    }

    play (transport);

    // A write failure also yields status 2, after the whole run has played.
    return saveResults (transport) ? ok : loadFailure;
}

// An unset file means nothing was asked, so this returns true. With `isPluginChunk` the file holds
// the plug-in's own chunk, which is wrapped into the current host state of the format.
bool HostSession::applyState (const juce::File& file, bool isPluginChunk)
{
    if (file == juce::File())
        return true;

    juce::MemoryBlock data;

    if (! file.loadFileAsData (data))
    {
        fail ("cannot read " + file.getFullPathName());
        return false;
    }

    // For a chunk, the current state serves as the envelope, so the host's other data in it is
    // kept.
    plugin->setState (isPluginChunk ? withPluginChunk (plugin->getState(), data) : data);
    return true;
}

// Loads an XML preset as the plug-in's chunk. It then prints whether the plug-in's state matches
// the file and whether that state survives a restore unchanged. Once the XML parses, this returns
// true even when either check differs.
bool HostSession::applyPreset (const juce::File& file)
{
    if (file == juce::File())
        return true;

    auto preset = juce::parseXML (file);

    if (preset == nullptr)
    {
        fail ("cannot read " + file.getFullPathName() + " as XML");
        return false;
    }

    juce::MemoryBlock chunk;
    // The preset is stored as JUCE binary XML, the form that `pluginChunk` and `describeState`
    // read back.
    juce::AudioProcessor::copyXmlToBinary (*preset, chunk);
    plugin->setState (withPluginChunk (plugin->getState(), chunk));

    // What the plug-in holds now, against the file: the same element, apart
    // from the file's description and the host state's own random seed.
    const auto stored = plugin->getState();
    const auto storedChunk = pluginChunk (stored);
    auto restored = juce::AudioProcessor::getXmlFromBinary (storedChunk.getData(), (int) storedChunk.getSize());
    // The description attribute is removed from the file's copy before the two texts are compared
    // as strings.
    preset->removeAttribute (FactoryPresetRecipe::descriptionAttribute);

    if (restored != nullptr)
        restored->removeAttribute ("randomSeed");

    const bool matches = restored != nullptr && restored->toString() == preset->toString();

    // What the host stores survives a restore unchanged.
    plugin->setState (stored);
    // The comparison is byte for byte, so any reordering or added data in the state reads as
    // "differs".
    const auto again = plugin->getState();

    std::cout << "preset " << file.getFullPathName() << " state=" << (matches ? "matches-file" : "differs")
              << " roundtrip=" << (again == stored ? "identical" : "differs") << std::endl;
    return true;
}

// Puts a plug-in chunk into a host state. For a VST3 host XML with an `IComponent` child, the
// base64 text is replaced. For non-XML text, the quoted string after ":StateString>" is replaced.
// In every other case, the chunk alone is returned.
juce::MemoryBlock HostSession::withPluginChunk (const juce::MemoryBlock& state, const juce::MemoryBlock& chunk)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());

    if (xml != nullptr && xml->hasTagName ("VST3PluginState"))
    {
        if (auto* component = xml->getChildByName ("IComponent"))
        {
            component->deleteAllTextElements();
            component->addTextElement (chunk.toBase64Encoding());
            juce::MemoryBlock result;
            juce::AudioProcessor::copyXmlToBinary (*xml, result);
            return result;
        }
    }
    else if (xml == nullptr)
    {
        // LV2 Turtle: the chunk goes into the state property's string.
        const auto text = state.toString();
        const auto key = text.indexOf (":StateString>");
        // For text like `:StateString> "abc" .`, `open` is the first quote after the key and
        // `close` is the next quote.
        const auto open = key >= 0 ? text.indexOfChar (key, '"') : -1;
        const auto close = open >= 0 ? text.indexOfChar (open + 1, '"') : -1;

        if (close > open)
        {
            // `open + 1` keeps the opening quote and `substring (close)` keeps the closing one, so
            // only "abc" is swapped for the new base64 text.
            const auto replaced = text.substring (0, open + 1) + chunk.toBase64Encoding() + text.substring (close);
            return juce::MemoryBlock (replaced.toRawUTF8(), replaced.getNumBytesAsUTF8());
        }
    }

    return chunk;
}

// Keys of digits only are treated purely as indices. An out-of-range index fails without trying
// identifiers or names, so a parameter named "7" is reachable only through index 7.
bool HostSession::findParameter (const juce::String& key, int& index, juce::String& error)
{
    const auto numParams = plugin->getNumParameters();

    if (key.containsOnly ("0123456789"))
    {
        index = key.getIntValue();

        if (juce::isPositiveAndBelow (index, numParams))
            return true;

        error = "no parameter with index " + key;
        return false;
    }

    // The plug-in's own identifiers first, then the list given with
    // --param-ids (table order), then the names the plug-in reports.
    for (int i = 0; i < numParams; ++i)
    {
        if (plugin->getParameter (i).identifier == key)
        {
            index = i;
            return true;
        }
    }

    // `indexOf` gives -1 for an unknown key. The range test rejects it, and also any list entry
    // past the plug-in's parameter count.
    index = knownIdentifiers.indexOf (key);

    if (juce::isPositiveAndBelow (index, numParams))
        return true;

    // With duplicate names, the lowest index wins.
    for (int i = 0; i < numParams; ++i)
    {
        if (plugin->getParameter (i).name == key)
        {
            index = i;
            return true;
        }
    }

    error = "no parameter " + key + (knownIdentifiers.isEmpty() ? " (identifiers need --param-ids for this format)" : "");
    return false;
}

// The value is first read as a normalised number and clamped, so "1.5" becomes 1. For "bypass" no
// lookup is made and `real` is not consulted.
bool HostSession::resolveSetting (const HostOptions::ParameterSetting& s, ResolvedSetting& r)
{
    r.bypass = s.key == "bypass";
    r.value = juce::jlimit (0.0f, 1.0f, s.value.getFloatValue());

    if (r.bypass)
        return true;

    juce::String error;

    if (! findParameter (s.key, r.index, error))
    {
        fail (error);
        return false;
    }

    if (s.real)
    {
        // The plug-in converts the text in the parameter's own units, and a negative result means
        // it refused the text.
        const auto value = plugin->normalisedValueForText (r.index, s.value);

        if (value < 0.0f)
        {
            fail ("the plug-in does not accept " + s.value + " for " + s.key);
            return false;
        }

        r.value = juce::jlimit (0.0f, 1.0f, value);
    }

    return true;
}

void HostSession::apply (const ResolvedSetting& r)
{
    // Bypass is a switch: values from 0.5 up turn it on, and lower values turn it off.
    if (r.bypass)
        plugin->setBypassed (r.value >= 0.5f);
    else
        plugin->setParameter (r.index, r.value);
}

// Stops at the first unresolvable setting. Settings applied before it stay in the plug-in, but
// `run` then returns a failure.
bool HostSession::applyParameterSettings()
{
    for (const auto& s : options.settings)
    {
        ResolvedSetting r;

        if (! resolveSetting (s, r))
            return false;

        apply (r);
    }

    return true;
}

void HostSession::printIdentity()
{
    const auto id = plugin->getIdentity();
    auto line = [] (const char* key, const juce::String& value) { std::cout << key << ": " << value << '\n'; };

    line ("format", id.format);
    line ("name", id.name);
    line ("vendor", id.vendor);
    line ("version", id.version);
    line ("product", id.product);
    // A negative number means the format gives no value, and "-" is printed instead.
    line ("vendor-version", id.vendorVersion >= 0 ? juce::String (id.vendorVersion) : "-");
    line ("unique-id", id.uniqueId);
    line ("category", (id.category >= 0 ? juce::String (id.category) + " " : juce::String()) + id.categoryName);
    line ("inputs", juce::String (id.numInputs));
    line ("outputs", juce::String (id.numOutputs));

    // "output-pin 0: label=Output L; flags=7 active stereo speaker; arrangement=1 stereo"
    for (size_t i = 0; i < id.outputPins.size(); ++i)
    {
        const auto& pin = id.outputPins[i];
        juce::String flags ("-");

        // Bits 1, 2 and 4 are named after the number. Negative flags print only "-", and the
        // arrangement then shows only its name.
        if (pin.flags >= 0)
        {
            flags = juce::String (pin.flags);

            if ((pin.flags & 1) != 0) flags << " active";
            if ((pin.flags & 2) != 0) flags << " stereo";
            if ((pin.flags & 4) != 0) flags << " speaker";
        }

        // The arrangement code is VST 2's; the other formats only name the layout.
        const auto arrangement = pin.flags >= 0 ? juce::String (pin.arrangement) + " " + pin.arrangementName
                                                : pin.arrangementName;
        std::cout << "output-pin " << i << ": label=" << pin.label << "; flags=" << flags
                  << "; arrangement=" << arrangement << '\n';
    }

    line ("accepts-midi", id.acceptsMidi ? "yes" : "no");
    line ("produces-midi", id.producesMidi ? "yes" : "no");
    line ("parameters", juce::String (id.numParameters));
    line ("plugin-parameters", juce::String (id.numPluginParameters));
    std::cout.flush();
}

void HostSession::printParameters()
{
    // One tab-separated line per parameter: index, identifier, name, default, current value, text,
    // and whether the format added it.
    for (int i = 0; i < plugin->getNumParameters(); ++i)
    {
        const auto p = plugin->getParameter (i);
        std::cout << "param\t" << p.index << '\t' << p.identifier << '\t' << p.name << '\t'
                  << formatValue (p.defaultValue) << '\t' << formatValue (p.value) << '\t' << p.text << '\t'
                  << (p.addedByFormat ? "format" : "plugin") << '\n';
    }

    std::cout.flush();
}

// First sorts the incoming events into per-block lists with offsets inside each block. Then it
// plays each block in order, collecting the plug-in's output events into `report`.
void HostSession::play (const HostTransport& transport)
{
    const auto& blocks = transport.getBlocks();

    // Incoming events by block, at the sample where the host delivers them.
    std::vector<std::vector<std::pair<int, juce::MidiMessage>>> incoming (blocks.size());

    for (const auto& e : options.incoming)
    {
        const auto sample = e.atSample ? (juce::int64) e.position : transport.runSampleOfBeat (e.position);
        // Negative samples are never looked up; they count as outside the run.
        const auto block = sample >= 0 ? transport.blockAt (sample) : -1;

        if (block < 0)
        {
            fail ("warning: incoming event at " + juce::String (e.position) + (e.atSample ? " (sample)" : " (beat)")
                  + " lies outside the run; not sent");
            continue;
        }

        auto message = e.message;

        if (e.parameterKey.isNotEmpty())
        {
            // --learn and --forget name a parameter by its place in the plug-in's table.
            const int index = e.parameterKey.containsOnly ("0123456789") ? e.parameterKey.getIntValue()
                                                                         : knownIdentifiers.indexOf (e.parameterKey);

            // The index must lie in 0 to 16383, that is below 128 × 128; anything else, including
            // an unknown identifier, is skipped with a warning.
            if (index < 0 || index >= 128 * 128)
            {
                fail ("warning: unknown parameter " + e.parameterKey + " (give a table index or use --param-ids); not sent");
                continue;
            }

            // The message is rebuilt from the command carried by the given message, plus the
            // resolved index.
            message = RemoteSysEx::make (RemoteSysEx::commandOf (message.getRawData(), message.getRawDataSize()), index);
        }

        // The offset is relative to the block start: sample 300 in the block starting at 256 goes
        // in at offset 44.
        incoming[(size_t) block].emplace_back ((int) (sample - blocks[(size_t) block].runSample), message);
    }

    juce::MidiBuffer midi;
    size_t numEvents = 0;
    const auto runStartMs = juce::Time::getMillisecondCounterHiRes();

    for (const auto& b : blocks)
    {
        if (options.realtime)
        {
            // The plug-in's timers run on its own message thread; give them
            // the time that passes between two blocks in a real-time run.
            const auto dueMs = runStartMs + 1000.0 * (double) b.runSample / transport.getSettings().sampleRate;

            // Sleeps at least 1 ms per pass, re-reading the clock until the block's due time. A
            // block that is already late plays at once, with no catching up.
            for (auto now = juce::Time::getMillisecondCounterHiRes(); now < dueMs; now = juce::Time::getMillisecondCounterHiRes())
                juce::Thread::sleep (juce::jmax (1, (int) (dueMs - now)));
        }

        // Timed changes reach the plug-in before the block that should first hear them is
        // processed.
        for (const auto& r : timedSettings[(size_t) b.index])
            apply (r);

        // The buffer is shared for input and output, so it must be cleared each block. Otherwise
        // the previous block's output would be fed back as input.
        midi.clear();

        for (const auto& [offset, message] : incoming[(size_t) b.index])
            midi.addEvent (message, offset);

        if (options.printBlocks)
            std::cout << "block index=" << b.index << " sample=" << b.runSample << " size=" << b.numSamples
                      << " playing=" << (b.playing ? 1 : 0) << " beat=" << juce::String (b.beat, 6) << '\n';

        plugin->processBlock (transport.positionOf (b), b.numSamples, midi);

        // After `processBlock` the buffer holds the plug-in's output. Each event is turned into
        // run time by `eventAt` and kept in `report` for the MIDI file.
        for (const auto meta : midi)
        {
            const auto e = transport.eventAt (b, meta);
            report.add (e);
            ++numEvents;

            if (options.printEvents)
                std::cout << MidiReport::formatEvent (e) << '\n';
        }
    }

    if (options.printReports)
    {
        // Reports come from the plug-in's own threads; they are printed in
        // the order they came, once the run is over.
        for (const auto& r : plugin->takeParameterReports())
        {
            if (r.kind == HostedPlugin::ParameterReport::valueChange)
                std::cout << "report index=" << r.index << " value=" << formatValue (r.value) << '\n';
            else
                std::cout << "gesture index=" << r.index << (r.kind == HostedPlugin::ParameterReport::gestureBegin ? " begin" : " end") << '\n';
        }
    }

    // The summary is printed only when at least one block played.
    if (! blocks.empty())
        std::cout << "summary blocks=" << blocks.size() << " samples=" << transport.getTotalSamples()
                  << " events=" << numEvents << '\n';

    std::cout.flush();
}

// Every requested output is attempted even after an earlier one fails. The state is read once and
// shared by the state file, the chunk file and the printout.
bool HostSession::saveResults (const HostTransport& transport)
{
    bool allWritten = true;

    if (options.midiOutFile != juce::File()
        && ! report.writeMidiFile (options.midiOutFile, transport.getSettings().sampleRate, transport.getSettings().bpm))
    {
        fail ("cannot write " + options.midiOutFile.getFullPathName());
        allWritten = false;
    }

    if (options.saveStateFile != juce::File() || options.saveChunkFile != juce::File() || options.printState)
    {
        const auto state = plugin->getState();

        if (options.saveStateFile != juce::File() && ! options.saveStateFile.replaceWithData (state.getData(), state.getSize()))
        {
            fail ("cannot write " + options.saveStateFile.getFullPathName());
            allWritten = false;
        }

        if (options.saveChunkFile != juce::File())
        {
            const auto chunk = pluginChunk (state);

            if (! options.saveChunkFile.replaceWithData (chunk.getData(), chunk.getSize()))
            {
                fail ("cannot write " + options.saveChunkFile.getFullPathName());
                allWritten = false;
            }
        }

        if (options.printState)
            std::cout << describeState (state) << std::endl;
    }

    return allWritten;
}

// Does the reverse of `withPluginChunk`: it takes the plug-in's chunk out of a VST3 host XML or a
// Turtle state string. Any other state is used whole. The result is then trimmed to the JUCE
// binary XML it begins with.
juce::MemoryBlock HostSession::pluginChunk (const juce::MemoryBlock& state)
{
    auto chunk = state;
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());

    if (xml != nullptr && xml->hasTagName ("VST3PluginState"))
    {
        // JUCE's VST3 host state holds the component's state, base64.
        if (const auto* component = xml->getChildByName ("IComponent"))
        {
            juce::MemoryBlock inner;

            if (inner.fromBase64Encoding (component->getAllSubText()))
                chunk = inner;
        }
    }
    else if (xml == nullptr)
    {
        // JUCE's LV2 host writes Turtle; the plug-in's chunk is the base64
        // string of its state property (no quote occurs in that encoding).
        const auto text = state.toString();
        const auto key = text.indexOf (":StateString>");
        const auto open = key >= 0 ? text.indexOfChar (key, '"') : -1;
        const auto close = open >= 0 ? text.indexOfChar (open + 1, '"') : -1;
        juce::MemoryBlock inner;

        // If the quotes are missing or the text is not valid base64, the whole state is kept as
        // the chunk.
        if (close > open && inner.fromBase64Encoding (text.substring (open + 1, close)))
            chunk = inner;
    }

    // JUCE's binary XML: "VC2!", the text's length, the text and a zero byte.
    // A format's wrapper may append data of its own (VST3: JUCE's private data).
    if (chunk.getSize() > 8 && std::memcmp (chunk.getData(), "VC2!", 4) == 0)
    {
        // The text length is read little-endian at byte 4. Header 4 + length field 4 + text +
        // terminating zero 1 gives `length + 9`, so a 100-byte text keeps 109 bytes.
        const auto length = (size_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (chunk.getData()) + 4);

        // The chunk is only ever shortened, never grown, when the stated length runs past its end.
        if (length + 9 < chunk.getSize())
            chunk.setSize (length + 9);
    }

    return chunk;
}

juce::String HostSession::describeState (const juce::MemoryBlock& state)
{
    // If the chunk is binary XML, its XML text is returned; otherwise the whole state is returned
    // as raw text.
    const auto chunk = pluginChunk (state);

    if (auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize()))
        return xml->toString();

    return state.toString();
}
