#pragma once

#include <atomic>

/** A value shared between the audio thread and the threads that change
    parameters or poll for display. Every access is a whole-word relaxed
    load or store: lock-free, never waiting, and free of data races.
    Reads and writes look like those of a plain field. */
template <typename T>
class RelaxedAtomic
{
public:
    static_assert (std::atomic<T>::is_always_lock_free, "shared engine values must be lock-free");

    constexpr RelaxedAtomic (T initial = T {}) noexcept : value (initial) {}

    RelaxedAtomic (const RelaxedAtomic&) = delete;
    RelaxedAtomic& operator= (const RelaxedAtomic&) = delete;

    T get() const noexcept               { return value.load (std::memory_order_relaxed); }
    void set (T newValue) noexcept       { value.store (newValue, std::memory_order_relaxed); }

    operator T() const noexcept          { return get(); }
    RelaxedAtomic& operator= (T newValue) noexcept { set (newValue); return *this; }

private:
    std::atomic<T> value;
};
