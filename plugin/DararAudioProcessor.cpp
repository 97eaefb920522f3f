#include "DararAudioProcessor.h"

#include "engine/ParamIndex.h"
#include "gui/DararAudioProcessorEditor.h"

namespace
{
    enum TimerIds
    {
        undoTransactionTimer = 0,
        messageThreadTimer   = 2,   // MIDI transposition, GUI mirrors
        baseNoteTimer        = 3
    };

    constexpr int midiBufferCapacityBytes = 8192;

    // The message-thread timer polls every 10 ms while something arrives
    // (transposition keys, MIDI input, changes from other threads) and every
    // 40 ms once a turn found nothing to do.
    constexpr int messageThreadBusyMs  = 10;
    constexpr int messageThreadQuietMs = 40;
}

DararAudioProcessor::DararAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    versionString = "1.1.7";

    const auto rate = getSampleRate();
    currentSampleRate = rate > 0.0 ? (float) rate : 44100.0f;
    currentTempo = 120.0f;
    transport.setSampleRate (currentSampleRate);
    hostSampleRate = currentSampleRate;

    engine = std::make_unique<SequencerEngine> (currentSampleRate);

    transportStopped = false;
    midiActivity = 0;
    beatSynced = false;
    allNotesOffSent = false;
    stopCountdown = stopCountdownBlocks;
    outputMidi.ensureSize (midiBufferCapacityBytes);

    createParameters (*this);
    loadSettings();

    setSnapshotSyncReady (true);

    stopTimer (undoTransactionTimer);
    startTimer (messageThreadTimer, messageThreadBusyMs);
    startTimer (baseNoteTimer, 300);
}

DararAudioProcessor::~DararAudioProcessor()
{
    stopTimer (undoTransactionTimer);
    stopTimer (messageThreadTimer);
    stopTimer (baseNoteTimer);
    destroyValueTreeState();
    engine.reset();
}

const juce::String DararAudioProcessor::getName() const
{
    return "QV-KRT_free";
}

bool DararAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    return layouts.inputBuses.isEmpty()
        && (out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo());
}

void DararAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const auto rate = (float) sampleRate;

    if (rate != currentSampleRate)
    {
        currentSampleRate = rate;
        engine->setSampleRate (rate);
    }

    transport.setSampleRate (sampleRate);
    hostSampleRate = sampleRate > 0.0 ? sampleRate : 44100.0;

    // Room for a note-on, a note-off and two controller messages at every
    // step plus the stop sweep, so the audio thread never grows the buffer.
    outputMidi.ensureSize ((size_t) juce::jmax (midiBufferCapacityBytes, maximumExpectedSamplesPerBlock * 16));
}

//==============================================================================
void DararAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();   // the plug-in never makes sound
    bypassActive = false;

    const int numSamples = buffer.getNumSamples();
    const auto* head = getPlayHead();
    const auto host = head != nullptr ? transport.update (head->getPosition(), numSamples)
                                      : transport.updateWithoutPlayHead (numSamples);
    const bool isPlaying = host.isPlaying;

    if (isPlaying)
    {
        const auto t = (float) host.bpm;

        if (host.hasTempo && t != currentTempo && host.bpm > 0.0)
        {
            currentTempo = t;
            engine->setTempo (t);
        }

        if (host.hasBeatPosition)
        {
            const auto p = host.beatPosition;

            // Only the position within the beat matters. It is taken in
            // double precision: a float beat position has lost too much of
            // its fraction after a few thousand beats to place the chain
            // step after the host's beat.
            if (p >= 0.0 && (float) (p - std::floor (p)) < 0.1f)
                beatSynced = true;

            // The engine re-phases its chainer from the host's position at
            // the sample after each chain step, not at block starts, so that
            // the output is the same for every block size.
            const double bpm = host.hasTempo && host.bpm > 0.0 ? host.bpm : (double) currentTempo;
            engine->setHostBeat (p, bpm / (60.0 * hostSampleRate));
        }
        else
        {
            engine->clearHostBeat();
        }

        if (transportStopped)
        {
            engine->clearIdleResetMark();
            transportStopped = false;
            allNotesOffSent = false;
            stopCountdown = stopCountdownBlocks;
        }
    }
    else if (! transportStopped)
    {
        engine->resetPlayback();
        transportStopped = true;
        beatSynced = false;
        midiTriggerLatch = false;
        midiGateHeld = false;
    }

    outputMidi.clear();

    if (! allNotesOffSent)
    {
        // The trigger flags as they stood before this block's MIDI.
        switch (engine->getTriggerMode())
        {
            case 1:
                engine->setRun (midiTriggerLatch);
                break;
            case 2:
                engine->setRun (midiGateHeld);
                if (! midiGateHeld)
                    engine->resetPlayback();
                break;
            default:
                engine->setRun (true);
                break;
        }

        auto next = midi.cbegin();
        const auto end = midi.cend();

        for (int i = 0; i < numSamples; ++i)
        {
            for (; next != end && (*next).samplePosition <= i; ++next)
            {
                const auto event = *next;
                handleIncomingEvent (event.data, event.numBytes);
            }

            engine->processSample (outputMidi, i, isPlaying, beatSynced);
        }
    }

    if (! isPlaying && ! allNotesOffSent)
    {
        if (--stopCountdown <= 0)
        {
            if (numSamples >= sweepLength)
                appendAllNoteOffs (outputMidi);

            allNotesOffSent = true;
        }
    }

    // Incoming MIDI is never passed through. Copying (rather than swapping)
    // keeps the pre-sized buffer ours, so no block ever has to grow it.
    midi.clear();
    midi.addEvents (outputMidi, 0, -1, 0);
}

void DararAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    buffer.clear();
    outputMidi.clear();

    // Entering bypass ends the sounding note (and rests the controllers the
    // aux lane moved) at once; while bypassed nothing is sent and incoming
    // MIDI is not passed through. Leaving it starts over as a transport start
    // does: the sequencer waits for the next beat.
    if (! bypassActive)
    {
        bypassActive = true;
        engine->processSample (outputMidi, 0, false, false);
        transportStopped = true;
        beatSynced = false;
        allNotesOffSent = false;
        stopCountdown = stopCountdownBlocks;
    }

    midi.clear();
    midi.addEvents (outputMidi, 0, -1, 0);
}

void DararAudioProcessor::handleIncomingEvent (const juce::uint8* data, int numBytes) noexcept
{
    if (numBytes <= 0)
        return;

    midiActivityPending.store (true, std::memory_order_relaxed);

    const auto status = data[0];
    const auto kind = status & 0xf0;

    if (kind == 0x90 && numBytes >= 3 && data[2] > 0)
    {
        midiTriggerLatch = true;
        midiGateHeld = true;

        const int note = data[1];
        const int centre = getTranspositionCentreKey();

        if (isTranspositionEnabled() && note >= centre - 12 && note <= centre + 12)
        {
            pendingTranspositionStep.store (note - centre + 12, std::memory_order_relaxed);
            transpositionPending.store (true, std::memory_order_release);
        }
    }
    else if (kind == 0x80 || (kind == 0x90 && numBytes >= 3 && data[2] == 0))
    {
        midiGateHeld = false;
    }
    // Controllers (all-notes-off included), MIDI Stop and everything else are ignored.
}

//==============================================================================
void DararAudioProcessor::parameterChanged (const juce::String& parameterID, float x)
{
    const int index = getParamIndex (parameterID);

    if (index < 0)
        return;

    engine->handlePlayParameter (index, x);
    engine->handleParameter (index, x);
    routeToSnapshots (index, x);

    switch (index)
    {
        case ParamIndex::root:            rootMirror = (int) x; break;
        case ParamIndex::scale:           scaleMirror = (int) x; break;
        case ParamIndex::transposition:   transpositionMirror = (int) x; break;
        case ParamIndex::midiChannelLock: midiChannelLock = x > 0.0f; break;
        default: break;
    }

    // 50 ms after the last change of a burst the undo manager starts a new
    // transaction. Timers belong to the message thread; a change from any
    // other thread asks timer 2 to restart the undo timer.
    if (juce::MessageManager::existsAndIsCurrentThread())
        startTimer (undoTransactionTimer, 50);
    else
        undoRestartPending.store (true, std::memory_order_relaxed);
}

void DararAudioProcessor::sendStepValueToEngine (int index, float x)
{
    const int position = index - ParamIndex::chainerFirstStep;

    if (juce::isPositiveAndBelow (position, ParamIndex::numChainSteps))
    {
        // A chain step that the chainer already holds is not sent again: a
        // change of the first step also moves the chain position (and a
        // random walk), which a recall of an equal value must not do.
        auto& chainer = engine->getChainer();

        if (chainer.getChainEntry (chainer.getCurrentSnapshot(), position) == juce::jlimit (0, 2, (int) x))
            return;
    }

    engine->handlePlayParameter (index, x);
    engine->handleParameter (index, x);
}

void DararAudioProcessor::applyPendingTransposition()
{
    if (! transpositionPending.exchange (false, std::memory_order_acquire))
        return;

    const int step = juce::jlimit (0, 24, pendingTranspositionStep.load (std::memory_order_relaxed));
    setParamValueAt (ParamIndex::transposition, (float) step / 24.0f);
}

void DararAudioProcessor::timerCallback (int timerID)
{
    switch (timerID)
    {
        case undoTransactionTimer:
            beginUndoTransaction();
            stopTimer (undoTransactionTimer);
            break;

        case messageThreadTimer:
        {
            bool busy = transpositionPending.load (std::memory_order_relaxed);
            applyPendingTransposition();
            getSnapshotTrees().synchronise();

            if (undoRestartPending.exchange (false, std::memory_order_relaxed))
            {
                busy = true;
                startTimer (undoTransactionTimer, 50);
            }

            if (midiActivityPending.exchange (false, std::memory_order_relaxed))
            {
                busy = true;
                midiActivity = 1;
            }

            // The mirrors' Values notify their listeners only when they change.
            busy = busy || (int) rootValue.getValue() != rootMirror.get()
                        || (int) scaleValue.getValue() != scaleMirror.get()
                        || (int) transpositionValue.getValue() != transpositionMirror.get();
            rootValue = rootMirror.get();
            scaleValue = scaleMirror.get();
            transpositionValue = transpositionMirror.get();

            if (const int interval = busy ? messageThreadBusyMs : messageThreadQuietMs;
                getTimerInterval (messageThreadTimer) != interval)
                startTimer (messageThreadTimer, interval);
            break;
        }

        case baseNoteTimer:
            if (const int note = getBaseNote(); note != 0)
                engine->setBaseNote (note);
            break;

        default:
            break;
    }
}

//==============================================================================
juce::AudioProcessorEditor* DararAudioProcessor::createEditor()
{
    return new DararAudioProcessorEditor (*this);
}

//==============================================================================
// Called by the plug-in wrappers.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new DararAudioProcessor();
}
