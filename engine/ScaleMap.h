#pragma once

#include "RelaxedAtomic.h"

/** Quantises notes to one of 23 scales: each semitone of the octave maps to
    a semitone of the scale. */
class ScaleMap
{
public:
    static constexpr int numScales = 23;

    ScaleMap() noexcept;

    /** Loads row trunc(x), limited to 0..22. */
    void setScale (float x) noexcept;
    int getScaleIndex() const noexcept      { return scaleIndex; }

    /** The scale semitone that semitone i (0..11) of a note becomes. */
    int mapSemitone (int i) const noexcept  { return map[i]; }

    /** A note moved onto the scale: the note's octave plus the mapped semitone.
        Notes below 0 use the non-negative remainder, so the map is never read
        outside its twelve entries. */
    int quantise (int note) const noexcept;

    static const int rows[numScales][12];
    /** The scales' names, in the order of their rows ("krt_scale"). */
    static const char* const names[numScales];

private:
    RelaxedAtomic<int> map[12];
    RelaxedAtomic<int> scaleIndex { 0 };
};
