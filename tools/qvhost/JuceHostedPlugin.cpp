/*
 * Drives VST3 and LV2 plug-ins through JUCE's hosting classes behind the HostedPlugin interface.
 * load() fills an Impl with the format, the chosen description and the instance. The constructor
 * then attaches one listener to every parameter, which feeds the base class's report queue.
 * prepare() sizes a scratch buffer that processBlock() reuses, and sets the play head's position
 * before each block. The Impl destructor detaches the listeners and releases resources before the
 * instance goes.
 */
#include "JuceHostedPlugin.h"

#include <functional>

namespace
{
    /** Hands the plug-in the transport of the block being processed. */
    class BlockPlayHead final : public juce::AudioPlayHead
    {
    public:
        // Returns the position that processBlock stored for the current block.
        juce::Optional<PositionInfo> getPosition() const override   { return position; }

        PositionInfo position;
    };

    /** The URI that a bundle's manifest declares as an lv2:Plugin. */
    juce::String findUriInBundle (const juce::File& bundle)
    {
        // A missing manifest loads as empty text, so the search finds no '<' and returns nothing.
        const auto manifest = bundle.getChildFile ("manifest.ttl").loadFileAsString();
        int searchFrom = 0;

        while (true)
        {
            // Each <...> is tried in turn; its text counts only when followed by one of the two
            // exact spellings below.
            const auto open = manifest.indexOfChar (searchFrom, '<');

            if (open < 0)
                return {};

            const auto close = manifest.indexOfChar (open, '>');

            if (close < 0)
                return {};

            const auto uri = manifest.substring (open + 1, close);
            // trimStart lets spaces or line breaks after the '>' come before the "a".
            const auto following = manifest.substring (close + 1).trimStart();

            if (following.startsWith ("a lv2:Plugin") || following.startsWith ("a <http://lv2plug.in/ns/lv2core#Plugin>"))
                return uri;

            // Goes on past this tag to the next one.
            searchFrom = close + 1;
        }
    }
}

struct JuceHostedPlugin::Impl
{
    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String uriPrefix;         // stripped from LV2 parameter identifiers

    BlockPlayHead playHead;
    juce::AudioBuffer<float> buffer;
    int maxBlockSize = 0;
    // Tracked so that releaseResources is only called after a prepareToPlay.
    bool prepared = false;

    /** Hears what the plug-in tells the host about its parameters. */
    struct ReportListener : public juce::AudioProcessorParameter::Listener
    {
        // Set by the JuceHostedPlugin constructor to forward into the base class's locked queue;
        // while it is empty, reports are dropped.
        std::function<void (ParameterReport)> sink;

        void parameterValueChanged (int index, float value) override
        {
            if (sink) sink ({ index, ParameterReport::valueChange, value });
        }

        void parameterGestureChanged (int index, bool starting) override
        {
            if (sink) sink ({ index, starting ? ParameterReport::gestureBegin : ParameterReport::gestureEnd, 0.0f });
        }
    };

    ReportListener reportListener;

    // Listeners are removed first so that no callback reaches the listener during teardown.
    // Resetting the instance here destroys it while playHead and reportListener, declared later
    // and so destroyed earlier, still exist.
    ~Impl()
    {
        if (instance != nullptr)
            for (auto* p : instance->getParameters())
                p->removeListener (&reportListener);

        if (instance != nullptr && prepared)
            instance->releaseResources();

        instance.reset();
    }

    juce::AudioProcessorParameter* parameter (int index) const
    {
        return instance->getParameters()[index];
    }
};

JuceHostedPlugin::JuceHostedPlugin (std::unique_ptr<Impl> i) : impl (std::move (i))
{
    // The listener lives in impl, which this object owns, so it cannot outlive the object it
    // forwards to.
    impl->reportListener.sink = [this] (ParameterReport r) { addParameterReport (r); };

    // Every parameter the instance has at construction gets the same listener, which reports the
    // index it is given.
    for (auto* p : impl->instance->getParameters())
        p->addListener (&impl->reportListener);
}
JuceHostedPlugin::~JuceHostedPlugin() = default;

std::unique_ptr<JuceHostedPlugin> JuceHostedPlugin::load (const juce::String& formatName,
                                                          const juce::String& location,
                                                          juce::String& error)
{
    auto impl = std::make_unique<Impl>();
    juce::String identifier = location;

    if (formatName == "VST3")
    {
        impl->format = std::make_unique<juce::VST3PluginFormat>();
        // For VST3 the identifier is the bundle's absolute path.
        identifier = juce::File (location).getFullPathName();
    }
    else if (formatName == "LV2")
    {
        impl->format = std::make_unique<juce::LV2PluginFormat>();

        // JUCE searches only the standard folders; LV2_PATH is the user's
        // word on where else plug-ins live.
        const auto lv2Path = juce::SystemStats::getEnvironmentVariable ("LV2_PATH", {});

        // Only absolute entries of the colon-separated list are kept; the list of plug-ins
        // returned is discarded.
        if (lv2Path.isNotEmpty())
        {
            juce::FileSearchPath path;

            for (const auto& dir : juce::StringArray::fromTokens (lv2Path, ":", {}))
                if (juce::File::isAbsolutePath (dir))
                    path.add (juce::File (dir));

            impl->format->searchPathsForPlugins (path, false, false);
        }

        // A URI gives an empty File, which is not a directory, so the URI itself stays the
        // identifier.
        const auto bundle = location.contains ("://") ? juce::File()
                                                      : juce::File::getCurrentWorkingDirectory().getChildFile (location);

        if (bundle.isDirectory())
        {
            // A bundle given by path need not be on the LV2 search path.
            juce::FileSearchPath path;
            path.add (bundle.getParentDirectory());
            impl->format->searchPathsForPlugins (path, false, false);
            // For a bundle, the identifier becomes the URI its manifest declares rather than the
            // path.
            identifier = findUriInBundle (bundle);

            if (identifier.isEmpty())
            {
                error = bundle.getFullPathName() + " declares no LV2 plug-in in its manifest";
                return {};
            }
        }
    }
    else
    {
        error = "unsupported format " + formatName;
        return {};
    }

    juce::OwnedArray<juce::PluginDescription> found;
    impl->format->findAllTypesForFile (found, identifier);

    if (found.isEmpty())
    {
        error = "no " + formatName + " plug-in found at " + identifier;
        return {};
    }

    // Only the first description found is used.
    impl->description = *found.getFirst();

    if (formatName == "LV2")
        impl->uriPrefix = impl->description.fileOrIdentifier + ":";

    juce::String createError;
    // prepare() later sets the sample rate and block size that are actually used.
    impl->instance = impl->format->createInstanceFromDescription (impl->description, 44100.0, 512, createError);

    if (impl->instance == nullptr)
    {
        error = "cannot create " + impl->description.name + ": " + createError;
        return {};
    }

    // All buses are enabled so that the channel counts and pins cover every bus. The play head is
    // set once, and only its position changes from block to block.
    impl->instance->enableAllBuses();
    impl->instance->setPlayHead (&impl->playHead);
    return std::unique_ptr<JuceHostedPlugin> (new JuceHostedPlugin (std::move (impl)));
}

PluginIdentity JuceHostedPlugin::getIdentity()
{
    const auto& d = impl->description;
    PluginIdentity id;
    // Only VST3 and LV2 are loaded here, so anything that is not VST3 is LV2.
    id.format = impl->format->getName() == "VST3" ? "VST3" : "LV2";
    id.name = impl->instance->getName();
    id.vendor = d.manufacturerName;
    id.version = d.version;
    id.product = d.descriptiveName;
    // For VST3 the numeric ID is shown as eight hex digits, zero-padded.
    id.uniqueId = id.format == "LV2" ? d.fileOrIdentifier
                                     : juce::String::toHexString (d.uniqueId).paddedLeft ('0', 8);
    id.categoryName = d.category;
    id.numInputs = impl->instance->getTotalNumInputChannels();
    id.numOutputs = impl->instance->getTotalNumOutputChannels();

    for (int b = 0; b < impl->instance->getBusCount (false); ++b)
    {
        const auto* bus = impl->instance->getBus (false, b);
        const auto layout = bus->getCurrentLayout();

        // One pin per channel of every output bus; flags and arrangement keep -1.
        for (int c = 0; c < layout.size(); ++c)
        {
            OutputPin pin;
            pin.label = bus->getName() + " " + juce::AudioChannelSet::getAbbreviatedChannelTypeName (layout.getTypeOfChannel (c));
            pin.arrangementName = layout == juce::AudioChannelSet::stereo() ? "stereo"
                                : layout == juce::AudioChannelSet::mono()   ? "mono"
                                                                             : layout.getDescription();
            id.outputPins.push_back (pin);
        }
    }

    id.numParameters = impl->instance->getParameters().size();

    // A full snapshot is taken for each parameter just to read addedByFormat.
    for (int i = 0; i < id.numParameters; ++i)
        if (! getParameter (i).addedByFormat)
            ++id.numPluginParameters;
    id.acceptsMidi = impl->instance->acceptsMidi();
    id.producesMidi = impl->instance->producesMidi();
    return id;
}

void JuceHostedPlugin::prepare (double sampleRate, int maxBlockSize)
{
    // Preparing again first releases what the previous prepare set up.
    if (impl->prepared)
        impl->instance->releaseResources();

    impl->maxBlockSize = maxBlockSize;
    impl->instance->setRateAndBufferSizeDetails (sampleRate, maxBlockSize);
    impl->instance->prepareToPlay (sampleRate, maxBlockSize);
    // Processing is in place, so the buffer needs the larger of the input and output channel
    // counts, and at least one channel.
    impl->buffer.setSize (juce::jmax (1, impl->instance->getTotalNumInputChannels(),
                                      impl->instance->getTotalNumOutputChannels()),
                          maxBlockSize);
    impl->prepared = true;
}

void JuceHostedPlugin::processBlock (const juce::AudioPlayHead::PositionInfo& position, int numSamples, juce::MidiBuffer& midi)
{
    jassert (impl->prepared && numSamples <= impl->maxBlockSize);

    impl->playHead.position = position;
    // Wraps the first numSamples of the scratch buffer without copying; clearing it gives the
    // plug-in silent input.
    juce::AudioBuffer<float> block (impl->buffer.getArrayOfWritePointers(), impl->buffer.getNumChannels(), numSamples);
    block.clear();
    impl->instance->processBlock (block, midi);
}

void JuceHostedPlugin::settle (const juce::AudioPlayHead::PositionInfo& position)
{
    // JUCE's LV2 host hands parameter values to the plug-in, and learns the
    // plug-in's values after a state restore, only in a run() call; one
    // without samples is allowed.
    if (impl->format->getName() != "LV2")
        return;

    juce::MidiBuffer none;
    // A zero-sample block with no MIDI, which passes the assertion in processBlock.
    processBlock (position, 0, none);
}

void JuceHostedPlugin::setBypassed (bool shouldBeBypassed)
{
    // JUCE's hosts show the format's bypass (VST3's bypass parameter, LV2's
    // "enabled" port) as the instance's bypass parameter, 1 meaning bypassed.
    if (auto* bypass = impl->instance->getBypassParameter())
        bypass->setValue (shouldBeBypassed ? 1.0f : 0.0f);
}

void JuceHostedPlugin::setNonRealtime (bool isNonRealtime)
{
    impl->instance->setNonRealtime (isNonRealtime);
}

int JuceHostedPlugin::getNumParameters()
{
    return impl->instance->getParameters().size();
}

ParameterSnapshot JuceHostedPlugin::getParameter (int index)
{
    auto* param = impl->parameter (index);
    ParameterSnapshot p;
    p.index = index;
    p.name = param->getName (256);
    p.defaultValue = param->getDefaultValue();
    p.value = param->getValue();
    p.text = param->getCurrentValueAsText();

    // Parameters that are not HostedParameters keep an empty identifier.
    if (auto* hosted = dynamic_cast<juce::AudioPluginInstance::HostedParameter*> (param))
        p.identifier = hosted->getParameterID();

    // LV2 parameters are named by URI ("des:" + plug-in URI + ":" + ID).
    if (p.identifier.startsWith ("des:"))
        p.identifier = p.identifier.substring (4);

    // After "des:" is removed, stripping the prefix leaves just the plug-in's own parameter ID.
    if (impl->uriPrefix.isNotEmpty() && p.identifier.startsWith (impl->uriPrefix))
        p.identifier = p.identifier.substring (impl->uriPrefix.length());

    // JUCE's wrappers add a bypass switch, and for VST3 also parameters that
    // stand for incoming MIDI controllers, which are not automatable.
    p.addedByFormat = param == impl->instance->getBypassParameter() || ! param->isAutomatable();

    return p;
}

void JuceHostedPlugin::setParameter (int index, float normalisedValue)
{
    impl->parameter (index)->setValue (normalisedValue);
}

float JuceHostedPlugin::normalisedValueForText (int index, const juce::String& text)
{
    return impl->parameter (index)->getValueForText (text);
}

juce::MemoryBlock JuceHostedPlugin::getState()
{
    juce::MemoryBlock state;
    impl->instance->getStateInformation (state);
    return state;
}

void JuceHostedPlugin::setState (const juce::MemoryBlock& state)
{
    // The blob size is narrowed to int for JUCE's call.
    impl->instance->setStateInformation (state.getData(), (int) state.getSize());
}
