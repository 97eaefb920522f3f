#pragma once

#include "HostedPlugin.h"

/** A VST3 or LV2 plug-in loaded through JUCE's plug-in hosting. */
class JuceHostedPlugin final : public HostedPlugin
{
public:
    ~JuceHostedPlugin() override;

    /** format is "VST3" (location: the .vst3 bundle) or "LV2" (location: the
        plug-in's URI, or a .lv2 bundle whose manifest names it). */
    static std::unique_ptr<JuceHostedPlugin> load (const juce::String& format,
                                                   const juce::String& location,
                                                   juce::String& error);

    PluginIdentity getIdentity() override;
    void prepare (double sampleRate, int maxBlockSize) override;
    void processBlock (const juce::AudioPlayHead::PositionInfo& position,
                       int numSamples, juce::MidiBuffer& midi) override;
    void settle (const juce::AudioPlayHead::PositionInfo&) override;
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
    explicit JuceHostedPlugin (std::unique_ptr<Impl>);

    std::unique_ptr<Impl> impl;
};
