/*
 * Turns the JACK program's command line into the fields of ProgramOptions, builds the per-client
 * default state file path and gives the usage text. parse walks the arguments once, front to back:
 * a flag sets its field, and an option with a value takes the next argument through the value
 * lambda. The first bad argument stops parsing, puts its explanation in error and returns false.
 * Fields that no argument names keep their defaults.
 */
#include "ProgramOptions.h"

#include "state/UserFolders.h"

namespace
{
    // Reads "N/D", with spaces allowed around each side. It sets both outputs only on success and
    // leaves them as they were on failure. For example, "6 / 8" gives 6 and 8, while "-3/4",
    // "3.5/4" and "4/" are all refused.
    bool parseMeter (const juce::String& text, int& beatsPerBar, int& beatType)
    {
        const auto slash = text.indexOfChar ('/');

        // A result of -1 (no slash) and 0 (nothing before the slash) are both refused here.
        if (slash <= 0)
            return false;

        const auto top = text.substring (0, slash).trim(), bottom = text.substring (slash + 1).trim();

        // The digits-only check refuses signs, decimals and inner spaces, which getIntValue would
        // otherwise read partway, as with "3x" read as 3.
        if (! top.containsOnly ("0123456789") || ! bottom.containsOnly ("0123456789") || top.isEmpty() || bottom.isEmpty())
            return false;

        const int n = top.getIntValue(), d = bottom.getIntValue();

        // Beats per bar runs from 1 to 64. The beat type must be a power of two from 1 to 32.
        if (n < 1 || n > 64 || (d != 1 && d != 2 && d != 4 && d != 8 && d != 16 && d != 32))
            return false;

        beatsPerBar = n;
        beatType = d;
        return true;
    }
}

bool ProgramOptions::parse (const juce::StringArray& args, juce::String& error)
{
    for (int i = 0; i < args.size(); ++i)
    {
        const auto arg = args[i];

        // The lambda takes i by reference: on success it moves i onto the value, so the loop does
        // not read the value as an option. A value-taking option given last fails with "needs a
        // value".
        auto value = [&] (juce::String& out)
        {
            if (i + 1 >= args.size())
            {
                error = arg + " needs a value";
                return false;
            }

            out = args[++i];
            return true;
        };

        juce::String text;

        // Flags may repeat without harm. --play and --stop clear each other, so the last one given
        // wins.
        if (arg == "--help" || arg == "-h")          showHelp = true;
        else if (arg == "--version")                 showVersion = true;
        else if (arg == "--no-gui")                  noGui = true;
        else if (arg == "--timebase-master")         timebaseMaster = true;
        else if (arg == "--play")                    { play = true; stop = false; }
        else if (arg == "--stop")                    { stop = true; play = false; }
        else if (arg == "--connect-in")              { if (! value (text)) return false; connectIn.add (text); }
        else if (arg == "--connect-out")             { if (! value (text)) return false; connectOut.add (text); }
        else if (arg == "--state")
        {
            if (! value (text))
                return false;

            // A relative path is resolved against the working directory at parse time, not when
            // the file is later used.
            stateFile = juce::File::getCurrentWorkingDirectory().getChildFile (text);
        }
        else if (arg == "--tempo")
        {
            if (! value (text))
                return false;

            const auto t = text.trim();
            // The tempo field is set before it is checked, but a bad value makes parse return
            // false.
            tempo = t.getDoubleValue();

            // The characters allowed are only digits and dots, so signs and exponents are refused.
            // Writing the range test as ! (a && b) also refuses NaN. For example, "120.5" passes,
            // while "0.5" and "1000" fail.
            if (t.isEmpty() || ! t.containsOnly ("0123456789.") || ! (tempo >= 1.0 && tempo <= 999.0))
            {
                error = "--tempo needs a number of beats per minute from 1 to 999, got " + text;
                return false;
            }
        }
        else if (arg == "--meter")
        {
            if (! value (text))
                return false;

            if (! parseMeter (text, beatsPerBar, beatType))
            {
                error = "--meter needs BEATS/BEAT-TYPE such as 4/4, 3/4 or 6/8, got " + text;
                return false;
            }
        }
        else if (arg == "--name")
        {
            if (! value (text))
                return false;

            // An empty argument is refused, but a name of only spaces is kept, since there is no
            // trim here.
            clientName = text;

            if (clientName.isEmpty())
            {
                error = "--name needs a client name";
                return false;
            }
        }
        else if (arg == "--server")                  { if (! value (serverName)) return false; }
        else
        {
            // Any other argument, including a bare word with no dashes, is an error.
            error = "unknown option " + arg + " (see --help)";
            return false;
        }
    }

    // An empty argument list also returns true, leaving every default in place.
    return true;
}

juce::File ProgramOptions::defaultStateFile (const juce::String& clientName)
{
    // An empty name falls back to the program's own name. createLegalFileName replaces characters
    // a file name cannot hold, so each distinct client name, such as the server's "-01" instance
    // name, maps to its own file.
    const auto name = juce::File::createLegalFileName (clientName.isNotEmpty() ? clientName : juce::String ("QV-KRT_free"));
    return UserFolders::configHome().getChildFile ("ZO-Revirid").getChildFile (name + ".jackstate");
}

juce::String ProgramOptions::helpText()
{
    return R"(Usage: qv-krt-free [OPTIONS]

The QV-KRT_free step sequencer as a JACK program: a client "QV-KRT_free" with
a MIDI input port "midi_in" and a MIDI output port "midi_out". It follows the
JACK transport (start, stop, loops, relocations; tempo and bar/beat from the
timebase master, or its own tempo when there is none), or leads it.

  --connect-in PORT      connect PORT (a name or a pattern, e.g. "a2j:.*") to
                         our MIDI input; may be given more than once
  --connect-out PORT     connect our MIDI output to PORT (a name or a pattern,
                         e.g. a synth's MIDI input); may be given more than once
  --timebase-master      lead: become JACK's timebase master with our own
                         tempo and meter, so other JACK programs follow us
  --tempo BPM            our own tempo, 1 to 999 (default 120); used in lead
                         mode and when no timebase master is running
  --meter N/D            our own meter (default 4/4)
  --play                 start the JACK transport once running
  --stop                 stop the JACK transport once running
  --state FILE           load the state from FILE at start and save it there
                         on exit and on Ctrl+S (default: a file per JACK client
                         name, $XDG_CONFIG_HOME/ZO-Revirid/NAME.jackstate, by
                         default ~/.config/ZO-Revirid/QV-KRT_free.jackstate;
                         a second instance, named QV-KRT_free-01 by JACK, has
                         its own)
  --no-gui               run without a window (ends on SIGINT, SIGTERM, SIGHUP
                         or SIGQUIT, as the window's close button does)
  --name NAME            JACK client name (default "QV-KRT_free")
  --server NAME          JACK server name (default: JACK's default server)
  --version              print the version and exit
  --help                 print this text and exit

A damaged state file is reported and left as it is: the program starts from
the defaults and does not save over it.
)";
}
