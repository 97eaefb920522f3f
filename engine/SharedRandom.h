#pragma once

#include <atomic>
#include <cstdint>

#include <juce_core/juce_core.h>

#include "SeededDraws.h"

/** Random numbers for code that several threads may run at the same time
    (a parameter change comes from host automation and from the message
    thread alike). Each draw advances the state with one atomic addition and
    mixes it (splitmix64): lock-free, never waiting, free of data races. */
class SharedRandom
{
public:
    SharedRandom() noexcept : state ((std::uint64_t) juce::Random().nextInt64()) {}

    /** A whole number from 0 to maxValue - 1 (maxValue > 0). */
    int nextInt (int maxValue) noexcept
    {
        constexpr std::uint64_t gamma = 0x9e3779b97f4a7c15ull;
        return SeededDraws::below (SeededDraws::mix (state.fetch_add (gamma, std::memory_order_relaxed) + gamma), maxValue);
    }

private:
    std::atomic<std::uint64_t> state;

    static_assert (std::atomic<std::uint64_t>::is_always_lock_free, "draws must be lock-free");
};
