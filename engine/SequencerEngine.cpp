#include "SequencerEngine.h"

#include "ParamIndex.h"
#include "PlayModes.h"

#include <limits>

SequencerEngine::SequencerEngine (float rate)
    : sampleRate (rate)
{
    chainer = std::make_unique<BlockChainer> (rate);

    for (auto& block : blocks)
        block = std::make_unique<SeqBlockHandler> (rate);

    scaleMap = std::make_unique<ScaleMap>();
    resetPlayback();
}

void SequencerEngine::setSampleRate (float rate) noexcept
{
    sampleRate = rate;
    chainer->setSampleRate (rate);

    for (auto& block : blocks)
        block->setSampleRate (rate);
}

void SequencerEngine::setTempo (float bpm) noexcept
{
    tempo = bpm;
    chainer->setTempo (bpm);

    for (auto& block : blocks)
        block->setTempo (bpm);
}

void SequencerEngine::alignToHostBeat (double beatPosition) noexcept
{
    chainer->alignToHostBeat (beatPosition);
}

void SequencerEngine::setHostBeat (double beatAtBlockStart, double beatsPerSample) noexcept
{
    hostBeatAtBlockStart = beatAtBlockStart;
    hostBeatsPerSample = beatsPerSample;
    hostBeatKnown = true;
}

void SequencerEngine::setBaseNote (int note) noexcept
{
    for (auto& block : blocks)
        block->setBaseNote (note);
}

void SequencerEngine::resetPlayback() noexcept
{
    runningSinceReset = false;
    startedOffBeat = false;
    startWithinBeatPending = false;
    chainer->reset();
    currentStep = 0;

    for (auto& block : blocks)
        block->restart();
}

void SequencerEngine::holdAtStart() noexcept
{
    // Only the chainer's parameters move anything while nothing runs: a
    // block keeps the state of its restart until it ticks.
    startWithinBeatPending = false;

    if (! chainer->isAtStart())
        chainer->reset();
}

void SequencerEngine::restartDraws() noexcept
{
    const std::uint32_t seed = randomSeed;
    chainer->setDrawSeed (seed);

    for (size_t b = 0; b < blocks.size(); ++b)
        blocks[b]->restartDraws (seed, SeededDraws::blockSite ((int) b));
}

//==============================================================================
int SequencerEngine::mapNote (int rawNote) const noexcept
{
    int n = scaleMap->quantise (rawNote) + root + globalOctaveOffset;

    if (transpositionOn)
        n += transposition;

    return juce::jlimit (0, 127, n);
}

void SequencerEngine::endHeldNote (juce::MidiBuffer& out, int pos) noexcept
{
    const int note = heldNote;

    if (note >= 0)
    {
        // The note-off goes to the channel of its note-on, even if the output
        // channel changed while the note sounded.
        out.addEvent (juce::MidiMessage::noteOff (heldChannel, note, 0.0f), pos);
        heldNote = -1;
    }
}

void SequencerEngine::process (juce::MidiBuffer& out, int begin, int end, bool isPlaying, bool beatSynced) noexcept
{
    if (begin >= end)
        return;

    if (! isPlaying || ! beatSynced || ! run)
    {
        // Only the first idle sample can do anything: it ends the note and
        // puts the controllers to rest, and the ones after it find nothing
        // left to do.
        processIdle (out, begin);
        return;
    }

    for (int pos = begin; pos < end;)
    {
        const auto quiet = quietSamples (pos, end - pos);
        skipQuietSamples (quiet);
        pos += quiet.samples;

        if (pos < end)
            processRunning (out, pos++);
    }
}

SequencerEngine::QuietRun SequencerEngine::quietSamples (int pos, int limit) const noexcept
{
    QuietRun run;

    // The first running sample after a reset decides how the chainer starts.
    if (! runningSinceReset)
        return run;

    int quiet = limit;

    if (hostBeatKnown && chainer->isWaitingForAlignment())
    {
        if (! startedOffBeat)
        {
            // Re-phasing waits for the host to be less than half a beat past
            // a beat (and not before the song's start): nothing happens
            // until the host's next beat, counted a little short so that the
            // sample itself is found one by one.
            const double beat = hostBeatAtBlockStart + (double) pos * hostBeatsPerSample;
            const double next = beat < 0.0 ? 0.0 : std::floor (beat) + 1.0;
            const double fraction = beat - std::floor (beat);

            if (beat >= 0.0 && fraction < 0.5)
                return run;

            if (hostBeatsPerSample <= 0.0)
                return run;

            const double samples = (next - beat) / hostBeatsPerSample - 2.0;
            quiet = samples < (double) quiet ? juce::jmax (0, (int) samples) : quiet;
        }
        else if (chainer->getStepCounter() > 0)
        {
            return run;
        }
    }

    quiet = run.chainerTicks = chainer->quietTicks (quiet, run.chainerPhaseAfter);

    if (quiet == 0)
        return run;

    if (heldNote >= 0)
        quiet = juce::jmin (quiet, juce::jmax (0, gateCountdown - 1));

    if (quiet == 0)
        return run;

    const auto& block = *blocks[(size_t) juce::jlimit (0, numBlocks - 1, chainer->getCurrentBlock())];
    run.samples = run.blockTicks = block.quietTicks (quiet, run.blockPhaseAfter);
    return run;
}

void SequencerEngine::skipQuietSamples (const QuietRun& run) noexcept
{
    const int n = run.samples;

    if (n <= 0)
        return;

    if (n == run.chainerTicks)
        chainer->skipQuietTicks (run.chainerPhaseAfter);
    else
        chainer->skipQuietTicks (n);

    auto& block = getBlock (chainer->getCurrentBlock());

    if (n == run.blockTicks)
        block.skipQuietTicks (run.blockPhaseAfter);
    else
        block.skipQuietTicks (n);

    gateCountdown = juce::jmax (gateCountdown - n, -1);
}

void SequencerEngine::relocate (juce::MidiBuffer& out, int pos, double hostBeat) noexcept
{
    if (! runningSinceReset || hostBeat < 0.0)
        return;

    endHeldNote (out, pos);

    const double fraction = hostBeat - std::floor (hostBeat);

    if (chainer->getStepCounter() < 0)
    {
        // Still waiting for the first chain step of a start within a beat.
        chainer->startBeforeFirstStep (fraction);
        return;
    }

    // A chain step begins (stepLength - 1) beats after the host's beat; a
    // place just after the beat but before that still belongs to the chain
    // step of the beat before.
    const double offset = (double) BlockChainer::stepLength - 1.0;
    const double phase = fraction <= offset ? fraction + 1.0 : fraction;
    chainer->relocate (phase);
    startedOffBeat = false;

    // The block of the current chain step, as far on as the samples since
    // that chain step's first sample take it.
    auto& block = getBlock (chainer->getCurrentBlock());
    block.restart();
    const double increment = chainer->getBeatIncrement();

    if (increment > 0.0)
    {
        const double ticks = std::ceil ((phase - offset) / increment) - 1.0;
        block.advanceSilently (ticks > 0.0 ? (int) juce::jmin (ticks, (double) std::numeric_limits<int>::max()) : 0);
    }

    currentStep = block.getPosition();
}

void SequencerEngine::processIdle (juce::MidiBuffer& out, int pos) noexcept
{
    endHeldNote (out, pos);

    if (! idleResetMark)
    {
        const int channel = midiChannel;

        if (modWheelInUse)
            sendRest (out, pos, AuxController::modWheel, channel);

        if (pitchBendInUse)
            sendRest (out, pos, AuxController::pitchBend, channel);

        idleResetMark = true;
        resetPlayback();
    }

    // Whatever the aux lane moved since the last rest goes back to rest, also
    // when it stopped running without the transport stopping (trigger mode)
    // or when its assignment changed just before a stop.
    sendRestOnMovedChannels (out, pos, AuxController::modWheel);
    sendRestOnMovedChannels (out, pos, AuxController::pitchBend);
}

void SequencerEngine::processRunning (juce::MidiBuffer& out, int pos) noexcept
{
    if (hostBeatKnown && chainer->isWaitingForAlignment())
    {
        // A negative position (pre-roll) never re-phases the chainer. A sum
        // that misses a whole beat by its rounding is on the beat.
        double hostBeat = hostBeatAtBlockStart + (double) pos * hostBeatsPerSample;

        if (const double whole = std::round (hostBeat); std::abs (hostBeat - whole) < beatRounding)
            hostBeat = whole;

        if (hostBeat >= 0.0)
        {
            if (startWithinBeatPending && ! runningSinceReset)
            {
                chainer->startBeforeFirstStep (hostBeat - std::floor (hostBeat));
                getBlock (chainer->getCurrentBlock()).silenceUntilRestart();
            }
            else if (! startedOffBeat)
            {
                chainer->alignToHostBeat (hostBeat);

                // A start in the second half of a beat (a trigger key while
                // the host plays): the first block plays a whole beat from
                // the start, and the chain step after it is re-phased
                // wherever it falls, so that the next one follows the host's
                // next beat.
                startedOffBeat = ! runningSinceReset && chainer->isWaitingForAlignment();
            }
            else if (chainer->getStepCounter() > 0)
            {
                chainer->alignToHostBeatAnywhere (hostBeat);
                startedOffBeat = false;
            }
        }
    }

    // A playback starts here: its draws begin under the seed it has now.
    if (! runningSinceReset)
        restartDraws();

    runningSinceReset = true;
    startWithinBeatPending = false;

    if (chainer->tick())
        getBlock (chainer->getCurrentBlock()).restart();

    auto& block = getBlock (chainer->getCurrentBlock());
    block.tick();

    gateCountdown = juce::jmax (gateCountdown - 1, -1);   // never wraps in long sessions

    if (gateCountdown <= 0)
        endHeldNote (out, pos);

    if (block.hasNewStep())
    {
        block.clearNewStep();
        endHeldNote (out, pos);

        int note = -1;
        float velocity = 0.0f;
        float auxValue = 0.0f;

        if (block.evaluateStep (note, velocity, gateCountdown, auxValue))
        {
            const int finalNote = mapNote (note);

            if (! mute)
            {
                if (auxActive)
                    sendAux (out, pos, auxValue);

                const int channel = midiChannel;
                out.addEvent (juce::MidiMessage::noteOn (channel, finalNote, velocity), pos);
                heldNote = finalNote;
                heldChannel = channel;
            }
        }

        const int channel = midiChannel;

        if (modWheelResetPending)
        {
            sendRest (out, pos, AuxController::modWheel, channel);
            sendRestOnMovedChannels (out, pos, AuxController::modWheel);
            modWheelResetPending = false;
        }

        if (pitchBendResetPending)
        {
            sendRest (out, pos, AuxController::pitchBend, channel);
            sendRestOnMovedChannels (out, pos, AuxController::pitchBend);
            pitchBendResetPending = false;
        }
    }

    currentStep = block.getPosition();
}

//==============================================================================
void SequencerEngine::sendAux (juce::MidiBuffer& out, int pos, float a) noexcept
{
    a = juce::jlimit (0.0f, 1.0f, a);
    const int channel = midiChannel;
    const int target = auxTarget;

    if (target == AuxTarget::midi)
    {
        const int sub = auxMidiSubTarget;

        if (sub == AuxTarget::modWheel)
            sendController (out, pos, AuxController::modWheel, channel, (int) (a * 127.0f));
        else if (sub == AuxTarget::pitchBend)
            sendController (out, pos, AuxController::pitchBend, channel, a == 0.5f ? 8192 : (int) (a * 16383.0f));
    }
    else if (target == AuxTarget::controller)
    {
        const int cc = auxCCNumber;

        if (cc >= 0)
            out.addEvent (juce::MidiMessage::controllerEvent (channel, cc, (int) (a * 127.0f)), pos);
    }
}

void SequencerEngine::sendController (juce::MidiBuffer& out, int pos, AuxController controller,
                                      int channel, int value) noexcept
{
    const bool modWheel = controller == AuxController::modWheel;
    auto& moved = modWheel ? modWheelMovedChannels : pitchBendMovedChannels;
    const auto bit = (juce::uint16) (1u << (channel - 1));

    if (modWheel)
        out.addEvent (juce::MidiMessage::controllerEvent (channel, 1, value), pos);
    else
        out.addEvent (juce::MidiMessage::pitchWheel (channel, value), pos);

    const bool atRest = modWheel ? value == 0 : value == 8192;
    moved = atRest ? (juce::uint16) (moved & ~bit) : (juce::uint16) (moved | bit);
}

void SequencerEngine::sendRest (juce::MidiBuffer& out, int pos, AuxController controller, int channel) noexcept
{
    sendController (out, pos, controller, channel, controller == AuxController::modWheel ? 0 : 8192);
}

void SequencerEngine::sendRestOnMovedChannels (juce::MidiBuffer& out, int pos, AuxController controller) noexcept
{
    const auto moved = controller == AuxController::modWheel ? modWheelMovedChannels : pitchBendMovedChannels;

    if (moved == 0)
        return;

    for (int channel = 1; channel <= 16; ++channel)
        if ((moved & (1u << (channel - 1))) != 0)
            sendRest (out, pos, controller, channel);
}

void SequencerEngine::updateAux() noexcept
{
    const int target = auxTarget;
    const int seqSub = auxSeqSubTarget;
    const int midiSub = auxMidiSubTarget;
    const int cc = auxCCNumber;

    const bool active = target != AuxTarget::none && (midiSub != 0 || cc != -1 || seqSub != 0);
    auxActive = active;

    const bool stepDelay = active && target == AuxTarget::sequencer && seqSub == AuxTarget::stepDelay;

    for (auto& block : blocks)
        block->setAuxDelayMode (stepDelay);

    auto updateController = [] (bool now, RelaxedAtomic<bool>& inUse, RelaxedAtomic<bool>& resetPending)
    {
        if (now)
        {
            inUse = true;
            resetPending = false;
        }
        else
        {
            resetPending = inUse.get();
            inUse = false;
        }
    };

    updateController (target == AuxTarget::midi && midiSub == AuxTarget::modWheel, modWheelInUse, modWheelResetPending);
    updateController (target == AuxTarget::midi && midiSub == AuxTarget::pitchBend, pitchBendInUse, pitchBendResetPending);
}

//==============================================================================
void SequencerEngine::handlePlayParameter (int index, float x) noexcept
{
    chainer->parameterChanged (index, x);

    switch (index)
    {
        case ParamIndex::trigMode:       triggerMode = (int) x; break;
        case ParamIndex::midiOutChannel: midiChannel = juce::jlimit (1, 16, (int) x + 1); break;
        case ParamIndex::midiOutMute:    mute = x > 0.0f; break;
        default: break;
    }
}

void SequencerEngine::handleParameter (int index, float x) noexcept
{
    const int blockIndex = ParamIndex::blockOf (index);

    if (blockIndex >= 0)
    {
        auto& block = *blocks[(size_t) blockIndex];
        const int offset = index - ParamIndex::blockBase (blockIndex);

        if (offset == ParamIndex::seqSize)
            block.setSize ((int) x + 1);
        else if (offset == ParamIndex::seqDir)
            block.setDirection ((int) x);
        else if (offset == ParamIndex::seqSnapshot)
            block.setCurrentSnapshot ((int) x);
        else
        {
            const int stepOffset = offset - ParamIndex::firstStep;
            block.setStepValue (stepOffset % ParamIndex::numStepsPerBlock, x,
                                stepOffset / ParamIndex::numStepsPerBlock);
        }

        return;
    }

    switch (index)
    {
        case ParamIndex::root:               root = (int) x; break;
        case ParamIndex::scale:              scaleIndex = (int) x; scaleMap->setScale (x); break;
        case ParamIndex::globalOctave:       globalOctaveOffset = (int) x * 12 - 24; break;
        case ParamIndex::transpositionOnOff: transpositionOn = x > 0.0f; break;
        case ParamIndex::transposition:      transposition = (int) x - 12; break;
        case ParamIndex::swing:
            for (auto& block : blocks)
                block->setSwing (x);
            break;
        case ParamIndex::auxTarget:          auxTarget = (int) x; updateAux(); break;
        case ParamIndex::auxTargetSubSeq:    auxSeqSubTarget = (int) x; updateAux(); break;
        case ParamIndex::auxTargetSubMidi:   auxMidiSubTarget = (int) x; updateAux(); break;
        case ParamIndex::auxTargetSubCC:     auxCCNumber = (int) x - 1; updateAux(); break;
        default: break;
    }
}
