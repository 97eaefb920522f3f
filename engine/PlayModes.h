#pragma once

/** The values of the choice parameters that select a way of playing, as the
    engine, the state and the editor store them. A value outside a list
    behaves as its first entry (an unknown direction plays forward). */

/** "krt_trigmode": whether incoming keys are needed for the sequence to run. */
namespace TriggerMode
{
    enum : int
    {
        normal = 0,     // "Normal": runs with the host's transport
        midi1  = 1,     // "Midi 1": from the first key press until the transport stops
        midi2  = 2      // "Midi 2": only while a key is down
    };
}

/** "block1_seq_dir" to "block3_seq_dir": the order of a block's steps. */
namespace BlockDirection
{
    enum : int
    {
        forward = 0,
        reverse = 1,
        random  = 2
    };

    constexpr int numDirections = 3;
}

/** "blockchainer_seqdir": the order of the chain's positions. */
namespace ChainDirection
{
    enum : int
    {
        forward           = 0,
        reverse           = 1,
        pingPong          = 2,
        pingPongEndsTwice = 3,
        random            = 4,
        randomWalk        = 5
    };

    constexpr int numDirections = 6;
}

/** "krt_auxassign_target" and its sub-targets: where the aux lane goes. */
namespace AuxTarget
{
    enum : int
    {
        none       = 0,
        sequencer  = 1,     // sub-target "krt_auxassign_targetsub_seq"
        midi       = 2,     // sub-target "krt_auxassign_targetsub_midi"
        controller = 3      // controller number "krt_auxassign_targetsub_cc"
    };

    /** Sequencer sub-targets with an effect. */
    constexpr int stepDelay = 1;

    /** MIDI-message sub-targets with an effect. */
    constexpr int modWheel  = 1;
    constexpr int pitchBend = 2;
}
