#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

/** The result of adding one constant to a clock again and again, each sum
    rounded as the floating-point addition `x += c` rounds it, computed without
    performing every addition.

    Within one binade [2^e, 2^(e+1)) every representable value is a multiple
    of the same unit u, so `x + c` rounds to x plus c rounded to a multiple of
    u: the same amount at every addition, as long as the sum stays inside the
    binade and c is not exactly halfway between two multiples of u (where
    ties to even would make the amount depend on x). The sums are therefore
    an arithmetic progression within each binade, and the addition at which
    the clock passes a threshold, or its value after n additions, follow in
    closed form. Whatever does not fit that picture (a clock at zero or below
    c, a tie, a sum that leaves the binade) is added the ordinary way, one
    addition at a time, so the results are exactly those of the loop. */
template <typename Float>
struct RepeatedSum
{
    static_assert (std::is_same_v<Float, float> || std::is_same_v<Float, double>);

    struct Result
    {
        int additions;   // additions made: the first that passed the threshold, or `limit`
        bool passed;     // the clock passed the threshold at the last addition
        Float value;     // the clock after those additions
    };

    /** Adds c to x up to `limit` times and stops at the first sum that is
        greater than `threshold`. */
    static Result untilAbove (Float x, Float c, Float threshold, int limit) noexcept
    {
        return run (x, c, threshold, true, limit);
    }

    /** x after n additions of c. */
    static Float after (Float x, Float c, int n) noexcept
    {
        return run (x, c, Float (0), false, n).value;
    }

private:
    using Wide = __int128;
    static constexpr int digits = std::numeric_limits<Float>::digits;   // 24 or 53

    /** The exponent of the last bit of v's significand (v finite, non-zero). */
    static int lowestExponent (Float v) noexcept
    {
        int e = 0;
        std::frexp (v, &e);               // v = m * 2^e, 0.5 <= |m| < 1
        return e - digits;
    }

    /** v as an integer multiple of 2^q; exact when q is at most lowestExponent (v). */
    static Wide scaled (Float v, int q) noexcept
    {
        return (Wide) std::ldexp ((long double) v, -q);
    }

    static Float unscaled (Wide v, int q) noexcept
    {
        return (Float) std::ldexp ((long double) v, q);
    }

    static Result run (Float x, Float c, Float threshold, bool withThreshold, int limit) noexcept
    {
        int n = 0;
        const bool usable = std::isfinite (x) && std::isfinite (c) && c > Float (0) && std::isnormal (c)
                            && (! withThreshold || std::isfinite (threshold));

        while (n < limit)
        {
            if (! usable || ! (x >= c) || ! std::isnormal (x) || (withThreshold && ! (x < threshold)))
            {
                // The ordinary addition: the closed form does not apply here.
                x += c;
                ++n;

                if (withThreshold && x > threshold)
                    return { n, true, x };

                continue;
            }

            int e = 0;
            std::frexp (x, &e);                                  // 2^(e-1) <= x < 2^e
            const int unitExponent = e - digits;                 // the spacing of this binade
            int q = unitExponent;
            q = q < lowestExponent (c) ? q : lowestExponent (c);

            if (withThreshold)
                q = q < lowestExponent (threshold) ? q : lowestExponent (threshold);

            if (e - q > 120 || (withThreshold && std::ilogb (threshold) - q > 120))
            {
                x += c;
                ++n;

                if (withThreshold && x > threshold)
                    return { n, true, x };

                continue;
            }

            const Wide unit = (Wide) 1 << (unitExponent - q);
            const Wide xi = scaled (x, q);
            const Wide ci = scaled (c, q);
            const Wide top = (Wide) 1 << (e - q);                // 2^e, the start of the next binade
            const Wide remainder = ci % unit;

            if (2 * remainder == unit)
            {
                // A tie: rounding to even depends on x.
                x += c;
                ++n;

                if (withThreshold && x > threshold)
                    return { n, true, x };

                continue;
            }

            const Wide step = ci - remainder + (2 * remainder > unit ? unit : 0);

            if (step == 0)
                return { limit, false, x };                      // c is lost in x: the clock stands still

            // Additions whose exact sum stays below the next binade: the j-th
            // one (j >= 1) starts from x + (j - 1) * step.
            const Wide room = top - xi - ci;

            if (room <= 0)
            {
                x += c;
                ++n;

                if (withThreshold && x > threshold)
                    return { n, true, x };

                continue;
            }

            Wide inBinade = (room - 1) / step + 1;

            if (inBinade > (Wide) (limit - n))
                inBinade = (Wide) (limit - n);

            if (withThreshold)
            {
                // x < threshold here: the first j with xi + j * step > ti.
                const Wide ti = scaled (threshold, q);
                const Wide first = (ti - xi) / step + 1;

                if (first <= inBinade)
                    return { n + (int) first, true, unscaled (xi + first * step, q) };
            }

            x = unscaled (xi + inBinade * step, q);
            n += (int) inBinade;
        }

        return { n, false, x };
    }
};
