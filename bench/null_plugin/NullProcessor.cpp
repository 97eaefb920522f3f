// The reference for the plug-in cost benchmark: a plug-in built exactly as
// the sequencer is (the same JUCE library, the same VST 2 wrapper, stereo
// output, MIDI in and out) whose processBlock only clears its buffers. What
// it costs per second of audio is what any such plug-in costs before it does
// anything at all.

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
    class NullProcessor final : public juce::AudioProcessor
    {
    public:
        NullProcessor()
            : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
        {
        }

        const juce::String getName() const override                 { return "QV-KRT null reference"; }
        void prepareToPlay (double, int) override                   {}
        void releaseResources() override                            {}

        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
        {
            buffer.clear();
            midi.clear();
        }

        double getTailLengthSeconds() const override                { return 0.0; }
        bool acceptsMidi() const override                           { return true; }
        bool producesMidi() const override                          { return true; }
        juce::AudioProcessorEditor* createEditor() override         { return nullptr; }
        bool hasEditor() const override                             { return false; }
        int getNumPrograms() override                               { return 1; }
        int getCurrentProgram() override                            { return 0; }
        void setCurrentProgram (int) override                       {}
        const juce::String getProgramName (int) override            { return {}; }
        void changeProgramName (int, const juce::String&) override  {}
        void getStateInformation (juce::MemoryBlock&) override      {}
        void setStateInformation (const void*, int) override        {}
    };
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new NullProcessor();
}
