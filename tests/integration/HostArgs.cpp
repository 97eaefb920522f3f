/*
 * Builds qvhost argument arrays and reads back what qvhost prints: the XML state between its DARAR
 * tags, the first block after a sample, and the stretches the host played. laneSteps repeats
 * setReal over steps 1 to 8 of each block, and join concatenates arrays in the given order.
 */
#include "HostArgs.h"

#include <cmath>
#include <cstdio>

namespace qvtest
{
juce::StringArray setReal (const juce::String& identifier, const juce::String& value)
{
    return { "--set-real", identifier + "=" + value };
}

juce::StringArray laneSteps (const juce::String& lane, const juce::String& value, std::initializer_list<int> blocks)
{
    juce::StringArray args;

    for (const int block : blocks)
        for (int step = 1; step <= 8; ++step)
            args.addArray (setReal ("block" + juce::String (block) + "_" + lane + "_step" + juce::String (step), value));

    return args;
}

juce::StringArray join (std::initializer_list<juce::StringArray> parts)
{
    juce::StringArray all;

    for (const auto& p : parts)
        all.addArray (p);

    return all;
}

std::unique_ptr<juce::XmlElement> printedState (const HostResult& r)
{
    const auto start = r.output.indexOf ("<DARAR");
    const auto end = r.output.indexOf ("</DARAR>");

    if (start < 0 || end < start)
        return {};

    // The extra 8 keeps the closing "</DARAR>" tag, which is eight characters long, inside the
    // parsed text.
    return juce::parseXML (r.output.substring (start, end + 8));
}

juce::String stateNumberText (double value)
{
    char text[64];
    // %.20g gives up to 20 significant digits, so 0.1 is written as 0.10000000000000000555.
    std::snprintf (text, sizeof (text), "%.20g", value);
    return text;
}

juce::int64 firstBlockAfter (const HostResult& r, juce::int64 runSample)
{
    for (const auto& b : r.blocks)
        if (b.sample > runSample)
            return b.sample;

    return -1;
}

juce::String eventAtBeat (double beat, int channel, int note, int velocity)
{
    auto text = "b" + juce::String (beat) + "," + juce::String (channel) + "," + juce::String (note);
    // A negative velocity leaves out the fourth field, which gives the note-off form.
    return velocity >= 0 ? text + "," + juce::String (velocity) : text;
}

    std::vector<HostStretch> playedStretches (const HostResult& r, double samplesPerBeat)
    {
        std::vector<HostStretch> stretches;

        for (const auto& b : r.blocks)
        {
            // Blocks after the first stopped one are ignored, even if playing resumes later.
            if (! b.playing)
                break;

            // A gap over 1e-4 beats from the last stretch's end means a loop or jump, so a new
            // stretch begins.
            if (stretches.empty() || std::abs (b.beat - stretches.back().toBeat) > 1.0e-4)
                stretches.push_back ({ b.sample, b.sample, b.beat, b.beat });

            stretches.back().toSample = b.sample + b.size;
            stretches.back().toBeat = b.beat + b.size / samplesPerBeat;
        }

        return stretches;
    }
}
