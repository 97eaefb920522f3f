#pragma once

/** Positions of the host parameters in the parameter table. The engine is
    addressed by these indices; the identifiers, names and ranges live with
    the processor's parameter table. */
namespace ParamIndex
{
    constexpr int numBlocksWithParams = 3;
    constexpr int numStepsPerBlock    = 8;
    constexpr int numLanes            = 7;
    constexpr int blockStride         = 59;   // entries per block

    // Offsets inside one block's entries.
    constexpr int seqDir       = 0;
    constexpr int seqSize      = 1;
    constexpr int seqSnapshot  = 2;
    constexpr int firstStep    = 3;           // then lane × 8 + step

    /** Lanes in parameter, engine and snapshot order. */
    enum Lane { pitch = 0, onoff, oct, velo, gate, prob, aux };

    constexpr int blockBase (int block) noexcept                  { return blockStride * block; }
    constexpr int stepParam (int block, int lane, int step) noexcept
    {
        return blockBase (block) + firstStep + lane * numStepsPerBlock + step;
    }

    // Global parameters.
    constexpr int blockWindow          = 177;
    constexpr int root                 = 178;
    constexpr int scale                = 179;
    constexpr int trigMode             = 180;
    constexpr int globalOctave         = 181;
    constexpr int swing                = 182;
    constexpr int transposition        = 183;
    constexpr int rndRangePitch        = 184;
    constexpr int rndRangeVelo         = 185;
    constexpr int rndRangeGate         = 186;
    constexpr int rndRangeProb         = 187;
    constexpr int rndRangeAux          = 188;
    constexpr int auxTarget            = 189;
    constexpr int auxTargetSubSeq      = 190;
    constexpr int auxTargetSubMidi     = 191;
    constexpr int auxTargetSubCC       = 192;
    constexpr int chainerSeqDir        = 193;
    constexpr int chainerStepSize      = 194;
    constexpr int chainerSnapshot      = 195;
    constexpr int chainerFirstStep     = 196;  // 16 entries
    constexpr int midiOutChannel       = 212;
    constexpr int midiOutMute          = 213;
    constexpr int midiChannelLock      = 214;
    constexpr int transpositionOnOff   = 215;

    constexpr int numChainSteps        = 16;
    constexpr int numParams            = 216;

    /** Snapshots of each block's steps, and of the chain. */
    constexpr int numSnapshots         = 8;

    /** The snapshot selectors: the three blocks', then the chain's. */
    constexpr int snapshotSelectors[] = { blockBase (0) + seqSnapshot, blockBase (1) + seqSnapshot,
                                          blockBase (2) + seqSnapshot, chainerSnapshot };

    constexpr bool isSnapshotSelector (int index) noexcept
    {
        for (const int selector : snapshotSelectors)
            if (selector == index)
                return true;

        return false;
    }

    /** Block (0..2) of a per-block index, or -1 for a global one. */
    constexpr int blockOf (int index) noexcept
    {
        return (index >= 0 && index < blockBase (numBlocksWithParams)) ? index / blockStride : -1;
    }
}
