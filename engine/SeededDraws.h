#pragma once

#include <cstdint>

/** Random draws of a playback under a fixed seed. A draw is a pure function
    of the seed, its draw site and its number at that site: every playback
    from the same place draws the same numbers whatever the host's blocks,
    and the draws of one site never shift those of another (a step that
    starts to draw for its probability leaves the random chain alone).
    Seed 0 means no seed: the system-seeded generators draw, as they always
    did. */
namespace SeededDraws
{
    /** Draw sites. Each block has a range of `blockStride` sites: its
        direction, then one for the probability of each of its steps. */
    enum : std::uint32_t
    {
        chainRandom      = 1,
        chainWalk        = 2,
        firstBlock       = 16,
        blockStride      = 16,
        blockDirection   = 0,
        blockProbability = 1
    };

    constexpr std::uint32_t blockSite (int block) noexcept
    {
        return firstBlock + (std::uint32_t) block * blockStride;
    }

    /** The splitmix64 finaliser: every input bit moves every output bit. */
    constexpr std::uint64_t mix (std::uint64_t z) noexcept
    {
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }

    /** 64 random bits: draw number `index` of site `site` under `seed`. */
    constexpr std::uint64_t bits (std::uint32_t seed, std::uint32_t site, std::uint64_t index) noexcept
    {
        constexpr std::uint64_t gamma = 0x9e3779b97f4a7c15ull;
        return mix (mix (((std::uint64_t) seed << 32) | site) + (index + 1) * gamma);
    }

    /** A whole number from 0 to n - 1 (n > 0). */
    constexpr int below (std::uint64_t b, int n) noexcept
    {
        return (int) (((b >> 32) * (std::uint64_t) n) >> 32);
    }

    /** A number in [0, 1) with 24 random bits. */
    constexpr float unit (std::uint64_t b) noexcept
    {
        return (float) (b >> 40) * (1.0f / 16777216.0f);
    }

    constexpr bool coin (std::uint64_t b) noexcept
    {
        return (b >> 63) != 0;
    }

    /** Seeds the user may type: 1 to this; 0 is off. */
    constexpr std::int64_t maxSeed = 2147483647;
}
