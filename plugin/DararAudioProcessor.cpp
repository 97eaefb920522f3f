#include "DararAudioProcessor.h"
#include "TransportDecisionsPerBlock.h"

#include "engine/ParamIndex.h"
#include "gui/DararAudioProcessorEditor.h"

namespace
{
    enum TimerIds
    {
        undoTransactionTimer = 0,
        messageThreadTimer   = 2    // MIDI transposition, GUI mirrors, host reports, base note
    };

    constexpr int midiBufferCapacityBytes = 8192;

    // The message-thread timer polls every 10 ms while something arrives
    // (transposition keys, MIDI input, changes from other threads) and stops
    // once a turn finds nothing to do. Work from the message thread restarts
    // it at once; work left by other threads (the audio thread checks at the
    // end of every block) through the process's MessageWorkWatcher. An idle
    // plug-in posts no messages.
    constexpr int messageThreadBusyMs  = 10;
}

DararAudioProcessor::DararAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    versionString = JucePlugin_VersionString;   // the project's version, from CMake

    const auto rate = getSampleRate();
    currentSampleRate = rate > 0.0 ? (float) rate : 44100.0f;
    transport.setSampleRate (currentSampleRate);
    decisions.setSampleRate (currentSampleRate);

    engine = std::make_unique<SequencerEngine> (currentSampleRate);

    midiActivity = 0;
    outputMidi.ensureSize (midiBufferCapacityBytes);

    createParameters (*this);
    loadSettings();

    setSnapshotSyncReady (true);
    resetUndoBaseline();

    // LV2 hosts learn parameter values only from what the plug-in reports,
    // and the wrapper does not answer a host's request for them: report all.
    if (wrapperType == wrapperType_LV2)
        markAllParametersForHost();

    stopTimer (undoTransactionTimer);
    startTimer (messageThreadTimer, messageThreadBusyMs);
    messageWorkWatcher->add (messageWorkLink);
}

DararAudioProcessor::~DararAudioProcessor()
{
    messageWorkWatcher->remove (messageWorkLink);
    messageWorkLink.cancelPendingUpdate();
    stopTimer (undoTransactionTimer);
    stopTimer (messageThreadTimer);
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
    decisions.setSampleRate (sampleRate);
    stepRecorder.prepare (sampleRate);

    // Room for a note-on, a note-off and two controller messages at every
    // step plus the stop sweep, so the audio thread never grows the buffer.
    outputMidi.ensureSize ((size_t) juce::jmax (midiBufferCapacityBytes, maximumExpectedSamplesPerBlock * 16));
}

//==============================================================================
void DararAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();   // the plug-in never makes sound

    const int numSamples = buffer.getNumSamples();
    const auto* head = getPlayHead();
    const auto host = head != nullptr ? transport.update (head->getPosition(), numSamples)
                                      : transport.updateWithoutPlayHead (numSamples);
    const auto block = decisions.nextBlock (host, numSamples, engine->getTriggerMode());

    outputMidi.clear();
    applyTransport (block);
    stepRecorder.processIncoming (midi, numSamples, *engine);

    if (block.runsEngine)
    {
        applyGate (block.gate);

        // Incoming notes only set the trigger flags for the next block and
        // hand a transposition to the message thread: the engine's output in
        // this block does not depend on where they fall in it.
        for (const auto event : midi)
            if (event.samplePosition < numSamples)
                handleIncomingEvent (event.data, event.numBytes);

        // Bound controllers take effect at their sample positions.
        midiLearn.process (midi, 0, block.runFrom, false, [&] (int a, int b) { engine->process (outputMidi, a, b, block.playing, false); });
        midiLearn.process (midi, block.runFrom, numSamples, true, [&] (int a, int b) { engine->process (outputMidi, a, b, block.playing, block.synced); });
    }
    else
    {
        midiLearn.process (midi, 0, numSamples, true, [] (int, int) {});
    }

    if (block.sweep)
        appendAllNoteOffs (outputMidi);

    sendOutput (midi);

    // What this block left for the message thread (incoming notes, recalls,
    // reports for the host) reaches it through the watcher: no lock, no wait.
    if (hasMessageThreadWork())
        messageWorkWatcher->requestCheck();
}

inline void DararAudioProcessor::applyTransport (const TransportDecisions::Block& block) noexcept
{
    if (block.tempoChanged)
        engine->setTempo (block.tempo);

    if (block.hostBeatKnown)
        engine->setHostBeat (block.beatAtStart, block.beatsPerSample);
    else if (block.playing)
        engine->clearHostBeat();

    switch (block.relocation)
    {
        case TransportDecisions::Relocation::jump:
            engine->relocate (outputMidi, 0, block.relocationBeat);
            break;
        case TransportDecisions::Relocation::backToSongStart:
            engine->processSample (outputMidi, 0, false, false);
            engine->resetPlayback();
            break;
        case TransportDecisions::Relocation::none:
            break;
    }

    if (block.startWithinBeat)
        engine->startWithinBeat();

    if (block.transportStarted)
        engine->clearIdleResetMark();

    if (block.transportStopped)
        engine->resetPlayback();
}

inline void DararAudioProcessor::sendOutput (juce::MidiBuffer& midi) noexcept
{
    // Incoming MIDI is never passed through. Copying (rather than swapping)
    // keeps the pre-sized buffer ours, so no block ever has to grow it; most
    // blocks send nothing and copy nothing.
    midi.clear();

    if (! outputMidi.data.isEmpty())
        midi.addEvents (outputMidi, 0, -1, 0);
}

inline void DararAudioProcessor::applyGate (TransportDecisions::Gate gate) noexcept
{
    using Gate = TransportDecisions::Gate;
    engine->setRun (gate == Gate::open);

    if (gate == Gate::closing)
        engine->resetPlayback();
    else if (gate == Gate::closed)
        engine->holdAtStart();
}

void DararAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    buffer.clear();
    outputMidi.clear();

    // Entering bypass ends the sounding note (and rests the controllers the
    // aux lane moved) at once; while bypassed nothing is sent and incoming
    // MIDI is not passed through. Leaving it starts over as a transport start
    // does: the sequencer waits for the next beat.
    if (decisions.bypassBlock())
        engine->processSample (outputMidi, 0, false, false);

    sendOutput (midi);

    if (hasMessageThreadWork())
        messageWorkWatcher->requestCheck();
}

void DararAudioProcessor::handleIncomingEvent (const juce::uint8* data, int numBytes) noexcept
{
    if (numBytes <= 0)
        return;

    midiActivityPending.store (true, std::memory_order_relaxed);

    if (stepRecorder.isRecording())
        return;     // notes are recorded, not played along with

    const auto status = data[0];
    const auto kind = status & 0xf0;

    if (kind == 0x90 && numBytes >= 3 && data[2] > 0)
    {
        decisions.keyDown();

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
        decisions.keyUp();
    }
    // Controllers (all-notes-off included), MIDI Stop and everything else are ignored.
}

//==============================================================================
void DararAudioProcessor::parameterChangedAt (int index, float x)
{
    if (! juce::isPositiveAndBelow (index, ParamIndex::numParams))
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

    undoableChangeMade();
}

void DararAudioProcessor::undoableChangeMade()
{
    // 50 ms after the last change of a burst the undo step closes. Timers
    // belong to the message thread; a change from any other thread asks
    // timer 2 to restart the undo timer.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        startTimer (undoTransactionTimer, 50);
        wakeMessageThreadTimer();   // mirrors and the host's report follow within one turn
    }
    else
    {
        undoRestartPending.store (true, std::memory_order_relaxed);
        messageWorkWatcher->requestCheck();
    }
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
            if (stateRestoresRunning.load() > 0)
                break;   // the restore is one step: the timer fires again

            beginUndoTransaction();
            stopTimer (undoTransactionTimer);
            break;

        case messageThreadTimer:
            if (runMessageThreadWork())
            {
                if (getTimerInterval (messageThreadTimer) != messageThreadBusyMs)
                    startTimer (messageThreadTimer, messageThreadBusyMs);
            }
            else
            {
                stopTimer (messageThreadTimer);
            }
            break;

        default:
            break;
    }
}

bool DararAudioProcessor::runMessageThreadWork()
{
    bool busy = transpositionPending.load (std::memory_order_relaxed);
    applyPendingTransposition();
    getSnapshotTrees().synchronise();

    if (notifyHostOfParameterChanges() > 0)
        busy = true;

    if (stepRecorder.applyPendingSteps (*this) > 0)
        busy = true;

    if (midiLearn.runMessageThreadWork())
        busy = true;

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
    const int root = rootMirror.get(), scale = scaleMirror.get(), transposition = transpositionMirror.get();
    busy = busy || (int) rootValue.getValue() != root
                || (int) scaleValue.getValue() != scale
                || (int) transpositionValue.getValue() != transposition;
    rootValue = root;
    scaleValue = scale;
    transpositionValue = transposition;
    publishedRoot = root;
    publishedScale = scale;
    publishedTransposition = transposition;

    const auto seed = getRandomSeed();
    busy = busy || (juce::int64) randomSeedValue.getValue() != (juce::int64) seed;
    randomSeedValue = (juce::int64) seed;
    publishedSeed = seed;

    // The settings' base note reaches the engine when it changes (0: the engine keeps its own).
    if (const int note = getBaseNote(); note != appliedBaseNote.get())
    {
        appliedBaseNote = note;

        if (note != 0)
            engine->setBaseNote (note);
    }

    return busy;
}

bool DararAudioProcessor::hasMessageThreadWork() const noexcept
{
    return transpositionPending.load (std::memory_order_relaxed)
        || midiActivityPending.load (std::memory_order_relaxed)
        || undoRestartPending.load (std::memory_order_relaxed)
        || getSnapshotTrees().hasPendingWrites()
        || hasParameterChangesForHost()
        || stepRecorder.hasPendingSteps()
        || midiLearn.hasMessageThreadWork()
        || rootMirror.get() != publishedRoot.get()
        || scaleMirror.get() != publishedScale.get()
        || transpositionMirror.get() != publishedTransposition.get()
        || getBaseNote() != appliedBaseNote.get()
        || getRandomSeed() != publishedSeed.get();
}

void DararAudioProcessor::wakeMessageThreadTimer()
{
    if (! isTimerRunning (messageThreadTimer))
        startTimer (messageThreadTimer, messageThreadBusyMs);
}

void DararAudioProcessor::MessageWorkLink::handleAsyncUpdate()
{
    // One turn at once; the timer keeps going while there is more.
    if (! processor.isTimerRunning (messageThreadTimer))
        processor.timerCallback (messageThreadTimer);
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
