#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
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
        Float before;    // the clock one addition earlier (the start when there was none)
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
    static constexpr int digits = std::numeric_limits<Float>::digits;   // 24 or 53

    /** 2^k as a double, for k well inside the normal range. */
    static double powerOfTwo (int k) noexcept
    {
        const auto bits = (std::uint64_t) (k + 1023) << 52;
        double d;
        std::memcpy (&d, &bits, sizeof (d));
        return d;
    }

    /** The unit of x's binade (x normal and positive) as an exponent: x is
        an integer multiple of 2^unitExponent below 2^(unitExponent + digits). */
    static int unitExponent (Float x) noexcept
    {
        if constexpr (std::is_same_v<Float, double>)
        {
            std::uint64_t bits;
            std::memcpy (&bits, &x, sizeof (bits));
            return (int) ((bits >> 52) & 0x7ff) - 1075;
        }
        else
        {
            std::uint32_t bits;
            std::memcpy (&bits, &x, sizeof (bits));
            return (int) ((bits >> 23) & 0xff) - 150;
        }
    }

    static Result run (Float x, Float c, Float threshold, bool withThreshold, int limit) noexcept
    {
        int n = 0;
        Float previous = x;
        const bool usable = std::isfinite (x) && std::isfinite (c) && c > Float (0) && std::isnormal (c)
                            && (! withThreshold || std::isfinite (threshold));
        constexpr auto top = (std::int64_t) 1 << digits;       // the next binade, in units

        while (n < limit)
        {
            const int exponent = usable && std::isnormal (x) ? unitExponent (x) : 0;
            bool closedForm = usable && std::isnormal (x) && x >= c && (! withThreshold || x < threshold)
                              && exponent > -1000 && exponent < 900;

            // In units of x's binade everything below is an exact integer, or
            // (c) an exact real number, in double precision. Computed only
            // where those units are in range.
            double scale = 1.0;
            std::int64_t xi = 0, step = 0, room = 0;

            if (closedForm)
            {
                scale = powerOfTwo (-exponent);
                const double cu = (double) c * scale;
                const double cFloor = std::floor (cu);
                const double cFraction = cu - cFloor;
                xi = (std::int64_t) ((double) x * scale);
                step = (std::int64_t) cFloor + (cFraction > 0.5 ? 1 : 0);
                // Additions whose exact sum stays below the next binade: the
                // j-th one (j >= 1) starts from x + (j - 1) * step and adds c.
                room = top - xi - (std::int64_t) cFloor;
                // A tie (rounding to even then depends on x), or a sum that leaves the binade.
                closedForm = cFraction != 0.5 && room > 0;
            }

            if (! closedForm)
            {
                // The ordinary addition, where the closed form does not apply.
                previous = x;
                x += c;
                ++n;

                if (withThreshold && x > threshold)
                    return { n, true, x, previous };

                continue;
            }

            if (step == 0)
                return { limit, false, x, x };                 // c is lost in x: the clock stands still

            std::int64_t inBinade = (room - 1) / step + 1;

            if (inBinade > (std::int64_t) (limit - n))
                inBinade = (std::int64_t) (limit - n);

            if (withThreshold && (double) threshold * scale < (double) top)
            {
                // threshold > x, so its unit is at least x's: a whole number of units.
                const auto ti = (std::int64_t) ((double) threshold * scale);
                const std::int64_t first = (ti - xi) / step + 1;

                if (first <= inBinade)
                    return { n + (int) first, true, (Float) ((double) (xi + first * step) / scale),
                             (Float) ((double) (xi + (first - 1) * step) / scale) };
            }

            if (n + (int) inBinade == limit)
                return { limit, false, (Float) ((double) (xi + inBinade * step) / scale),
                         (Float) ((double) (xi + (inBinade - 1) * step) / scale) };

            x = (Float) ((double) (xi + inBinade * step) / scale);
            n += (int) inBinade;
        }

        return { n, false, x, previous };
    }
};
