/*
 * Turns qvhost's command line into HostOptions. parse walks the arguments once, consuming each
 * option's value and checking it with the parsers above. It fills the transport, setting,
 * incoming-event and output fields, then sets the defaults that depend on the whole line. Values
 * are checked here, but parameters are not resolved: --set keys and --learn parameters stay text
 * until a plug-in is loaded. makeBlockSizes picks the block-size sequence the options describe.
 */
#include "HostOptions.h"

#include "plugin/RemoteSysEx.h"

namespace
{
    bool parseNumber (const juce::String& text, double& out)
    {
        const auto t = text.trim();

        // Only digits, signs, dots and exponent letters pass, because getDoubleValue would read
        // text like "fast" as 0 instead of failing; "1.5e3" gives 1500.
        if (t.isEmpty() || ! t.containsOnly ("0123456789+-.eE"))
            return false;

        out = t.getDoubleValue();
        return true;
    }

    bool parseInt (const juce::String& text, int& out, int minimum, int maximum)
    {
        const auto t = text.trim();
        // The sign is set aside only for the digit check. At most 12 digits fit easily in a 64-bit
        // value, so the range check sees the real number before it is narrowed to int. With range
        // 1..16, "17" and "+0" fail, and "0x10" fails the digit check.
        const auto digits = (t.startsWithChar ('-') || t.startsWithChar ('+')) ? t.substring (1) : t;

        if (digits.isEmpty() || ! digits.containsOnly ("0123456789") || digits.length() > 12)
            return false;

        const auto v = t.getLargeIntValue();

        if (v < minimum || v > maximum)
            return false;

        out = (int) v;
        return true;
    }

    /** A position in the run: a host beat ("2.5" or "b2.5") or a run sample ("s1200"). */
    bool parsePosition (juce::String text, bool& atSample, double& position)
    {
        text = text.trim();
        atSample = false;

        // "s1200" is sample 1200, while "b2.5" and "2.5" are beat 2.5; the prefixes ignore case. A
        // sample must be 0 or more, but a beat may lie as far back as -1e9.
        if (text.startsWithIgnoreCase ("s"))
        {
            atSample = true;
            text = text.substring (1);
        }
        else if (text.startsWithIgnoreCase ("b"))
        {
            text = text.substring (1);
        }

        return parseNumber (text, position) && position >= (atSample ? 0.0 : -1.0e9);
    }

    /** "A,B": two beat positions. */
    bool parseBeatPair (const juce::String& text, double& a, double& b)
    {
        auto fields = juce::StringArray::fromTokens (text, ",", {});
        // Exactly two fields: "4,8" gives 4 and 8, while "4" or "4,8,12" fails.
        return fields.size() == 2 && parseNumber (fields[0], a) && parseNumber (fields[1], b);
    }

    /** "POS,VALUE" of the options that send the plug-in's own messages. */
    bool parseRemote (const juce::String& option, const juce::String& text, HostOptions::IncomingEvent& e, juce::String& error)
    {
        auto fields = juce::StringArray::fromTokens (text, ",", {});
        fields.trim();
        // --forget-all takes only a position. The others take a position and a value, which the
        // error calls BLOCK for --step-rec and PARAM otherwise.
        const bool needsValue = option != "--forget-all";

        if (fields.size() != (needsValue ? 2 : 1) || ! parsePosition (fields[0], e.atSample, e.position))
        {
            error = option + (needsValue ? " needs POS," + juce::String (option == "--step-rec" ? "BLOCK" : "PARAM") : " needs POS")
                    + ", got " + text;
            return false;
        }

        if (option == "--step-rec")
        {
            int block = 0;

            // Blocks 1..3 start recording and 0 stops it: "--step-rec 4,2" sends the message for
            // block 2 at beat 4.
            if (! parseInt (fields[1], block, 0, 3))
            {
                error = "bad block in " + option + " " + text + " (1..3, 0 stops)";
                return false;
            }

            e.message = RemoteSysEx::make (RemoteSysEx::stepRecord, block);
        }
        else if (option == "--forget-all")
        {
            e.message = RemoteSysEx::make (RemoteSysEx::clearAll);
        }
        else
        {
            // The parameter is found once the plug-in is loaded.
            e.parameterKey = fields[1];
            e.message = RemoteSysEx::make (option == "--learn" ? RemoteSysEx::learn : RemoteSysEx::forget, 0);
        }

        return true;
    }

    /** "KEY=VALUE" with a normalised value; the key "bypass" is the format's bypass switch. */
    bool parseSetting (const juce::String& option, const juce::String& text, bool real,
                       HostOptions::ParameterSetting& s, juce::String& error)
    {
        // The last '=' splits key from value, so a key may itself contain '='. "=0.5" has no key
        // and fails.
        const auto eq = text.lastIndexOfChar ('=');

        if (eq <= 0)
        {
            error = option + " needs KEY=VALUE, got " + text;
            return false;
        }

        s.key = text.substring (0, eq).trim();
        // The value is kept as text and read again once the parameter is found; here it is only
        // checked.
        s.value = text.substring (eq + 1).trim();
        s.real = real;
        double check = 0.0;

        // "gain=1.2" fails for --set, whose values are normalised, but passes for --set-real,
        // whose range only the parameter knows.
        if (! parseNumber (s.value, check) || (! s.real && (check < 0.0 || check > 1.0)))
        {
            error = "bad value in " + option + " " + text + (s.real ? "" : " (normalised values are 0..1)");
            return false;
        }

        return true;
    }

    /** "POS,CH,A,B": POS a host beat ("2.5" or "b2.5") or a run sample ("s1200"). */
    bool parseEvent (const juce::String& kind, const juce::String& text, HostOptions::IncomingEvent& e, juce::String& error)
    {
        auto fields = juce::StringArray::fromTokens (text, ",", {});
        fields.trim();
        const bool isNoteOff = kind == "note-off";

        // --note-off may leave out the velocity, which then stays 0. Every other kind needs all
        // four fields.
        if (fields.size() != 4 && ! (isNoteOff && fields.size() == 3))
        {
            error = "--" + kind + " needs POS,CH," + (kind == "cc" ? "CONTROLLER,VALUE" : "NOTE,VELOCITY");
            return false;
        }

        int ch = 0, a = 0, b = 0;

        // Channels are 1..16, and notes, controllers, velocities and values are 0..127. "--note-on
        // 2.5,1,60,100" is note 60 at velocity 100 on channel 1 at beat 2.5.
        if (! parsePosition (fields[0], e.atSample, e.position)
            || ! parseInt (fields[1], ch, 1, 16)
            || ! parseInt (fields[2], a, 0, 127)
            || (fields.size() == 4 && ! parseInt (fields[3], b, 0, 127)))
        {
            error = "bad --" + kind + " " + text;
            return false;
        }

        if (kind == "note-on")
            e.message = juce::MidiMessage::noteOn (ch, a, (juce::uint8) b);
        else if (isNoteOff)
            e.message = juce::MidiMessage::noteOff (ch, a, (juce::uint8) b);
        else
            e.message = juce::MidiMessage::controllerEvent (ch, a, b);

        return true;
    }
}

// Reads every argument in order. List options (--set, --set-at, --load-preset, the MIDI events,
// --jump) accumulate in the order given, and scalar options keep the last value. The first bad
// option stops parsing, returning false with the reason in error. Fields are not reset first, so a
// second call adds to the first.
bool HostOptions::parse (const juce::StringArray& args, juce::String& error)
{
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];

        auto value = [&] (juce::String& out) -> bool
        {
            // The next argument is taken by advancing i, so the loop's own increment then moves
            // past it. An option at the very end fails with "needs a value".
            if (i + 1 >= args.size())
            {
                error = arg + " needs a value";
                return false;
            }

            out = args[++i];
            return true;
        };

        auto number = [&] (double& out, double minimum) -> bool
        {
            juce::String text;

            if (! value (text))
                return false;

            // The minimum is inclusive: --beats 0 is accepted, but --bpm 0 is not.
            if (! parseNumber (text, out) || out < minimum)
            {
                error = "bad value for " + arg + ": " + text;
                return false;
            }

            return true;
        };

        auto integer = [&] (int& out, int minimum, int maximum) -> bool
        {
            juce::String text;

            if (! value (text))
                return false;

            if (! parseInt (text, out, minimum, maximum))
            {
                error = "bad value for " + arg + ": " + text;
                return false;
            }

            return true;
        };

        // One text buffer serves every option that takes a value; each branch fills it through
        // value before using it.
        juce::String text;

        if (arg == "--help" || arg == "-h")             showHelp = true;
        else if (arg == "--info")                       printInfo = true;
        else if (arg == "--params")                     printParams = true;
        else if (arg == "--no-events")                  printEvents = false;
        else if (arg == "--print-blocks")               printBlocks = true;
        else if (arg == "--print-state")                printState = true;
        else if (arg == "--print-reports")              printReports = true;
        else if (arg == "--resume")                     transport.resume = true;
        else if (arg == "--realtime")                   realtime = true;
        else if (arg == "--format")
        {
            if (! value (text)) return false;
            // The format is compared in upper case, so "vst3" and "Vst3" both select VST3.
            format = text.toUpperCase();

            if (format != "VST2" && format != "VST3" && format != "LV2")
            {
                error = "unknown format " + text + " (vst2, vst3 or lv2)";
                return false;
            }
        }
        else if (arg == "--param-ids")     { if (! value (text)) return false; paramIdsFile = juce::File::getCurrentWorkingDirectory().getChildFile (text); }
        else if (arg == "--load-state")    { if (! value (text)) return false; loadStateFile = juce::File::getCurrentWorkingDirectory().getChildFile (text); }
        else if (arg == "--load-chunk")    { if (! value (text)) return false; loadChunkFile = juce::File::getCurrentWorkingDirectory().getChildFile (text); }
        else if (arg == "--load-preset")   { if (! value (text)) return false; presetFiles.add (juce::File::getCurrentWorkingDirectory().getChildFile (text)); }
        else if (arg == "--load-state-after") { if (! value (text)) return false; lateStateFile = juce::File::getCurrentWorkingDirectory().getChildFile (text); }
        else if (arg == "--save-state")    { if (! value (text)) return false; saveStateFile = juce::File::getCurrentWorkingDirectory().getChildFile (text); }
        else if (arg == "--save-chunk")    { if (! value (text)) return false; saveChunkFile = juce::File::getCurrentWorkingDirectory().getChildFile (text); }
        else if (arg == "--midi-out")      { if (! value (text)) return false; midiOutFile = juce::File::getCurrentWorkingDirectory().getChildFile (text); }
        else if (arg == "--set" || arg == "--set-real")
        {
            if (! value (text)) return false;
            ParameterSetting s;

            if (! parseSetting (arg, text, arg == "--set-real", s, error))
                return false;

            // Settings keep their command-line order, since --set and --set-real apply in the
            // order given.
            settings.push_back (s);
        }
        else if (arg == "--set-at" || arg == "--set-real-at")
        {
            if (! value (text)) return false;
            const auto colon = text.indexOfChar (':');
            TimedSetting t;

            // The first ':' ends the position, so "s480:gain=1" sets gain at sample 480, and a
            // value may hold further colons. ":gain=1" and text without ':' fail.
            if (colon <= 0 || ! parsePosition (text.substring (0, colon), t.atSample, t.position))
            {
                error = arg + " needs POS:KEY=VALUE, got " + text;
                return false;
            }

            if (! parseSetting (arg, text.substring (colon + 1), arg == "--set-real-at", t.setting, error))
                return false;

            timedSettings.push_back (t);
        }
        else if (arg == "--offline")                    offline = true;
        else if (arg == "--loop" || arg == "--jump")
        {
            if (! value (text)) return false;
            double a = 0.0, b = 0.0;

            // A loop must end after it starts. A jump may go backwards or forwards, so AT and TO
            // are only checked for being numbers.
            if (! parseBeatPair (text, a, b) || (arg == "--loop" && b <= a))
            {
                error = arg + (arg == "--loop" ? " needs START,END with END after START, got " : " needs AT,TO, got ") + text;
                return false;
            }

            if (arg == "--loop")
            {
                transport.looping = true;
                transport.loopStart = a;
                transport.loopEnd = b;
            }
            else
            {
                // Each --jump adds one relocation, and they accumulate in the order given.
                transport.jumps.push_back ({ a, b });
            }
        }
        else if (arg == "--note-on" || arg == "--note-off" || arg == "--cc")
        {
            if (! value (text)) return false;
            IncomingEvent e;

            // The option without its two dashes names the kind: "--note-off" becomes "note-off".
            if (! parseEvent (arg.substring (2), text, e, error))
                return false;

            incoming.push_back (e);
        }
        else if (arg == "--step-rec" || arg == "--learn" || arg == "--forget" || arg == "--forget-all")
        {
            if (! value (text)) return false;
            IncomingEvent e;

            if (! parseRemote (arg, text, e, error))
                return false;

            // The plug-in's own messages join the same incoming list as notes and controllers,
            // each at its own position.
            incoming.push_back (e);
        }
        else if (arg == "--sample-rate")   { if (! number (transport.sampleRate, 1.0)) return false; }
        else if (arg == "--bpm")           { if (! number (transport.bpm, 1.0e-3)) return false; }
        else if (arg == "--start-beat")    { if (! number (transport.startBeat, -1.0e9)) return false; }
        else if (arg == "--beats")         { if (! number (transport.lengthBeats, 0.0)) return false; }
        else if (arg == "--stop-at")       { if (! number (transport.stopAtBeats, 0.0)) return false; }
        else if (arg == "--stopped-blocks") { if (! integer (transport.stoppedBlocks, 0, 1000000)) return false; }
        else if (arg == "--block-size")    { if (! integer (blockSize, 1, 1 << 20)) return false; }
        else if (arg == "--random-block-sizes")
        {
            int seed = 0;
            if (! integer (seed, 0, std::numeric_limits<int>::max())) return false;
            // Only the seed is stored here; the maximum size is whatever blockSize holds when
            // makeBlockSizes runs, whether --block-size came before or after.
            randomBlockSizes = true;
            randomSeed = seed;
        }
        else if (arg == "--block-sizes")
        {
            if (! value (text)) return false;
            // A second --block-sizes replaces the first list instead of adding to it.
            blockSizes.clear();

            for (const auto& token : juce::StringArray::fromTokens (text, ",", {}))
            {
                int size = 0;

                if (! parseInt (token, size, 1, 1 << 20))
                {
                    error = "bad block size " + token + " in " + text;
                    return false;
                }

                blockSizes.push_back (size);
            }

            // A text with no tokens leaves the list empty and is refused, so after this option the
            // list always holds at least one size.
            if (blockSizes.empty())
            {
                error = "--block-sizes needs at least one size";
                return false;
            }
        }
        else if (arg.startsWith ("-"))
        {
            // An unknown dash argument is an error, so a misspelt option is never taken for the
            // plug-in.
            error = "unknown option " + arg;
            return false;
        }
        else if (pluginLocation.isEmpty())
        {
            // The first argument without a dash is the plug-in; a second one is an error.
            pluginLocation = arg;
        }
        else
        {
            error = "more than one plug-in given: " + pluginLocation + ", " + arg;
            return false;
        }
    }

    // --help alone needs no plug-in.
    if (! showHelp && pluginLocation.isEmpty())
    {
        error = "no plug-in given";
        return false;
    }

    // With nothing asked to print, play or save, --info is implied. A stopAtBeats below zero can
    // only be one that --stop-at did not set, since that option takes 0 or more.
    if (! printInfo && ! printParams && transport.lengthBeats <= 0.0 && saveStateFile == juce::File()
        && saveChunkFile == juce::File() && ! printState && transport.stopAtBeats < 0.0)
        printInfo = true;   // nothing else asked: at least say what was loaded

    if (transport.stopAtBeats < 0.0)
        transport.resume = false;

    return true;
}

BlockSizeSequence HostOptions::makeBlockSizes() const
{
    // Random sizes win over a list, and a list wins over the fixed size: --block-sizes 64,128
    // together with --random-block-sizes 7 still gives random sizes up to --block-size.
    if (randomBlockSizes)
        return BlockSizeSequence::random (randomSeed, blockSize);

    if (! blockSizes.empty())
        return BlockSizeSequence::cycled (blockSizes);

    return BlockSizeSequence::fixed (blockSize);
}

juce::String HostOptions::helpText()
{
    return R"(qvhost - loads a plug-in as a DAW would and plays it without audio hardware.

Usage: qvhost [options] PLUGIN

PLUGIN is a VST 2 library (.so), a VST3 bundle (.vst3), an LV2 bundle (.lv2)
or an LV2 plug-in URI (found in the folders of LV2_PATH, ~/.lv2 and the
system's LV2 folders).

Plug-in:
  --format vst2|vst3|lv2   load as this format instead of guessing from PLUGIN
  --info                   print the identity: format, name, vendor, version,
                           VST 2 unique ID and vendor version, category,
                           inputs, outputs, MIDI in/out, number of parameters
                           in all and without those the format's wrapper adds
                           (printed by default when nothing else is asked)
  --params                 print every parameter after the setup below, one
                           tab-separated line each: "param", index, identifier,
                           name, default and current normalised value, text,
                           and "plugin" or "format" (a bypass or MIDI-mapping
                           parameter the format's wrapper adds)
  --param-ids FILE         identifiers in parameter order, one per line, so
                           that --set can name parameters by identifier in
                           formats that have none (VST 2) or use numbers (VST3)

Setup, applied in this order before playing:
  --load-state FILE        restore the state blob saved by --save-state
  --load-chunk FILE        restore the plug-in's own state chunk (as
                           --save-chunk writes it), wrapped as this format's
                           host stores it
  --set KEY=VALUE          set a parameter to a normalised value 0..1
  --set-real KEY=VALUE     set a parameter to a value in its own units, as
                           the plug-in parses typed-in text (e.g. 7 for a
                           0..7 range); --set and --set-real apply in order.
                           KEY is an index, an identifier or a name
  --load-state-after FILE  then restore this state blob into the instance the
                           settings above have set up, as a DAW restores a
                           project or preset into a running plug-in

During the run (POS as for incoming MIDI below):
  --set-at POS:KEY=VALUE   set a parameter to a normalised value before the
                           first block that begins at or after POS, as host
                           automation does; KEY "bypass" is the format's
                           bypass switch (VST 2: the bypass call; VST3: the
                           bypass parameter; LV2: the "enabled" port), 1 to
                           bypass, 0 to process again
  --set-real-at POS:KEY=VALUE
                           the same with a value in the parameter's own units

Transport (a 4/4 play head with tempo, beat position, time in samples and
playing flag; positions are reported exactly for every block):
  --sample-rate HZ         sample rate (default 48000)
  --bpm BPM                tempo (default 120)
  --start-beat BEAT        beat position at which playing starts (default 0)
  --beats N                total playing time in beats (default 0: no play)
  --stop-at BEATS          stop the transport after this much playing; the
                           last block before the stop is cut to end there
  --stopped-blocks K       blocks processed while stopped (default 60)
  --resume                 after the stopped blocks, play on from where the
                           transport stopped until --beats are played
  --loop START,END         loop playback: on reaching beat END the host goes
                           on from beat START, every time (the block that
                           reaches END ends there)
  --jump AT,TO             relocate once while playing: on reaching beat AT
                           the host goes on from beat TO, backwards or
                           forwards; may be given several times
  --block-size N           block size, and the maximum for random sizes
                           (default 256)
  --block-sizes A,B,...    use these block sizes in turn
  --random-block-sizes SEED
                           draw each block size from 1..--block-size with a
                           reproducible generator
  --realtime               hand over each block no sooner than its time in
                           the run, as an audio device would, so that the
                           plug-in's own message thread (its timers) runs
                           between blocks as it does in a DAW; without it
                           the run takes as little time as it can
  --offline                tell the plug-in it renders offline, as a DAW's
                           export does (VST 2: process level offline; VST3:
                           offline process mode; LV2: free-wheeling); without
                           it the plug-in is told it runs in real time

Incoming MIDI (POS is a host beat position, "2.5" or "b2.5", or a sample of
the run counted from its first block, "s1200"):
  --note-on POS,CH,NOTE,VEL
  --note-off POS,CH,NOTE[,VEL]
  --cc POS,CH,CONTROLLER,VALUE
  --step-rec POS,BLOCK     the plug-in's own message that makes block 1..3
                           record incoming notes (0 stops recording)
  --learn POS,PARAM        its message that binds the next incoming
                           controller to a parameter (MIDI learn); PARAM is
                           the table index or an identifier of --param-ids
  --forget POS,PARAM       its message that unbinds the parameter's controller
  --forget-all POS         its message that unbinds every controller

Output:
  every MIDI event the plug-in sends is printed as
    midi sample=S beat=B block=K offset=O <message>
  S: sample of the run, B: host beat position there, K: block index,
  O: position inside the block; <message> is one of
    note-on ch=C note=N vel=V | note-off ch=C note=N vel=V | cc ch=C num=N val=V
    pitch-bend ch=C val=V | program ch=C num=N | pressure ch=C val=V
    aftertouch ch=C note=N val=V | raw bytes=HEX
  a final line "summary blocks=N samples=S events=E" follows the run.
  --no-events              do not print the events
  --print-blocks           print every block: "block index=K sample=S size=N
                           playing=0|1 beat=B"
  --midi-out FILE          write the events to a Standard MIDI File (format 1,
                           960 ticks per beat, tempo and time signature)
  --save-state FILE        after the run, save the state blob as the format's
                           host stores it (VST 2: the chunk; VST3: JUCE's
                           host state holding the component state; LV2: the
                           state as Turtle text)
  --save-chunk FILE        after the run, save the plug-in's own state chunk,
                           taken out of what the format's host stores (VST 2:
                           the chunk; VST3: the component state; LV2: the
                           decoded state string), without anything the
                           format's wrapper appends to JUCE's binary XML
  --print-reports          after the run, print what the plug-in told the
                           host about its parameters, in order: "report
                           index=I value=V" for a value, "gesture index=I
                           begin|end" for a gesture (I as --params lists it)
  --print-state            after the run, print the plug-in's state chunk
                           as text (XML where it is JUCE's binary XML)
  --load-preset FILE       restore a preset file (.qvpreset) as the plug-in's
                           chunk; may be given many times: each preset runs
                           in a fresh instance with the same options, after
                           a line "preset FILE state=matches-file|differs
                           roundtrip=identical|differs" (the restored state
                           against the file, and a save, restore and save
                           again of what the format's host stores)
  --help                   this text

Exit status: 0 on success, 1 for a bad command line, 2 if the plug-in, a
file or a parameter named by --set cannot be found or loaded.
)";
}
