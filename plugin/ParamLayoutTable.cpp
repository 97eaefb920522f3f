/*
 * Builds the fixed list of host parameters in one pass of add() calls, whose order becomes each
 * parameter's table index: for each block its three sequencer settings and then every lane's
 * steps, then the global settings, the chainer, and the MIDI output switches. Each entry holds an
 * identifier, a display name, a range from 0 to its end, and a default in real units.
 */
#include "ParamLayoutTable.h"

#include "engine/ParamIndex.h"
#include "engine/ScaleMap.h"

ParamLayoutTable::ParamLayoutTable()
{
    // One row per lane: the stem and name go into each step's identifier and display name, and the
    // end and default apply to every step of that lane.
    struct LaneEntry
    {
        const char* stem;
        const char* name;
        float end, defaultValue;
    };

    // Lane order: pitch, onoff, oct, velo, gate, prob, aux.
    static constexpr LaneEntry lanes[] = {
        { "pitch", "Pitch", 11.0f, 0.0f },
        { "onoff", "OnOff", 1.0f,  1.0f },
        { "oct",   "Oct",   4.0f,  2.0f },
        { "velo",  "Velo",  1.0f,  0.8f },
        { "gate",  "Gate",  1.0f,  0.5f },
        { "prob",  "Prob",  1.0f,  1.0f },
        { "aux",   "Aux",   1.0f,  0.0f },
    };
    static_assert (std::size (lanes) == ParamIndex::numLanes);

    // Blocks count from 1 in identifiers and names, so for block 1, lane "pitch" and step 3 the
    // loop yields "block1_pitch_step3", shown as "SeqBlock1 Pitch3".
    for (int b = 1; b <= ParamIndex::numBlocksWithParams; ++b)
    {
        const auto id = "block" + juce::String (b) + "_";
        const auto name = "SeqBlock" + juce::String (b) + " ";

        add (id + "seq_dir",      name + "SeqDir",   2.0f, 0.0f);
        add (id + "seq_size",     name + "SeqSize",  7.0f, 3.0f);
        add (id + "seq_snapshot", name + "Snapshot", 7.0f, 0.0f);

        for (const auto& lane : lanes)
            for (int s = 1; s <= ParamIndex::numStepsPerBlock; ++s)
                add (id + lane.stem + "_step" + juce::String (s),
                     name + lane.name + juce::String (s),
                     lane.end, lane.defaultValue);
    }

    // A fifth argument of 1 makes the parameter step in whole units; all the others keep interval
    // 0, a continuous range.
    add ("krt_blockwndw",                "DARAR Block Window",               1.0f,   0.0f, 1.0f);
    add ("krt_root",                     "DARAR Root",                       12.0f,  0.0f);
    add ("krt_scale",                    "DARAR Scale",                      22.0f,  0.0f);
    add ("krt_trigmode",                 "DARAR Trig Mode",                  2.0f,   0.0f);
    add ("krt_goct",                     "DARAR Global Octave",              4.0f,   2.0f);
    add ("krt_swing",                    "DARAR Swing",                      1.0f,   0.5f);
    add ("krt_transp",                   "DARAR Transp",                     24.0f,  12.0f);
    add ("krt_rndrange_pitch",           "DARAR Rnd Range Pitch",            1.0f,   1.0f);
    add ("krt_rndrange_velo",            "DARAR Rnd Range Velo",             1.0f,   1.0f);
    add ("krt_rndrange_gate",            "DARAR Rnd Range Gate",             1.0f,   1.0f);
    add ("krt_rndrange_prob",            "DARAR Rnd Range Prob",             1.0f,   1.0f);
    add ("krt_rndrange_aux",             "DARAR Rnd Range Aux",              1.0f,   1.0f);
    add ("krt_auxassign_target",         "DARAR Aux Assign Target",          3.0f,   0.0f);
    add ("krt_auxassign_targetsub_seq",  "DARAR Aux Assign Target SUb SEQ",  8.0f,   0.0f);
    add ("krt_auxassign_targetsub_midi", "DARAR Aux Assign Target SUb Midi", 6.0f,   0.0f);
    add ("krt_auxassign_targetsub_cc",   "DARAR Aux Assign Target SUb CC",   128.0f, 0.0f);
    add ("blockchainer_seqdir",          "Block Chainer Seq Dir",            5.0f,   0.0f);
    add ("blockchainer_stepsize",        "Block Chainer Step Size",          14.0f,  2.0f);
    add ("blockchainer_snapshot",        "Block Chainer Snapshot",           7.0f,   0.0f);

    // Chain-step defaults cycle through 0, 1, 2: step 1 gets 0, step 2 gets 1, step 3 gets 2, and
    // step 4 gets 0 again.
    for (int k = 1; k <= ParamIndex::numChainSteps; ++k)
        add ("blockchainer_step" + juce::String (k), "Block Chainer Step" + juce::String (k),
             7.0f, (float) ((k - 1) % 3));

    add ("midioutch",   "Midi Out CH",   15.0f, 0.0f);
    add ("midioutmute", "Midi Out Mute", 1.0f,  0.0f);
    add ("midichlock",  "Midi CH Lock",  1.0f,  0.0f, 1.0f);
    add ("transponoff", "Transp On/Off", 1.0f,  1.0f, 1.0f);

    // The count must equal ParamIndex::numParams, because arrays sized by that constant are
    // indexed by table position.
    jassert (identifiers.size() == ParamIndex::numParams);
}

// Appends to four parallel containers in lockstep, so one index reads the identifier, name, range
// and default of the same parameter.
void ParamLayoutTable::add (const juce::String& identifier, const juce::String& displayName,
                            float end, float defaultValue, float interval)
{
    identifiers.add (identifier);
    displayNames.add (displayName);
    ranges.push_back ({ 0.0f, end, interval });
    defaults.push_back (defaultValue);
}

// Built on the first call and kept afterwards; C++ initialises the function-local static once,
// even when first callers run concurrently.
const juce::StringArray& ParamLayoutTable::getScaleNames()
{
    static const juce::StringArray names (ScaleMap::names, ScaleMap::numScales);
    return names;
}
