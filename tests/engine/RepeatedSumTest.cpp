// The closed-form clock must give exactly what adding the increment once per
// sample gives: the same addition at which the threshold is passed and the
// same clock value, bit for bit.

#include "engine/RepeatedSum.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <cstring>

namespace
{
    template <typename Float>
    typename RepeatedSum<Float>::Result loop (Float x, Float c, Float threshold, bool withThreshold, int limit)
    {
        Float before = x;

        for (int n = 1; n <= limit; ++n)
        {
            before = x;
            x += c;

            if (withThreshold && x > threshold)
                return { n, true, x, before };
        }

        return { limit, false, x, before };
    }

    template <typename Float>
    bool sameBits (Float a, Float b)
    {
        return std::memcmp (&a, &b, sizeof (Float)) == 0;
    }

    template <typename Float>
    void check (Float x, Float c, Float threshold, int limit)
    {
        const auto expected = loop (x, c, threshold, true, limit);
        const auto actual = RepeatedSum<Float>::untilAbove (x, c, threshold, limit);
        const auto what = "x=" + std::to_string ((double) x) + " c=" + std::to_string ((double) c)
                        + " threshold=" + std::to_string ((double) threshold) + " limit=" + std::to_string (limit);

        ASSERT_EQ (actual.additions, expected.additions) << what;
        ASSERT_EQ (actual.passed, expected.passed) << what;
        ASSERT_TRUE (sameBits (actual.value, expected.value)) << what << " value " << (double) actual.value
                                                              << " expected " << (double) expected.value;
        ASSERT_TRUE (sameBits (actual.before, expected.before)) << what << " one addition earlier";

        const auto after = RepeatedSum<Float>::after (x, c, limit);
        ASSERT_TRUE (sameBits (after, loop (x, c, threshold, false, limit).value)) << what;
    }

    /** Clocks as the engine has them: beat and step phases from 0 to a little
        over 1, increments from every tempo and sample rate, thresholds with
        swing and aux delays. */
    template <typename Float>
    void randomClocks (juce::int64 seed, int cases)
    {
        juce::Random r (seed);

        for (int i = 0; i < cases; ++i)
        {
            const double rate = 22050.0 + r.nextDouble() * 200000.0;
            const double bpm = 20.0 + r.nextDouble() * 400.0;
            const double size = (double) (1 + r.nextInt (8));
            const Float c = (Float) (size * bpm / (60.0 * rate));
            const Float x = r.nextInt (6) == 0 ? Float (0) : (Float) (r.nextDouble() * 1.7);
            const Float threshold = (Float) (0.2 + r.nextDouble() * 1.6);
            const int limit = 1 + r.nextInt (r.nextBool() ? 500 : 400000);
            check (x, c, threshold, limit);
        }
    }
}

TEST (RepeatedSum, FloatStepClocksMatchTheLoop)
{
    randomClocks<float> (1, 3000);
}

TEST (RepeatedSum, DoubleBeatClocksMatchTheLoop)
{
    randomClocks<double> (2, 3000);
}

TEST (RepeatedSum, EdgesMatchTheLoop)
{
    // Exact ties between two multiples of a binade's unit, where rounding to
    // even depends on the clock.
    const float unitNearOne = std::ldexp (1.0f, -23);
    check<float> (0.75f, unitNearOne * 1000.5f, 1.0007f, 5000);
    check<float> (0.5f, unitNearOne * 0.5f, 0.6f, 3000);
    check<double> (0.75, std::ldexp (1.0, -52) * 77777.5, 1.0007f, 20000);

    // Increments too small to move the clock at all, and huge ones.
    check<float> (1.0f, 1.0e-9f, 1.5f, 1000);
    check<float> (0.001f, 3.0f, 1.0f, 10);
    check<double> (0.0, 2.0e-5, 1.0007f, 60000);

    // The threshold exactly on a reachable value, below the start, at zero.
    check<float> (0.5f, 0.125f, 1.0f, 100);
    check<float> (0.9f, 0.01f, 0.5f, 100);
    check<double> (0.25, 0.25, 0.0, 10);
    check<float> (0.0f, 0.1f, 0.0f, 10);

    // Values that cross many binades on the way, and a limit of one.
    check<double> (1.0e-12, 1.0e-5, 1.0007, 200000);
    check<float> (0.3f, 0.01f, 1.0f, 1);
}
