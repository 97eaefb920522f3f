#pragma once

#include "engine/ParamIndex.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

/** A set of parameter indices that any thread (the audio thread included)
    marks without a lock or a wait, and that one thread takes whole: for
    changes still to be reported to the host, say.

    The summary flag is set (release) after the index's bit and taken
    (acquire) before the bits are read, so a mark that comes meanwhile sets
    it again and none waits unseen; asking whether anything is marked is a
    single load. */
class ParameterFlags
{
public:
    void mark (int index) noexcept
    {
        const auto word = (std::size_t) index / 32;

        if (index >= 0 && word < words.size())
        {
            words[word].fetch_or (std::uint32_t { 1 } << (index % 32), std::memory_order_relaxed);
            anyMarked.store (true, std::memory_order_release);
        }
    }

    bool any() const noexcept      { return anyMarked.load (std::memory_order_relaxed); }

    /** Clears the set, calling fn (index) for each index it held, in order. */
    template <typename Function>
    void takeEach (Function&& fn)
    {
        if (! anyMarked.exchange (false, std::memory_order_acquire))
            return;

        for (std::size_t w = 0; w < words.size(); ++w)
        {
            auto bits = words[w].exchange (0, std::memory_order_relaxed);

            for (int b = 0; bits != 0; ++b, bits >>= 1)
                if ((bits & 1u) != 0)
                    fn ((int) w * 32 + b);
        }
    }

private:
    std::array<std::atomic<std::uint32_t>, (ParamIndex::numParams + 31) / 32> words {};
    std::atomic<bool> anyMarked { false };
};
