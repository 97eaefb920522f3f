#pragma once

#include <juce_events/juce_events.h>

#include <atomic>

#if JUCE_LINUX || JUCE_BSD
 #include <semaphore.h>
#endif

/** One thread per process that hands work left for the message thread by
    other threads (the audio thread above all, which must neither lock nor
    post a message) on to the message thread.

    A thread that leaves work calls requestCheck(): an atomic exchange and, at
    most once per check, a semaphore post, which neither locks nor waits. The
    watcher then asks every registered processor whether it has work (a few
    relaxed atomic loads) and wakes the message-thread work of those that do.
    It sleeps on the semaphore in between, so an idle plug-in costs nothing:
    no polling thread, and no timer on the message thread.
*/
class MessageWorkWatcher : private juce::Thread
{
public:
    struct Client
    {
        virtual ~Client() = default;
        /** Any thread; lock-free and cheap. */
        virtual bool hasMessageThreadWork() const noexcept = 0;
        /** Called on the watcher's thread: schedules the work on the message thread. */
        virtual void wakeMessageThreadWork() = 0;
    };

    MessageWorkWatcher();
    ~MessageWorkWatcher() override;

    /** After remove() returns, the watcher no longer touches the client. */
    void add (Client&);
    void remove (Client&);

    /** Any thread, the audio thread included: lock-free, never waits. */
    void requestCheck() noexcept;

private:
    void run() override;
    void post() noexcept;
    void waitForPost();

    juce::CriticalSection lock;
    juce::Array<Client*> clients;
    std::atomic<bool> checkRequested { false };

   #if JUCE_LINUX || JUCE_BSD
    sem_t semaphore;
   #else
    juce::WaitableEvent posted;
   #endif

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MessageWorkWatcher)
};
