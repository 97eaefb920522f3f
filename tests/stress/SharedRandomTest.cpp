// The generator that parameter changes on several threads share.

#include "engine/SharedRandom.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

namespace
{
// Each of the three threads fills its own counts array, so the threads share only the generator.
// The counts are summed per value after the join. A failing ASSERT inside the lambda ends only
// that thread's loop.
TEST (SharedRandom, DrawsStayInRangeAndCoverItFromSeveralThreads)
{
    SharedRandom random;
    static constexpr int range = 7, drawsPerThread = 70000;
    std::array<std::array<int, range>, 3> counts {};
    std::vector<std::thread> threads;

    for (auto& threadCounts : counts)
        threads.emplace_back ([&random, &threadCounts]
        {
            for (int i = 0; i < drawsPerThread; ++i)
            {
                const int value = random.nextInt (range);
                ASSERT_GE (value, 0);
                ASSERT_LT (value, range);
                ++threadCounts[(size_t) value];
            }
        });

    for (auto& thread : threads)
        thread.join();

    for (int value = 0; value < range; ++value)
    {
        int total = 0;

        for (const auto& threadCounts : counts)
            total += threadCounts[(size_t) value];

        // 30000 expected; far more than six standard deviations of room.
        EXPECT_NEAR (total, counts.size() * drawsPerThread / range, 1500) << "value " << value;
    }
}

// Two default-constructed generators over 2^30 values; fewer than 4 matches in 64 draws are
// allowed.
TEST (SharedRandom, TwoGeneratorsDrawDifferentSequences)
{
    SharedRandom a, b;
    int same = 0;

    for (int i = 0; i < 64; ++i)
        same += a.nextInt (1 << 30) == b.nextInt (1 << 30) ? 1 : 0;

    EXPECT_LT (same, 4);
}
} // namespace
