#pragma once

#include "HostedPlugin.h"

/** A VST 2 plug-in loaded straight from its shared library and driven through
    its dispatcher, as a DAW does. Parameters are known by index and by the
    name the plug-in reports; VST 2 has no parameter identifiers. */
class Vst2Plugin final : public HostedPlugin
{
public:
    ~Vst2Plugin() override;

    static std::unique_ptr<Vst2Plugin> load (const juce::File& library, juce::String& error);

    PluginIdentity getIdentity() override;
    void prepare (double sampleRate, int maxBlockSize) override;
    void processBlock (const juce::AudioPlayHead::PositionInfo& position,
                       int numSamples, juce::MidiBuffer& midi) override;
    void setBypassed (bool shouldBeBypassed) override;
    void setNonRealtime (bool isNonRealtime) override;
    int getNumParameters() override;
    ParameterSnapshot getParameter (int index) override;
    void setParameter (int index, float normalisedValue) override;
    float normalisedValueForText (int index, const juce::String& text) override;
    juce::MemoryBlock getState() override;
    void setState (const juce::MemoryBlock& state) override;

private:
    struct Impl;
    explicit Vst2Plugin (std::unique_ptr<Impl>);

    std::unique_ptr<Impl> impl;
};
