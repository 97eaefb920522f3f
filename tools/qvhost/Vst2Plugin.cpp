/*
 * Hosts a VST 2 plug-in directly from its shared library. load opens the library, calls its entry
 * point with hostCallback and wraps the effect it returns; Impl owns both the library handle and
 * the effect and closes them in that order when destroyed. The plug-in calls back into
 * hostCallback, which finds its Impl through the effect's resvd2 field, or through beingLoaded
 * while the effect is being created. From there it answers time, tempo and sample-rate queries,
 * gathers outgoing MIDI and passes parameter edits to reportSink. prepare must run before
 * processBlock, which rebuilds the incoming event list for every block.
 */
#include "Vst2Plugin.h"

#include <dlfcn.h>

// The interface as the plug-in's wrapper sees it (cmake/vst2sdk: the
// system's fst header with the values hosts use). JUCE declares a global
// AEffect of its own, so the interface header gets a namespace.
namespace vst2
{
#include <pluginterfaces/vst2.x/aeffectx.h>
}

#include <cstring>
#include <functional>
#include <vector>

using namespace vst2;
using Effect = vst2::AEffect;

namespace
{
    using EntryPoint = Effect* (*) (audioMasterCallback);

    // Hosts answer with the version of the interface they implement.
    constexpr t_fstPtrInt hostInterfaceVersion = 2400;

    // Generous text buffers: plug-ins write past the interface's nominal
    // string lengths (JUCE writes up to 65 bytes for names).
    constexpr size_t textBufferSize = 512;

    // Packs the four bytes of code, most significant first, into four characters, each byte taken
    // as a character code from 0 to 255; 0x41424344 gives "ABCD".
    juce::String fourCharCode (int code)
    {
        juce::String s;

        for (int shift = 24; shift >= 0; shift -= 8)
        {
            const auto c = (char) ((code >> shift) & 0xff);
            s << juce::String::charToString ((juce::juce_wchar) (juce::uint8) c);
        }

        return s;
    }

    juce::String categoryName (int category)
    {
        static const char* const names[] = { "unknown", "effect", "synth", "analysis", "mastering",
                                             "spacializer", "room fx", "surround fx", "restoration",
                                             "offline process", "shell", "generator" };
        // Values outside the table, negatives included, read as "unknown".
        return juce::isPositiveAndBelow (category, (int) std::size (names)) ? names[category] : "unknown";
    }

    juce::String arrangementName (int type)
    {
        switch (type)
        {
            case kSpeakerArrUserDefined:    return "user-defined";
            case kSpeakerArrEmpty:          return "empty";
            case kSpeakerArrMono:           return "mono";
            case kSpeakerArrStereo:         return "stereo";
            case kSpeakerArrStereoSurround: return "stereo-surround";
            case kSpeakerArrStereoCenter:   return "stereo-centre";
            case kSpeakerArrStereoSide:     return "stereo-side";
            case kSpeakerArrStereoCLfe:     return "stereo-centre-lfe";
            case kSpeakerArr50:             return "5.0";
            case kSpeakerArr51:             return "5.1";
            default:                        return "other";
        }
    }

    // The pin properties as a host receives them, with room for the reserved
    // bytes that follow them in the hosts' own declaration of the structure.
    struct PinPropertiesBuffer
    {
        VstPinProperties properties;
        // A plug-in that fills in more than the declared structure writes into these bytes and not
        // past the buffer.
        char reserved[128];
    };
}

struct Vst2Plugin::Impl
{
    void* library = nullptr;
    Effect* effect = nullptr;

    double sampleRate = 44100.0;
    int maxBlockSize = 512;
    // True between effMainsChanged(1) and effMainsChanged(0). prepare and the destructor use it to
    // switch the effect off before reconfiguring it or closing it.
    bool active = false;
    // Only reported to the plug-in when it asks for the process level.
    bool offline = false;

    // Filled once in load, one value per parameter, and returned by getParameter as the default.
    std::vector<float> initialValues;       // VST 2 has no defaults: what a fresh instance holds

    juce::AudioBuffer<float> outputBuffer, inputBuffer;
    // The channel pointer arrays passed to processReplacing, rebuilt in prepare; each holds at
    // least one channel.
    std::vector<float*> outputPointers, inputPointers;

    // Incoming events, in the layout the interface expects.
    std::vector<VstMidiEvent> inEvents;
    std::vector<VstMidiSysexEvent> sysexEvents;
    // Copies of each sysex message's bytes; the sysex events point into them, so they must outlive
    // the effProcessEvents call.
    std::vector<std::vector<juce::uint8>> sysexData;
    juce::HeapBlock<char> inEventList;
    // The capacity only grows, so a smaller block reuses the memory it already has.
    size_t inEventListCapacity = 0;

    // What the plug-in reports of its parameters, from any of its threads.
    std::function<void (HostedPlugin::ParameterReport)> reportSink;
    using ParameterReport = HostedPlugin::ParameterReport;

    // Outgoing events arrive through the host callback during processing.
    juce::MidiBuffer* collectingOutput = nullptr;

    // hostCallback hands out this structure's address, so it lives in Impl and is overwritten on
    // every time request.
    VstTimeInfo timeInfo {};
    juce::AudioPlayHead::PositionInfo position;

    /** The instance being created: the plug-in calls back before its
        AEffect is known to us. */
    static inline Impl* beingLoaded = nullptr;

    // The effect is switched off and closed before the library is unloaded, because its code lives
    // in that library.
    ~Impl()
    {
        if (effect != nullptr)
        {
            if (active)
                dispatch (effMainsChanged, 0, 0);

            dispatch (effClose);
            effect = nullptr;
        }

        if (library != nullptr)
            dlclose (library);
    }

    // Requires effect to be set; every caller runs only after load has stored a valid effect.
    t_fstPtrInt dispatch (int opcode, int index = 0, t_fstPtrInt value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        return effect->dispatcher (effect, opcode, index, value, ptr, opt);
    }

    juce::String dispatchText (int opcode, int index = 0)
    {
        char text[textBufferSize] = {};
        dispatch (opcode, index, 0, text);
        // The last byte is forced to zero in case the plug-in fills the whole buffer without a
        // terminator.
        text[textBufferSize - 1] = 0;
        return juce::String::fromUTF8 (text).trim();
    }

    static t_fstPtrInt hostCallback (Effect* effect, int opcode, int index, t_fstPtrInt value, void* ptr, float opt)
    {
        // load stores the Impl in resvd2 once the effect exists. Calls made during the entry point
        // come before that, so they fall back to beingLoaded.
        Impl* self = (effect != nullptr && effect->resvd2 != 0) ? reinterpret_cast<Impl*> (effect->resvd2)
                                                                : beingLoaded;
        juce::ignoreUnused (index, value, opt);

        switch (opcode)
        {
            case audioMasterVersion:        return hostInterfaceVersion;
            case audioMasterCurrentId:      return effect != nullptr ? effect->uniqueID : 0;
            // The address of timeInfo is returned as an integer, as the interface expects for time
            // requests.
            case audioMasterGetTime:        return self != nullptr ? (t_fstPtrInt) self->fillTimeInfo() : 0;
            // Reports success even when the events are dropped for lack of an Impl.
            case audioMasterProcessEvents:  if (self != nullptr) self->receiveEvents (static_cast<VstEvents*> (ptr)); return 1;
            case audioMasterGetSampleRate:  return self != nullptr ? (t_fstPtrInt) self->sampleRate : 0;
            case audioMasterGetBlockSize:   return self != nullptr ? self->maxBlockSize : 0;
            case audioMasterGetCurrentProcessLevel:
                return self != nullptr && self->offline ? kVstProcessLevelOffline : kVstProcessLevelRealtime;
            case audioMasterWantMidi:       return 1;
            case audioMasterGetVendorVersion: return 1;
            case audioMasterGetVendorString:
                if (ptr != nullptr) std::strcpy (static_cast<char*> (ptr), "qvhost");
                return 1;
            case audioMasterGetProductString:
                if (ptr != nullptr) std::strcpy (static_cast<char*> (ptr), "qvhost headless host");
                return 1;
            case audioMasterCanDo:
            {
                const auto* what = static_cast<const char*> (ptr);

                if (what == nullptr)
                    return 0;

                for (const char* supported : { "sendVstEvents", "sendVstMidiEvent", "receiveVstEvents",
                                               "receiveVstMidiEvent", "sendVstTimeInfo" })
                    if (std::strcmp (what, supported) == 0)
                        return 1;

                return 0;
            }
            case audioMasterTempoAt:
                // The tempo is scaled by 10000, so 120 bpm returns 1200000; a position without a
                // tempo also reads as 120.
                return self != nullptr ? (t_fstPtrInt) (self->position.getBpm().orFallback (120.0) * 10000.0) : 0;
            case audioMasterAutomate:
                // The plug-in passes the new normalised value in opt.
                if (self != nullptr && self->reportSink) self->reportSink ({ index, ParameterReport::valueChange, opt });
                return 0;
            case audioMasterBeginEdit:
                if (self != nullptr && self->reportSink) self->reportSink ({ index, ParameterReport::gestureBegin, 0.0f });
                return 0;
            case audioMasterEndEdit:
                if (self != nullptr && self->reportSink) self->reportSink ({ index, ParameterReport::gestureEnd, 0.0f });
                return 0;
            case audioMasterSizeWindow:
            default:
                return 0;
        }
    }

    VstTimeInfo* fillTimeInfo()
    {
        // Reset first so that validity flags from an earlier request do not carry over to fields
        // this position lacks.
        timeInfo = {};
        timeInfo.sampleRate = sampleRate;
        timeInfo.samplePos = (double) position.getTimeInSamples().orFallback (0);
        // The millisecond counter is scaled to nanoseconds.
        timeInfo.nanoSeconds = juce::Time::getMillisecondCounterHiRes() * 1.0e6;
        timeInfo.flags = kVstNanosValid;

        if (const auto ppq = position.getPpqPosition())
        {
            timeInfo.ppqPos = *ppq;
            timeInfo.flags |= kVstPpqPosValid;
        }

        if (const auto bar = position.getPpqPositionOfLastBarStart())
        {
            timeInfo.barStartPos = *bar;
            timeInfo.flags |= kVstBarsValid;
        }

        if (const auto bpm = position.getBpm())
        {
            timeInfo.tempo = *bpm;
            timeInfo.flags |= kVstTempoValid;
        }

        if (const auto sig = position.getTimeSignature())
        {
            timeInfo.timeSigNumerator = sig->numerator;
            timeInfo.timeSigDenominator = sig->denominator;
            timeInfo.flags |= kVstTimeSigValid;
        }

        if (position.getIsPlaying())
            timeInfo.flags |= kVstTransportPlaying;

        return &timeInfo;
    }

    void receiveEvents (const VstEvents* events)
    {
        // Outside processReplacing there is no buffer to collect into, so events are dropped.
        if (events == nullptr || collectingOutput == nullptr)
            return;

        for (int i = 0; i < events->numEvents; ++i)
        {
            const auto* e = events->events[i];

            // Only short MIDI events are kept; outgoing sysex and other event types are skipped.
            if (e == nullptr || e->type != kVstMidiType)
                continue;

            const auto* m = reinterpret_cast<const VstMidiEvent*> (e);
            // The length comes from the status byte and is held to 1 to 3 bytes; for example 0x90
            // gives 3 and 0xC0 gives 2. deltaFrames becomes the sample position in the block.
            const auto length = juce::MidiMessage::getMessageLengthFromFirstByte (m->midiData[0]);
            collectingOutput->addEvent (m->midiData, juce::jlimit (1, 3, length), m->deltaFrames);
        }
    }

    void sendEvents (const juce::MidiBuffer& midi)
    {
        // The list points into these: room for every event up front, so
        // nothing moves while it is filled.
        const auto count = (size_t) midi.getNumEvents();
        inEvents.clear();
        sysexEvents.clear();
        sysexData.clear();
        inEvents.reserve (count);
        sysexEvents.reserve (count);
        sysexData.reserve (count);

        // A VstEvents header plus one pointer for each event in this block.
        const auto needed = sizeof (VstEvents) + count * sizeof (VstEvent*);

        if (needed > inEventListCapacity)
        {
            // Passing true zeroes the new memory.
            inEventList.allocate (needed, true);
            inEventListCapacity = needed;
        }

        auto* list = reinterpret_cast<VstEvents*> (inEventList.get());
        list->numEvents = 0;

        // In the buffer's (sample) order, as the interface expects: the list interleaves both kinds.
        for (const auto meta : midi)
        {
            VstEvent* event = nullptr;

            // Anything longer than three bytes is sent as a system exclusive event.
            if (meta.numBytes > 3)
            {
                // System exclusive goes by reference to its bytes.
                auto& bytes = sysexData.emplace_back (meta.data, meta.data + meta.numBytes);
                VstMidiSysexEvent e {};
                e.type = kVstSysExType;
                e.byteSize = (int) sizeof (VstMidiSysexEvent);
                e.deltaFrames = meta.samplePosition;
                e.dumpBytes = meta.numBytes;
                e.sysexDump = reinterpret_cast<char*> (bytes.data());
                // The address stays valid because the reserve above stops sysexEvents from
                // reallocating while the list is filled; inEvents relies on the same reserve.
                event = reinterpret_cast<VstEvent*> (&sysexEvents.emplace_back (e));
            }
            else
            {
                VstMidiEvent e {};
                e.type = kVstMidiType;
                e.byteSize = (int) sizeof (VstMidiEvent);
                e.deltaFrames = meta.samplePosition;
                // Copies one to three bytes; the zero-initialised event leaves the rest at zero.
                std::memcpy (e.midiData, meta.data, (size_t) meta.numBytes);
                event = reinterpret_cast<VstEvent*> (&inEvents.emplace_back (e));
            }

            list->events[list->numEvents++] = event;
        }

        dispatch (effProcessEvents, 0, 0, list);
    }
};

Vst2Plugin::Vst2Plugin (std::unique_ptr<Impl> i) : impl (std::move (i))
{
    // Parameter reports arriving through the host callback go to the HostedPlugin base through
    // addParameterReport.
    impl->reportSink = [this] (ParameterReport r) { addParameterReport (r); };
}
Vst2Plugin::~Vst2Plugin() = default;

std::unique_ptr<Vst2Plugin> Vst2Plugin::load (const juce::File& file, juce::String& error)
{
    auto impl = std::make_unique<Impl>();
    // RTLD_NOW resolves all of the library's symbols at load time, and RTLD_LOCAL keeps them out
    // of the global namespace.
    impl->library = dlopen (file.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);

    if (impl->library == nullptr)
    {
        error = "cannot load " + file.getFullPathName() + ": " + juce::String (dlerror());
        return {};
    }

    auto entry = reinterpret_cast<EntryPoint> (dlsym (impl->library, "VSTPluginMain"));

    if (entry == nullptr)
        entry = reinterpret_cast<EntryPoint> (dlsym (impl->library, "main"));

    if (entry == nullptr)
    {
        error = file.getFullPathName() + " has no VST 2 entry point";
        // Returning here destroys impl, which closes the library; with no effect set, nothing is
        // dispatched.
        return {};
    }

    // Set only around the entry point call, so that callbacks made during creation still reach
    // this Impl.
    Impl::beingLoaded = impl.get();
    impl->effect = entry (&Impl::hostCallback);
    Impl::beingLoaded = nullptr;

    if (impl->effect == nullptr || impl->effect->magic != kEffectMagic)
    {
        // Cleared so the destructor does not send effClose to an effect that failed the check; the
        // library is still closed.
        impl->effect = nullptr;
        error = file.getFullPathName() + " did not create a VST 2 effect";
        return {};
    }

    // From here on the callback finds this Impl through the effect itself.
    impl->effect->resvd2 = reinterpret_cast<t_fstPtrInt> (impl.get());
    impl->dispatch (effOpen);

    // Read before the host changes anything, these stand in for defaults, which the interface
    // lacks.
    for (int i = 0; i < impl->effect->numParams; ++i)
        impl->initialValues.push_back (impl->effect->getParameter (impl->effect, i));

    return std::unique_ptr<Vst2Plugin> (new Vst2Plugin (std::move (impl)));
}

PluginIdentity Vst2Plugin::getIdentity()
{
    auto& fx = *impl->effect;
    PluginIdentity id;
    id.format = "VST2";
    id.name = impl->dispatchText (effGetEffectName);
    id.vendor = impl->dispatchText (effGetVendorString);
    id.product = impl->dispatchText (effGetProductString);
    id.vendorVersion = (int) impl->dispatch (effGetVendorVersion);
    // The version text is just the vendor version number written in decimal.
    id.version = juce::String (id.vendorVersion);
    id.uniqueId = fourCharCode (fx.uniqueID);
    id.category = (int) impl->dispatch (effGetPlugCategory);
    id.categoryName = categoryName (id.category);
    id.numInputs = fx.numInputs;
    id.numOutputs = fx.numOutputs;
    id.numParameters = fx.numParams;
    id.numPluginParameters = fx.numParams;
    for (int i = 0; i < fx.numOutputs; ++i)
    {
        PinPropertiesBuffer buffer {};
        OutputPin pin;

        // A zero reply leaves the pin at its default values, so outputPins still holds one entry
        // for each output.
        if (impl->dispatch (effGetOutputProperties, i, 0, &buffer) != 0)
        {
            const auto& p = buffer.properties;
            // strnlen keeps the read inside the label array when the plug-in leaves no terminator.
            pin.label = juce::String::fromUTF8 (p.label, (int) strnlen (p.label, sizeof (p.label)));
            pin.flags = p.flags;
            pin.arrangement = p.arrangementType;
            pin.arrangementName = arrangementName (p.arrangementType);
        }

        id.outputPins.push_back (pin);
    }

    // effCanDo answers with a positive value for yes.
    id.acceptsMidi = impl->dispatch (effCanDo, 0, 0, (void*) "receiveVstMidiEvent") > 0;
    id.producesMidi = impl->dispatch (effCanDo, 0, 0, (void*) "sendVstMidiEvent") > 0;
    return id;
}

void Vst2Plugin::prepare (double sampleRate, int maxBlockSize)
{
    // The effect is switched off before its sample rate and block size change, and switched back
    // on at the end; this makes repeated calls to prepare valid.
    if (impl->active)
        impl->dispatch (effMainsChanged, 0, 0);

    impl->sampleRate = sampleRate;
    impl->maxBlockSize = maxBlockSize;
    impl->dispatch (effSetSampleRate, 0, 0, nullptr, (float) sampleRate);
    impl->dispatch (effSetBlockSize, 0, maxBlockSize);

    // At least one channel each, so the pointer arrays are never empty.
    impl->outputBuffer.setSize (juce::jmax (1, impl->effect->numOutputs), maxBlockSize);
    impl->inputBuffer.setSize (juce::jmax (1, impl->effect->numInputs), maxBlockSize);
    impl->outputPointers.assign ((size_t) impl->outputBuffer.getNumChannels(), nullptr);
    impl->inputPointers.assign ((size_t) impl->inputBuffer.getNumChannels(), nullptr);

    for (int c = 0; c < impl->outputBuffer.getNumChannels(); ++c)
        impl->outputPointers[(size_t) c] = impl->outputBuffer.getWritePointer (c);

    for (int c = 0; c < impl->inputBuffer.getNumChannels(); ++c)
        impl->inputPointers[(size_t) c] = impl->inputBuffer.getWritePointer (c);

    impl->dispatch (effMainsChanged, 0, 1);
    impl->dispatch (effStartProcess);
    impl->active = true;
}

void Vst2Plugin::processBlock (const juce::AudioPlayHead::PositionInfo& position, int numSamples, juce::MidiBuffer& midi)
{
    jassert (impl->active && numSamples <= impl->maxBlockSize);

    impl->position = position;
    // No audio is fed in, so the inputs are silent. The outputs are cleared too, even though
    // processReplacing writes them.
    impl->inputBuffer.clear();
    impl->outputBuffer.clear();

    // The events are handed over before processing. After that midi is cleared and lent to
    // receiveEvents, so on return it holds only what the plug-in sent during this block.
    impl->sendEvents (midi);
    midi.clear();

    impl->collectingOutput = &midi;
    impl->effect->processReplacing (impl->effect, impl->inputPointers.data(), impl->outputPointers.data(), numSamples);
    impl->collectingOutput = nullptr;
}

void Vst2Plugin::setBypassed (bool shouldBeBypassed)
{
    impl->dispatch (effSetBypass, 0, shouldBeBypassed ? 1 : 0);
}

void Vst2Plugin::setNonRealtime (bool isNonRealtime)
{
    impl->offline = isNonRealtime;
}

int Vst2Plugin::getNumParameters()
{
    return impl->effect->numParams;
}

ParameterSnapshot Vst2Plugin::getParameter (int index)
{
    ParameterSnapshot p;
    p.index = index;
    p.identifier = juce::String (index);
    p.name = impl->dispatchText (effGetParamName, index);
    // index must be below numParams; initialValues holds exactly that many entries.
    p.defaultValue = impl->initialValues[(size_t) index];
    p.value = impl->effect->getParameter (impl->effect, index);
    p.text = impl->dispatchText (effGetParamDisplay, index);
    return p;
}

void Vst2Plugin::setParameter (int index, float normalisedValue)
{
    impl->effect->setParameter (impl->effect, index, normalisedValue);
}

float Vst2Plugin::normalisedValueForText (int index, const juce::String& text)
{
    // The interface can only parse text into the parameter itself: parse,
    // read back, and put the old value back.
    const auto old = impl->effect->getParameter (impl->effect, index);

    // A zero reply means the plug-in could not parse the text, and -1 is returned with the
    // parameter untouched.
    if (impl->dispatch (effString2Parameter, index, 0, (void*) text.toRawUTF8()) == 0)
        return -1.0f;

    const auto parsed = impl->effect->getParameter (impl->effect, index);
    // Restores the value read before parsing, so the check has no lasting effect on the plug-in.
    impl->effect->setParameter (impl->effect, index, old);
    return parsed;
}

juce::MemoryBlock Vst2Plugin::getState()
{
    void* data = nullptr;
    // The plug-in returns the size and writes a pointer to its bytes into data; those bytes are
    // copied into the MemoryBlock.
    const auto size = impl->dispatch (effGetChunk, 0, 0, &data);

    if (data == nullptr || size <= 0)
        return {};

    return juce::MemoryBlock (data, (size_t) size);
}

void Vst2Plugin::setState (const juce::MemoryBlock& state)
{
    // The size goes in the value argument and the bytes in the pointer argument.
    impl->dispatch (effSetChunk, 0, (t_fstPtrInt) state.getSize(), const_cast<void*> (state.getData()));
}
