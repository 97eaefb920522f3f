#pragma once

#include "MessageWorkWatcher.h"
#include "MidiAllNoteOffGenerator.h"
#include "MidiLearn.h"
#include "QvParamBase.h"
#include "StepRecorder.h"
#include "TransportDecisions.h"
#include "TransportTracker.h"
#include "engine/SequencerEngine.h"
#include "state/AudioStateManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

/** The plug-in: follows the host's transport, feeds incoming notes to the
    trigger and transposition logic and lets the sequencer engine write the
    outgoing MIDI, sample by sample. */
class DararAudioProcessor : public juce::AudioProcessor,
                            public QvParamBase,
                            public AudioStateManager,
                            public juce::MultiTimer,
                            public MidiAllNoteOffGenerator
{
public:
    DararAudioProcessor();
    ~DararAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlock (juce::AudioBuffer<double>&, juce::MidiBuffer&) override {}
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    bool supportsDoublePrecisionProcessing() const override   { return false; }
    double getTailLengthSeconds() const override              { return 0.0; }
    bool acceptsMidi() const override                         { return true; }
    bool producesMidi() const override                        { return true; }
    void reset() override {}
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override                           { return true; }
    int getNumPrograms() override                             { return 1; }
    int getCurrentProgram() override                          { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override          { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    /** Every parameter change, from any source, on the thread that made it. */
    void parameterChangedAt (int index, float newValue) override;
    void timerCallback (int timerID) override;

    //==============================================================================
    /** The whole state as one element, and its restore. */
    std::unique_ptr<juce::XmlElement> createStateXml();
    void loadStateFromXml (const juce::XmlElement* xml);
    /** How many values the last restored state had that were not numbers
        (they took their defaults) or lay outside their range (limited to
        it); the restore keeps the corrected values, so they are saved so. */
    int getLastRestoreCorrections() const noexcept        { return lastRestoreCorrections.load (std::memory_order_relaxed); }
    /** "Initialize All Param Values": fresh snapshots and parameter defaults,
        keeping block 1's direction and snapshot and the MIDI output settings. */
    void initializeAllParams();

    //==============================================================================
    SequencerEngine& getEngine() noexcept                 { return *engine; }
    juce::Value getMidiActivityValue()                    { return midiActivity; }
    juce::Value getRootValue()                            { return rootValue; }
    juce::Value getScaleValue()                           { return scaleValue; }
    juce::Value getTranspositionValue()                   { return transpositionValue; }
    /** The settings column's open tab, kept while the editor is closed. */
    juce::Value getTabIndexValue()                        { return tabIndex; }
    /** The instance's seed of the playback's random draws, saved with the
        host's project (not with presets); 0 is off. */
    std::uint32_t getRandomSeed() const noexcept          { return engine->getRandomSeed(); }
    /** Sets the seed on any thread; a value outside 0..SeededDraws::maxSeed
        is off. The editor's view of it follows from the message thread. */
    void setRandomSeed (std::int64_t seed) noexcept;
    /** The editor's change of the seed: undoable, and the host hears that
        the state changed. Message thread. */
    void changeRandomSeed (std::int64_t seed);
    /** The seed for the editor, updated on the message thread. */
    juce::Value getRandomSeedValue()                      { return randomSeedValue; }
    int getChainPosition() const noexcept                 { return engine->getChainPosition(); }
    int getCurrentBlockIndex() const noexcept             { return engine->getCurrentBlockIndex(); }
    int getCurrentStep() const noexcept                   { return engine->getCurrentStep(); }
    bool isMidiChannelLocked() const noexcept             { return midiChannelLock; }
    /** Step recording from incoming notes, and controllers bound to parameters. */
    StepRecorder& getStepRecorder() noexcept              { return stepRecorder; }
    MidiLearn& getMidiLearn() noexcept                    { return midiLearn; }

protected:
    void sendStepValueToEngine (int index, float realValue) override;
    /** 50 ms after the last change of a burst the undo step closes; any thread. */
    void undoableChangeMade() override;
    std::uint32_t getPatternSeed() const override              { return getRandomSeed(); }
    void setPatternSeed (std::uint32_t seed) override          { setRandomSeed (seed); }

private:
    void handleIncomingEvent (const juce::uint8* data, int numBytes) noexcept;
    /** The block's transport decisions on the engine: tempo, host position,
        relocation, start, stop, in this order. */
    void applyTransport (const TransportDecisions::Block&) noexcept;
    /** The trigger gate on the engine. */
    void applyGate (TransportDecisions::Gate) noexcept;
    /** The block's output replaces the incoming MIDI in the host's buffer. */
    void sendOutput (juce::MidiBuffer&) noexcept;
    void applyPendingTransposition();

    /** Whether the message thread has something to do: a transposition or
        MIDI activity from the audio thread, an undo restart, snapshot
        write-through, parameter changes to report to the host, a mirror or
        the base note to publish. Any thread; relaxed atomic loads only. */
    bool hasMessageThreadWork() const noexcept;
    /** One turn of the message-thread work; true when it found something to do. */
    bool runMessageThreadWork();
    /** Message thread: makes sure the message-thread timer runs. */
    void wakeMessageThreadTimer();

    std::unique_ptr<SequencerEngine> engine;

    // MIDI-input transposition, handed from the audio thread to timer 2.
    std::atomic<bool> transpositionPending { false };
    std::atomic<int> pendingTranspositionStep { 12 };

    RelaxedAtomic<bool> midiChannelLock { false };
    float currentSampleRate = 44100.0f;
    juce::Value midiActivity { juce::var (0) };
    std::atomic<bool> midiActivityPending { false };

    TransportTracker transport;             // audio thread
    TransportDecisions decisions;           // audio thread
    StepRecorder stepRecorder;
    MidiLearn midiLearn { *this };
    juce::MidiBuffer outputMidi;            // pre-sized in prepareToPlay
    std::atomic<bool> undoRestartPending { false };
    // Non-zero while a state is being restored (on any thread): the undo
    // step does not close in the middle of it.
    std::atomic<int> stateRestoresRunning { 0 };
    std::atomic<int> lastRestoreCorrections { 0 };

    // Mirrors of root, scale and transposition for the editor: written by the
    // parameter dispatch on any thread, copied into the Values by timer 2.
    RelaxedAtomic<int> rootMirror { 0 }, scaleMirror { 0 }, transpositionMirror { 12 };
    juce::Value rootValue { juce::var (0) }, scaleValue { juce::var (0) }, transpositionValue { juce::var (12) };
    juce::Value tabIndex { juce::var (0) };
    juce::Value randomSeedValue { juce::var (0) };
    // What the message thread last published: the mirrors' values and the base note given to the engine.
    RelaxedAtomic<int> publishedRoot { 0 }, publishedScale { 0 }, publishedTransposition { 12 };
    RelaxedAtomic<int> appliedBaseNote { -1 };
    RelaxedAtomic<std::uint32_t> publishedSeed { 0 };

    /** The message-thread timer stops once a turn finds nothing to do; the
        process's watcher thread restarts it through this link when work
        appears off the message thread. */
    struct MessageWorkLink : public MessageWorkWatcher::Client,
                             public juce::AsyncUpdater
    {
        explicit MessageWorkLink (DararAudioProcessor& p) : processor (p) {}
        bool hasMessageThreadWork() const noexcept override   { return processor.hasMessageThreadWork(); }
        void wakeMessageThreadWork() override                  { triggerAsyncUpdate(); }
        void handleAsyncUpdate() override;

        DararAudioProcessor& processor;
    };

    MessageWorkLink messageWorkLink { *this };
    juce::SharedResourcePointer<MessageWorkWatcher> messageWorkWatcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DararAudioProcessor)
};
