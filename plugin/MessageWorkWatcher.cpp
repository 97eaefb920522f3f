/*
 * Passes requests from any thread to one background thread that sleeps on a POSIX semaphore on
 * Linux and BSD, or on a juce::WaitableEvent elsewhere. Once woken, that thread scans the
 * registered clients under the lock and wakes each one that reports work. The checkRequested flag
 * folds repeated requests into one post until run clears it.
 */
#include "MessageWorkWatcher.h"

#include <cerrno>

MessageWorkWatcher::MessageWorkWatcher()
    : juce::Thread ("QV-KRT message work watcher")
{
   #if JUCE_LINUX || JUCE_BSD
    sem_init (&semaphore, 0, 0);
   #endif
    startThread();
}

MessageWorkWatcher::~MessageWorkWatcher()
{
    signalThreadShouldExit();
    // This post pulls run out of waitForPost so it can see the exit flag before stopThread's
    // two-second limit runs out.
    post();
    stopThread (2000);

   #if JUCE_LINUX || JUCE_BSD
    sem_destroy (&semaphore);
   #endif
}

void MessageWorkWatcher::add (Client& client)
{
    const juce::ScopedLock sl (lock);
    clients.addIfNotAlreadyThere (&client);
}

void MessageWorkWatcher::remove (Client& client)
{
    const juce::ScopedLock sl (lock);
    clients.removeFirstMatchingValue (&client);
}

void MessageWorkWatcher::requestCheck() noexcept
{
    // Only the call that turns the flag from false to true posts, so a burst of requests adds a
    // single count to the semaphore.
    if (! checkRequested.exchange (true, std::memory_order_acq_rel))
        post();
}

void MessageWorkWatcher::post() noexcept
{
   #if JUCE_LINUX || JUCE_BSD
    sem_post (&semaphore);
   #else
    posted.signal();
   #endif
}

void MessageWorkWatcher::waitForPost()
{
   #if JUCE_LINUX || JUCE_BSD
    // Retries only when a signal interrupts the wait; any other failure ends the wait.
    while (sem_wait (&semaphore) != 0 && errno == EINTR) {}
   #else
    posted.wait();
   #endif
}

void MessageWorkWatcher::run()
{
    while (! threadShouldExit())
    {
        waitForPost();

        if (threadShouldExit())
            break;

        // A request from here on posts again, so none is lost.
        checkRequested.store (false, std::memory_order_release);

        // Because remove takes the same lock, it waits for a scan in progress to finish.
        const juce::ScopedLock sl (lock);

        for (auto* client : clients)
            if (client->hasMessageThreadWork())
                client->wakeMessageThreadWork();
    }
}
