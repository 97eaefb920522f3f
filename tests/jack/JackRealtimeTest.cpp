// JACK's process thread never allocates in the program: the processor
// follows the transport (starts, relocations, stops, its tempo), reads
// incoming notes and writes its output at frames, period after period. This
// file replaces malloc, calloc and realloc of the test binary (the C++
// allocation functions call them) with versions that count calls made on
// JACK's process thread of the session under test.

#include "JackTestSupport.h"
#include "plugin/DararAudioProcessor.h"
#include "standalone/JackSession.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <pthread.h>

#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
 #define QVKRT_COUNT_ALLOCATIONS 0
#else
 #define QVKRT_COUNT_ALLOCATIONS 1
#endif

namespace
{
    std::atomic<bool> counting { false };
    std::atomic<pthread_t> countedThread {};
    std::atomic<long> allocations { 0 };
}

#if QVKRT_COUNT_ALLOCATIONS
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_calloc (size_t, size_t);
}

namespace
{
    inline void noteAllocation() noexcept
    {
        if (counting.load (std::memory_order_relaxed) && pthread_equal (pthread_self(), countedThread.load()))
            allocations.fetch_add (1, std::memory_order_relaxed);
    }
}

extern "C"
{
    void* malloc (size_t n)                { noteAllocation(); return __libc_malloc (n); }
    void* realloc (void* p, size_t n)      { noteAllocation(); return __libc_realloc (p, n); }
    void* calloc (size_t count, size_t n)  { noteAllocation(); return __libc_calloc (count, n); }
}
#endif

TEST (JackRealtimeTest, ProcessThreadNeverAllocates)
{
   #if ! QVKRT_COUNT_ALLOCATIONS
    GTEST_SKIP() << "sanitizers bring their own allocator";
   #endif

    using namespace qvjack;
    const auto folder = juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", "/nonexistent"))
                            .getChildFile ("scratch").getChildFile ("jack-realtime");
    folder.createDirectory();
    DummyServer server;
    juce::String error;
    ASSERT_TRUE (server.start (64, folder, error)) << error;

    juce::ScopedJuceInitialiser_GUI juce;
    DararAudioProcessor processor;
    JackSession session (processor);
    ProgramOptions options;
    options.timebaseMaster = true;
    options.clientName = "QV-KRT_free";
    ASSERT_TRUE (session.open (options, error)) << error;

    // Incoming notes: JACK's example sequencer, a note every eighth of a beat.
    ChildProgram keys;
    ASSERT_TRUE (keys.start ({ "jack_midiseq", "keys", "3000", "0", "60", "1000" }, folder, "keys"));

    for (int i = 0; i < 100 && ! session.connect ({ "keys:out" }, {}).isEmpty(); ++i)
        juce::Thread::sleep (50);

    countedThread.store (jack_client_thread_id (session.getClient()));
    session.startTransport();
    juce::Thread::sleep (300);      // past the first periods
    counting.store (true);

    auto* client = session.getClient();

    for (const double tempo : { 133.0, 97.5 })
    {
        juce::Thread::sleep (400);
        jack_transport_locate (client, 48000 * 3 + 1234);   // a relocation while rolling
        juce::Thread::sleep (400);
        session.setTempo (tempo);
        juce::Thread::sleep (400);
        session.stopTransport();
        juce::Thread::sleep (300);                          // the stop, and the stopped periods after it
        session.startTransport();
    }

    juce::Thread::sleep (400);
    session.close();    // the note-off and all-notes-off on the way out
    counting.store (false);
    keys.end (SIGTERM);

    EXPECT_EQ (allocations.load(), 0) << "allocations on JACK's process thread";
}
