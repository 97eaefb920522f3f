#pragma once

#include "BlockChainer.h"
#include "RelaxedAtomic.h"
#include "ScaleMap.h"
#include "SeqBlockHandler.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <memory>

/** The real-time core: drives the chainer and the blocks sample by sample
    and writes every outgoing MIDI message. Parameter changes may arrive on
    any thread; everything they touch is a single relaxed atomic word. */
class SequencerEngine
{
public:
    static constexpr int numBlocks = 8;

    explicit SequencerEngine (float sampleRate);

    void setSampleRate (float rate) noexcept;
    void setTempo (float bpm) noexcept;
    void alignToHostBeat (double beatPosition) noexcept;

    /** The host's beat position at the first sample of the coming block and
        its advance per sample. While the chainer waits to be re-phased after
        a chain step, the first running sample whose host position allows it
        re-phases it, from the host's position at that very sample: the
        result is the same wherever the host's blocks begin and however long
        they are. */
    void setHostBeat (double beatAtBlockStart, double beatsPerSample) noexcept;
    /** No host position for the coming block: the chainer runs on alone. */
    void clearHostBeat() noexcept                 { hostBeatKnown = false; }

    /** The samples [begin, end) of an audio block. The clocks move from one
        sample at which something can happen to the next in one go, with the
        very additions, in the very order, that ticking them sample by sample
        makes, so the messages are the same for any way a block is split. */
    void process (juce::MidiBuffer& out, int begin, int end, bool isPlaying, bool beatSynced) noexcept;

    /** One sample position of an audio block. */
    void processSample (juce::MidiBuffer& out, int samplePosition, bool isPlaying, bool beatSynced) noexcept
    {
        process (out, samplePosition, samplePosition + 1, isPlaying, beatSynced);
    }

    /** The host jumped (a loop, a locate while playing) to `hostBeat` at
        `samplePosition`. A running sequence ends its note there, re-phases
        the chainer to the host's place in the beat and puts the playing
        block on the step an uninterrupted run has at that place, so the
        following steps fall on the host's grid. The chain position goes on. */
    void relocate (juce::MidiBuffer& out, int samplePosition, double hostBeat) noexcept;

    /** The transport starts within a beat (not on one): the first running
        sample leaves the chain waiting for the host's next beat, silent
        until then, and its first chain step (the chain's first position)
        comes just after that beat, where every later chain step comes.
        A reset before that running sample cancels it. */
    void startWithinBeat() noexcept               { startWithinBeatPending = true; }

    /** Host positions this close to a whole beat count as on it: what the
        sums of a beat position and sample offsets may be off by. */
    static constexpr double beatRounding = 1.0e-9;

    /** Chain to its first position, every block to its start, current step 0. */
    void resetPlayback() noexcept;

    /** Not running, kept where resetPlayback put it: a change of the
        chainer's parameters that moved its position is undone and a start
        within a beat is forgotten, so that the next run starts exactly as
        one right after the reset would. Cheap when nothing moved. */
    void holdAtStart() noexcept;

    /** The seed of the playback's random draws (any thread): 0 leaves them
        to system-seeded generators; any other value makes every playback
        from the same host position draw the same. It takes effect at the
        first running sample after a reset, where every draw site starts
        again from its first draw. */
    void setRandomSeed (std::uint32_t seed) noexcept  { randomSeed = seed; }
    std::uint32_t getRandomSeed() const noexcept      { return randomSeed; }

    /** Parameter changes, by parameter table index and real value. */
    void handleParameter (int paramIndex, float value) noexcept;
    void handlePlayParameter (int paramIndex, float value) noexcept;

    void setRun (bool shouldRun) noexcept         { run = shouldRun; }
    /** A TriggerMode value (others play as "Normal"). */
    int getTriggerMode() const noexcept           { return triggerMode; }
    void clearIdleResetMark() noexcept            { idleResetMark = false; }

    /** The note mapped through scale, root, global octave and transposition. */
    int mapNote (int rawNote) const noexcept;

    // Read access for the editor and the processor.
    int getCurrentStep() const noexcept           { return currentStep; }
    int getChainPosition() const noexcept         { return chainer->getPosition(); }
    int getCurrentBlockIndex() const noexcept     { return chainer->getCurrentBlock(); }
    int getMidiChannel() const noexcept           { return midiChannel; }
    int getHeldNote() const noexcept              { return heldNote; }
    bool isMuted() const noexcept                 { return mute; }
    bool isAuxActive() const noexcept             { return auxActive; }
    bool isTranspositionOn() const noexcept       { return transpositionOn; }
    int getTransposition() const noexcept         { return transposition; }
    int getGlobalOctaveOffset() const noexcept    { return globalOctaveOffset; }
    int getRoot() const noexcept                  { return root; }
    float getTempo() const noexcept               { return tempo; }

    BlockChainer& getChainer() noexcept           { return *chainer; }
    SeqBlockHandler& getBlock (int index) noexcept { return *blocks[(size_t) juce::jlimit (0, numBlocks - 1, index)]; }
    const ScaleMap& getScaleMap() const noexcept  { return *scaleMap; }

    /** Gives the base note to all blocks. */
    void setBaseNote (int note) noexcept;

private:
    void processIdle (juce::MidiBuffer& out, int pos) noexcept;
    /** Every draw site back to its first draw under the current seed. */
    void restartDraws() noexcept;
    void processRunning (juce::MidiBuffer& out, int pos) noexcept;
    /** A run of samples during which running would only advance the clocks
        and count down the gate, with the clocks' phases after it where they
        were computed (each clock's run is computed once). */
    struct QuietRun
    {
        int samples = 0;
        int chainerTicks = -1;           // the run the chainer's phase is for, or -1
        double chainerPhaseAfter = 0.0;
        int blockTicks = -1;             // the run the block's phase is for, or -1
        float blockPhaseAfter = 0.0f;
    };

    /** The quiet samples from pos on, at most `limit`. */
    QuietRun quietSamples (int pos, int limit) const noexcept;
    void skipQuietSamples (const QuietRun&) noexcept;
    void endHeldNote (juce::MidiBuffer& out, int pos) noexcept;
    void sendAux (juce::MidiBuffer& out, int pos, float auxValue) noexcept;
    void updateAux() noexcept;

    /** Controllers the aux lane moves, and the channels on which they are
        away from rest, so that a rest value reaches every channel it must even
        when the output channel changed in between. Audio thread only. */
    enum class AuxController { modWheel, pitchBend };
    void sendController (juce::MidiBuffer& out, int pos, AuxController, int channel, int value) noexcept;
    void sendRest (juce::MidiBuffer& out, int pos, AuxController, int channel) noexcept;
    void sendRestOnMovedChannels (juce::MidiBuffer& out, int pos, AuxController) noexcept;

    RelaxedAtomic<float> sampleRate;
    RelaxedAtomic<float> tempo { 120.0f };
    RelaxedAtomic<std::uint32_t> randomSeed { 0 };
    RelaxedAtomic<int> currentStep { 0 };
    RelaxedAtomic<bool> mute { false };
    RelaxedAtomic<bool> transpositionOn { true };
    int gateCountdown = 0;
    RelaxedAtomic<int> heldNote { -1 };
    int heldChannel = 1;                   // channel the held note was sent on
    RelaxedAtomic<int> midiChannel { 1 };
    RelaxedAtomic<int> triggerMode { 0 };
    RelaxedAtomic<bool> run { true };
    RelaxedAtomic<bool> idleResetMark { false };
    RelaxedAtomic<bool> auxActive { false };
    std::unique_ptr<BlockChainer> chainer;
    std::array<std::unique_ptr<SeqBlockHandler>, numBlocks> blocks;
    RelaxedAtomic<int> globalOctaveOffset { 0 };
    RelaxedAtomic<int> transposition { 0 };
    RelaxedAtomic<int> root { 0 };
    RelaxedAtomic<int> scaleIndex { 0 };
    RelaxedAtomic<int> auxTarget { 0 }, auxSeqSubTarget { 0 }, auxMidiSubTarget { 0 }, auxCCNumber { 0 };
    RelaxedAtomic<bool> modWheelInUse { false }, pitchBendInUse { false };
    RelaxedAtomic<bool> modWheelResetPending { false }, pitchBendResetPending { false };
    std::unique_ptr<ScaleMap> scaleMap;
    juce::uint16 modWheelMovedChannels = 0, pitchBendMovedChannels = 0;   // bit c-1 for channel c

    // The host's position for the block being processed; audio thread only.
    bool hostBeatKnown = false;
    double hostBeatAtBlockStart = 0.0, hostBeatsPerSample = 0.0;
    bool runningSinceReset = false;     // a running sample came since the last resetPlayback
    bool startedOffBeat = false;        // it came in the second half of a beat; no chain step yet
    bool startWithinBeatPending = false;

    JUCE_DECLARE_NON_COPYABLE (SequencerEngine)
};
