#include "SequencerEngine.h"

#include "ParamIndex.h"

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
    chainer->reset();
    currentStep = 0;

    for (auto& block : blocks)
        block->restart();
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

void SequencerEngine::processSample (juce::MidiBuffer& out, int pos, bool isPlaying, bool beatSynced) noexcept
{
    if (! isPlaying || ! beatSynced || ! run)
        processIdle (out, pos);
    else
        processRunning (out, pos);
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
        // A negative position (pre-roll) never re-phases the chainer.
        const double hostBeat = hostBeatAtBlockStart + (double) pos * hostBeatsPerSample;

        if (hostBeat >= 0.0)
        {
            if (! startedOffBeat)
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

    runningSinceReset = true;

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

    if (target == 2)
    {
        const int sub = auxMidiSubTarget;

        if (sub == 1)
            sendController (out, pos, AuxController::modWheel, channel, (int) (a * 127.0f));
        else if (sub == 2)
            sendController (out, pos, AuxController::pitchBend, channel, a == 0.5f ? 8192 : (int) (a * 16383.0f));
    }
    else if (target == 3)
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

    const bool active = target != 0 && (midiSub != 0 || cc != -1 || seqSub != 0);
    auxActive = active;

    const bool stepDelay = active && target == 1 && seqSub == 1;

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

    updateController (target == 2 && midiSub == 1, modWheelInUse, modWheelResetPending);
    updateController (target == 2 && midiSub == 2, pitchBendInUse, pitchBendResetPending);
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
