#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <mutex>
#include <vector>

/** One audio output channel as the format describes it to a host. VST 2
    reports each pin with flags (kVstPinIsActive 1, kVstPinIsStereo 2 on the
    first pin of a pair, kVstPinUseSpeaker 4) and a speaker arrangement; the
    other formats report their buses, so their pins have no flags (-1). */
struct OutputPin
{
    juce::String label;
    int flags = -1;
    int arrangement = -1;           // VST 2 speaker arrangement code (valid when flags is)
    juce::String arrangementName;   // "stereo", "mono"...
};

/** What a host learns about a plug-in when it loads it. Fields a format
    cannot report keep their "unknown" values (empty text, -1). */
struct PluginIdentity
{
    juce::String format;            // "VST2", "VST3", "LV2"
    juce::String name;
    juce::String vendor;
    juce::String version;           // version text, where the format has one
    juce::String product;
    int vendorVersion = -1;         // the VST 2 vendor version number
    juce::String uniqueId;          // four-character VST 2 ID, VST3 class ID or LV2 URI
    int category = -1;              // VST 2 category code
    juce::String categoryName;
    int numInputs = 0;
    int numOutputs = 0;
    std::vector<OutputPin> outputPins;
    int numParameters = 0;          // everything the host sees
    int numPluginParameters = 0;    // without those the format's wrapper adds
    bool acceptsMidi = false;
    bool producesMidi = false;
};

struct ParameterSnapshot
{
    int index = 0;
    juce::String identifier;        // the format's parameter ID (VST 2: the index)
    juce::String name;
    float defaultValue = 0.0f;      // normalised
    float value = 0.0f;             // normalised
    juce::String text;              // the plug-in's text for the current value
    bool addedByFormat = false;     // a bypass or MIDI-mapping parameter of the format's wrapper
};

/** One loaded plug-in, driven the way a DAW drives it: prepared once, then
    called block by block with the transport and the incoming MIDI. */
class HostedPlugin
{
public:
    virtual ~HostedPlugin() = default;

    virtual PluginIdentity getIdentity() = 0;

    virtual void prepare (double sampleRate, int maxBlockSize) = 0;

    /** Processes one block of numSamples (at most the prepared maximum) with
        the transport as given. midi holds the incoming events on entry and
        the plug-in's output on return. */
    virtual void processBlock (const juce::AudioPlayHead::PositionInfo& position,
                               int numSamples, juce::MidiBuffer& midi) = 0;

    /** Lets the plug-in take in parameter changes and a restored state before
        anything reads them back, for formats that only exchange them while
        processing; called with the transport of the first block to come,
        so that the plug-in sees nothing it would not see anyway. */
    virtual void settle (const juce::AudioPlayHead::PositionInfo&) {}

    /** The host's bypass switch: VST 2's bypass call, the bypass parameter
        a VST3 plug-in declares, LV2's "enabled" port (inverted). Takes effect
        from the next block. */
    virtual void setBypassed (bool shouldBeBypassed) = 0;

    /** Offline rendering rather than real-time processing, as a DAW's export
        runs (VST 2: process level offline; VST3: offline process mode; LV2:
        free-wheeling). Set before prepare(). */
    virtual void setNonRealtime (bool isNonRealtime) = 0;

    virtual int getNumParameters() = 0;
    virtual ParameterSnapshot getParameter (int index) = 0;
    virtual void setParameter (int index, float normalisedValue) = 0;

    /** The normalised value the plug-in itself makes of a typed-in value,
        or a negative number if it cannot parse it. */
    virtual float normalisedValueForText (int index, const juce::String& text) = 0;

    /** The state blob exactly as a DAW would store it for this format. */
    virtual juce::MemoryBlock getState() = 0;
    virtual void setState (const juce::MemoryBlock& state) = 0;

    /** What the plug-in told the host about a parameter: a new value (as
        automation a DAW records), or the begin or end of a gesture. */
    struct ParameterReport
    {
        enum Kind { valueChange, gestureBegin, gestureEnd };
        int index = 0;
        Kind kind = valueChange;
        float value = 0.0f;
    };

    /** The reports since the last call, in the order they came. */
    std::vector<ParameterReport> takeParameterReports()
    {
        const std::lock_guard<std::mutex> lock (reportLock);
        return std::exchange (reports, {});
    }

protected:
    /** Any thread: the plug-in calls back on its own threads. */
    void addParameterReport (ParameterReport r)
    {
        const std::lock_guard<std::mutex> lock (reportLock);
        reports.push_back (r);
    }

private:
    std::mutex reportLock;
    std::vector<ParameterReport> reports;
};

/** Loads a plug-in of the given format ("VST2", "VST3", "LV2") from a file,
    bundle or URI; on failure returns nothing and sets error. */
std::unique_ptr<HostedPlugin> loadHostedPlugin (const juce::String& format,
                                                const juce::String& location,
                                                juce::String& error);

/** The format a plug-in path names: "VST2" for a .so file, "VST3" for a
    .vst3 bundle, "LV2" for a .lv2 bundle or a URI; empty if unclear. */
juce::String guessPluginFormat (const juce::String& location);
