#pragma once

#include <cmath>
#include <vector>

/** Where the default pattern's steps fall on a host's grid, shared by the
    plug-in's host-grid tests and the JACK program's. */
namespace qvtest
{
    /** A chain step begins this long after the host's beat. */
    inline constexpr double chainOffset = (double) 1.0007f - 1.0;

    /** The steps of the default pattern in [from, to) in beats: four a
        beat, each beat's just after the beat, except those of the beat a
        run starts on, which start at once. */
    inline std::vector<double> gridSteps (double from, double to, double runStartBeat)
    {
        std::vector<double> steps;

        for (double beat = std::floor (from) - 1.0; beat < to; beat += 1.0)
        {
            const double start = beat == runStartBeat ? beat : beat + chainOffset;

            for (int i = 0; i < 4; ++i)
                if (const double s = start + 0.25 * i; s >= from && s < to)
                    steps.push_back (s);
        }

        return steps;
    }
}
