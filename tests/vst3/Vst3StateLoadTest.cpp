// The built VST3 plug-in loaded through its bare VST3 interfaces, as a host
// loads it, by a host that holds a lock around setComponentState() which its
// restartComponent() and performEdit() take too (Ardour 7.3 loading a
// preset). A call back into the host from inside setComponentState() on the
// host's own thread would wait for that lock for ever; the plug-in must tell
// the host about the new values only after the host's call has returned.
//
// The test links no JUCE: the plug-in carries its own, with its own message
// thread (the host offers no run loop here, as a headless host does not).

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Steinberg;

namespace Steinberg
{
    namespace Vst
    {
        // Defines the static iid members of these five interfaces in this file, so that the
        // Interface::iid values used by answer() and by the queries and createInstance calls below
        // have storage at link time.
        DEF_CLASS_IID (IComponent)
        DEF_CLASS_IID (IComponentHandler)
        DEF_CLASS_IID (IEditController)
        DEF_CLASS_IID (IHostApplication)
        DEF_CLASS_IID (IConnectionPoint)
    }
}

namespace
{
    /** Reference counting of the test's own objects, which outlive the plug-in's use of them. */
    #define QV_STATIC_REFCOUNT                                  \
        uint32 PLUGIN_API addRef() override   { return 1; }     \
        uint32 PLUGIN_API release() override  { return 1; }

    // Hands out self for the object's own interface or for FUnknown, and null with kNoInterface
    // for anything else; each test object implements one interface, and with the fixed reference
    // count no addRef is needed on the way out.
    template <typename Interface>
    tresult answer (Interface* self, const TUID iid, void** obj)
    {
        if (FUnknownPrivate::iidEqual (iid, Interface::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
        {
            *obj = self;
            return kResultOk;
        }

        *obj = nullptr;
        return kNoInterface;
    }

    class MemoryStream : public IBStream
    {
    public:
        explicit MemoryStream (std::vector<char> content = {}) : bytes (std::move (content)) {}

        tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numRead) override
        {
            // Reads at most what remains after the position: a negative request reads nothing, and
            // with 10 bytes at position 8 a request for 4 copies 2 and leaves the position at 10;
            // at the end it still answers kResultOk with 0 bytes read.
            const auto n = (int32) std::min<size_t> ((size_t) std::max (numBytes, 0), bytes.size() - position);
            std::memcpy (buffer, bytes.data() + position, (size_t) n);
            position += (size_t) n;
            if (numRead != nullptr) *numRead = n;
            return kResultOk;
        }

        tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numWritten) override
        {
            // Inserts at the position instead of overwriting, so a write after seeking back shifts
            // the bytes that follow rather than replacing them.
            bytes.insert (bytes.begin() + (std::ptrdiff_t) position, static_cast<char*> (buffer), static_cast<char*> (buffer) + numBytes);
            position += (size_t) numBytes;
            if (numWritten != nullptr) *numWritten = numBytes;
            return kResultOk;
        }

        tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
        {
            // Any mode other than set or current counts from the end; the target is clamped to [0,
            // size], so on 10 bytes seek(-3, end) gives 7 and seek(50, set) gives 10.
            const int64 base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? (int64) position : (int64) bytes.size();
            position = (size_t) std::clamp<int64> (base + pos, 0, (int64) bytes.size());
            if (result != nullptr) *result = (int64) position;
            return kResultOk;
        }

        tresult PLUGIN_API tell (int64* pos) override
        {
            if (pos != nullptr) *pos = (int64) position;
            return kResultOk;
        }

        tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override  { return answer<IBStream> (this, iid, obj); }
        QV_STATIC_REFCOUNT

    private:
        std::vector<char> bytes;
        size_t position = 0;
    };

    class HostApplication : public Vst::IHostApplication
    {
    public:
        tresult PLUGIN_API getName (Vst::String128 name) override
        {
            // The 21 characters plus the terminating zero, 22 UTF-16 units, are copied whole and
            // fit within the 128 of String128.
            const char16_t text[] = u"qvkrt-vst3-state-test";
            std::memcpy (name, text, sizeof (text));
            return kResultOk;
        }

        // The host creates no objects for the plug-in, so nothing the plug-in does can rest on
        // host-made instances.
        tresult PLUGIN_API createInstance (TUID, TUID, void** obj) override  { *obj = nullptr; return kNotImplemented; }
        tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override  { return answer<Vst::IHostApplication> (this, iid, obj); }
        QV_STATIC_REFCOUNT
    };

    /** The host side of the controller: it records what the plug-in tells it and
        when, and takes the host's lock for each call as the host in question does. */
    class ComponentHandler : public Vst::IComponentHandler
    {
    public:
        // Stands for the host's lock: loadState holds it across both state calls, and a callback
        // from any other thread blocks on it until the load is over.
        std::mutex hostLock;
        // The id of the thread currently inside loadState, or the default id otherwise; enter()
        // compares against it.
        std::atomic<std::thread::id> threadInsideStateCall {};
        // Callbacks that arrived on the loading thread during the state calls; the test expects
        // none.
        std::atomic<int> callsInsideStateCall { 0 };
        // The OR of every flag passed to restartComponent since the test last reset it; the test
        // polls it for kParamValuesChanged.
        std::atomic<int32> restartFlags { 0 };

        tresult PLUGIN_API beginEdit (Vst::ParamID) override                      { return enter ([] {}); }
        tresult PLUGIN_API endEdit (Vst::ParamID) override                        { return enter ([] {}); }
        tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override   { return enter ([] {}); }
        // Only restartComponent records anything; the edit calls just pass through the lock like a
        // host's would.
        tresult PLUGIN_API restartComponent (int32 flags) override                { return enter ([this, flags] { restartFlags |= flags; }); }

        tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override  { return answer<Vst::IComponentHandler> (this, iid, obj); }
        QV_STATIC_REFCOUNT

    private:
        template <typename Record>
        tresult enter (Record record)
        {
            // On the thread that holds the lock the host would wait for itself.
            if (threadInsideStateCall.load() == std::this_thread::get_id())
            {
                // Counting and returning instead of taking the lock lets the test fail with a
                // message where a real host would hang on its own lock.
                ++callsInsideStateCall;
                return kResultOk;
            }

            // Blocking here makes a notification sent from another thread land only after
            // loadState has released the lock.
            const std::lock_guard<std::mutex> lock (hostLock);
            record();
            return kResultOk;
        }
    };

    /** The plug-in's state chunk: the library's binary wrapper of the state text. */
    std::vector<char> stateChunk (const std::string& text)
    {
        // Eight header bytes, a fixed tag then the text length counting its trailing zero, both in
        // the machine's byte order, then the text and the zero: a 100-character text gives size
        // 101 and a 109-byte chunk.
        std::vector<char> chunk (8);
        const uint32_t magic = 0x21324356, size = (uint32_t) text.size() + 1;
        std::memcpy (chunk.data(), &magic, 4);
        std::memcpy (chunk.data() + 4, &size, 4);
        chunk.insert (chunk.end(), text.begin(), text.end());
        chunk.push_back (0);
        return chunk;
    }

    // Copies each UTF-16 unit as one char up to 128 units or the first zero, which holds the text
    // only when every unit is ASCII, as the title looked up here is.
    std::string utf8 (const Vst::String128 text)
    {
        std::string out;
        for (int i = 0; i < 128 && text[i] != 0; ++i)
            out += (char) text[i];
        return out;
    }

    class Vst3Plugin
    {
    public:
        Vst3Plugin()
        {
            // RTLD_NOW resolves every symbol at load so an unresolved one fails here, and
            // RTLD_LOCAL keeps the plug-in's symbols, its own JUCE among them, apart from the
            // test's.
            library = dlopen (QVKRT_VST3_BINARY, RTLD_NOW | RTLD_LOCAL);
            if (library == nullptr)
                return;

            // ModuleEntry is optional; entered records its success so that the destructor calls
            // ModuleExit only after a successful entry.
            if (auto entry = (bool (*) (void*)) dlsym (library, "ModuleEntry"))
                entered = entry (library);

            auto getFactory = (IPluginFactory* (*)()) dlsym (library, "GetPluginFactory");
            // On any early return the remaining members stay null, loaded() reports false, and the
            // destructor releases only what exists.
            factory = getFactory != nullptr ? getFactory() : nullptr;
            if (factory == nullptr)
                return;

            // Every class is scanned; the audio-effect class yields the component and the
            // controller class yields the edit controller.
            for (int32 i = 0; i < factory->countClasses(); ++i)
            {
                PClassInfo info {};
                factory->getClassInfo (i, &info);

                if (std::strcmp (info.category, kVstAudioEffectClass) == 0)
                    factory->createInstance (info.cid, Vst::IComponent::iid, (void**) &component);
                else if (std::strcmp (info.category, kVstComponentControllerClass) == 0)
                    factory->createInstance (info.cid, Vst::IEditController::iid, (void**) &controller);
            }

            if (component == nullptr || controller == nullptr)
                return;

            component->initialize (&hostApplication);
            controller->initialize (&hostApplication);
            // The handler is set before any state load so that every callback the plug-in makes
            // lands in the recording handler.
            controller->setComponentHandler (&handler);

            // Connected directly, as hosts without a message proxy do.
            component->queryInterface (Vst::IConnectionPoint::iid, (void**) &componentPoint);
            controller->queryInterface (Vst::IConnectionPoint::iid, (void**) &controllerPoint);
            // Each side is connected to the other so component and controller exchange messages
            // without a host in between; loaded() requires the component's point.
            if (componentPoint != nullptr && controllerPoint != nullptr)
            {
                componentPoint->connect (controllerPoint);
                controllerPoint->connect (componentPoint);
            }
        }

        ~Vst3Plugin()
        {
            // Teardown runs setup in reverse: disconnect, release the points, detach the handler
            // before terminate, controller before component, then the factory, ModuleExit, and
            // dlclose last because every object's code lives in the library.
            if (componentPoint != nullptr && controllerPoint != nullptr)
            {
                componentPoint->disconnect (controllerPoint);
                controllerPoint->disconnect (componentPoint);
            }

            for (FUnknown* object : { (FUnknown*) componentPoint, (FUnknown*) controllerPoint })
                if (object != nullptr)
                    object->release();

            if (controller != nullptr)
            {
                controller->setComponentHandler (nullptr);
                controller->terminate();
                controller->release();
            }

            if (component != nullptr)
            {
                component->terminate();
                component->release();
            }

            if (factory != nullptr)
                factory->release();

            if (entered)
                if (auto exit = (bool (*)()) dlsym (library, "ModuleExit"))
                    exit();

            if (library != nullptr)
                dlclose (library);
        }

        bool loaded() const  { return component != nullptr && controller != nullptr && componentPoint != nullptr; }

        // A linear search over the controller's parameters by ASCII title; with no match it
        // records a non-fatal failure and returns 0, so the test goes on with id 0.
        Vst::ParamID parameterTitled (const std::string& title) const
        {
            for (int32 i = 0; i < controller->getParameterCount(); ++i)
            {
                Vst::ParameterInfo info {};
                controller->getParameterInfo (i, info);
                if (utf8 (info.title) == title)
                    return info.id;
            }

            ADD_FAILURE() << "no parameter titled " << title;
            return 0;
        }

        /** Both calls of a host's state load, with the host's lock held around them. */
        void loadState (const std::vector<char>& chunk)
        {
            // The lock is taken before the thread id is published, so during both calls a callback
            // on this thread is caught by enter() while one from another thread waits on the lock.
            const std::lock_guard<std::mutex> lock (handler.hostLock);
            handler.threadInsideStateCall = std::this_thread::get_id();

            // Two streams because each call reads from the start of the chunk; a shared one would
            // leave the second call at its end.
            MemoryStream forComponent (chunk), forController (chunk);
            EXPECT_EQ (component->setState (&forComponent), kResultOk);
            // The library's controller answers kNotImplemented here, which hosts accept.
            controller->setComponentState (&forController);

            // Cleared while the lock is still held, so once the load is over a callback on this
            // thread goes through the lock as usual.
            handler.threadInsideStateCall = std::thread::id();
        }

        HostApplication hostApplication;
        ComponentHandler handler;
        Vst::IComponent* component = nullptr;
        Vst::IEditController* controller = nullptr;

    private:
        void* library = nullptr;
        bool entered = false;
        IPluginFactory* factory = nullptr;
        Vst::IConnectionPoint* componentPoint = nullptr;
        Vst::IConnectionPoint* controllerPoint = nullptr;
    };

    template <typename Condition>
    bool waitFor (Condition condition)
    {
        // Polls every 2 ms for up to 5 s; true as soon as the condition holds, false once the
        // deadline has passed.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (5);

        while (! condition())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;

            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }

        return true;
    }
}

TEST (Vst3StateLoad, TheHostHearsOfTheNewValuesOnlyAfterItsStateCallsReturn)
{
    Vst3Plugin plugin;
    // Every later step needs the component, the controller and the connection that loaded()
    // checks.
    ASSERT_TRUE (plugin.loaded()) << "cannot load " << QVKRT_VST3_BINARY;

    const auto swing = plugin.parameterTitled ("DARAR Swing");
    // The default of 0.5 is checked first, so each loaded value, 0.8 and then 0.25, differs from
    // the value before it.
    ASSERT_NEAR (plugin.controller->getParamNormalized (swing), 0.5, 1e-6);

    for (const double value : { 0.8, 0.25 })
    {
        SCOPED_TRACE (value);
        // Cleared so that flags left from the previous value cannot satisfy this round's wait.
        plugin.handler.restartFlags = 0;

        // std::to_string writes the value as "0.800000" or "0.250000" into the krt_swing
        // attribute, which the test then compares directly with the normalized value.
        plugin.loadState (stateChunk ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DARAR presetName=\"host preset\" krt_swing=\""
                                      + std::to_string (value) + "\"/>"));

        // Checked right after the load returns: any callback on the loading thread would already
        // have been counted.
        EXPECT_EQ (plugin.handler.callsInsideStateCall, 0) << "the plug-in called the host from inside its state call";

        // The controller answers with the new value as soon as the call returns ...
        EXPECT_NEAR (plugin.controller->getParamNormalized (swing), value, 1e-6);

        // ... and the host is told a moment later, from another turn.
        EXPECT_TRUE (waitFor ([&] { return (plugin.handler.restartFlags & Vst::kParamValuesChanged) != 0; }))
            << "the host never heard of the new values";
        // Read again after the notification, so a deferred update that moved the value afterwards
        // would show here.
        EXPECT_NEAR (plugin.controller->getParamNormalized (swing), value, 1e-6);
    }
}
