/*
 * Quantises notes to one of 23 fixed scales. setScale copies one row of the shared `rows` table
 * into this object's atomic `map`, and quantise reads that map to move a note within its own
 * octave. The constructor loads row 0, whose entries keep every semitone as it is.
 */
#include "ScaleMap.h"

#include <algorithm>

const char* const ScaleMap::names[numScales] = {
    "Chromatic", "Major", "Natural Minor", "Harmonic Minor", "Melodic Minor", "Dorian",
    "Phrygian", "Lydian", "Mixolydian", "Major Pentatonic", "Minor Pentatonic", "Wholetone",
    "Altered", "Blues", "Flamenco", "Tritone", "Gipsy", "Insen", "Iwato", "Ryukyu",
    "Octatonic w-h", "Octatonic h-w", "Ichikosucho"
};

// Row r, entry i is the semitone, counted from the octave's C, that semitone i becomes under scale
// r; a row's order matches `names`.
const int ScaleMap::rows[numScales][12] = {
    { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 },    // Chromatic
    { 0, 0, 2, 2, 4, 5, 5, 7, 7, 9, 9, 11 },     // Major
    { 0, 0, 2, 3, 3, 5, 5, 7, 8, 8, 10, 10 },    // Natural Minor
    { 0, 0, 2, 3, 3, 5, 5, 7, 8, 8, 11, 11 },    // Harmonic Minor
    { 0, 0, 2, 3, 3, 5, 5, 7, 7, 9, 11, 11 },    // Melodic Minor
    { 0, 0, 2, 3, 3, 5, 5, 7, 7, 9, 10, 10 },    // Dorian
    { 0, 1, 1, 3, 3, 5, 5, 7, 8, 8, 10, 10 },    // Phrygian
    { 0, 0, 2, 2, 4, 4, 6, 7, 7, 9, 9, 11 },     // Lydian
    { 0, 0, 2, 2, 4, 5, 5, 7, 7, 9, 10, 10 },    // Mixolydian
    { 0, 0, 2, 2, 4, 4, 4, 7, 7, 9, 9, 9 },      // Major Pentatonic
    { 0, 0, 0, 3, 3, 5, 5, 7, 7, 7, 10, 10 },    // Minor Pentatonic
    { 0, 0, 2, 2, 4, 4, 6, 6, 8, 8, 10, 10 },    // Wholetone
    { 0, 1, 1, 3, 3, 4, 6, 6, 8, 8, 10, 10 },    // Altered
    { 0, 0, 0, 3, 3, 5, 6, 7, 7, 7, 10, 10 },    // Blues
    { 0, 1, 1, 4, 4, 5, 5, 7, 8, 8, 11, 11 },    // Flamenco
    { 0, 1, 1, 1, 4, 4, 6, 6, 7, 7, 10, 10 },    // Tritone
    { 0, 0, 2, 3, 3, 6, 6, 7, 8, 8, 10, 10 },    // Gipsy
    { 0, 1, 1, 5, 5, 5, 7, 7, 8, 8, 10, 10 },    // Insen
    { 0, 1, 1, 1, 5, 5, 6, 6, 6, 10, 10, 10 },   // Iwato
    { 0, 0, 4, 4, 4, 5, 5, 7, 7, 7, 11, 11 },    // Ryukyu
    { 0, 0, 2, 3, 3, 5, 6, 6, 8, 9, 9, 11 },     // Octatonic w-h
    { 0, 1, 3, 3, 4, 6, 6, 7, 7, 9, 10, 10 },    // Octatonic h-w
    { 0, 0, 2, 2, 4, 5, 6, 7, 7, 9, 9, 11 },     // Ichikosucho
};

ScaleMap::ScaleMap() noexcept
{
    setScale (0.0f);
}

void ScaleMap::setScale (float x) noexcept
{
    // The cast truncates toward zero: 2.9 selects row 2 (Natural Minor), and -0.5 selects row 0.
    const int index = (int) x;
    // The unclamped index is stored, so getScaleIndex can report a value outside 0..22 while the
    // map holds the clamped row.
    scaleIndex = index;
    const int row = std::clamp (index, 0, numScales - 1);

    for (int i = 0; i < 12; ++i)
        map[i] = rows[row][i];
}

int ScaleMap::quantise (int note) const noexcept
{
    // A plain % is negative for negative notes; adding 12 first keeps i in 0..11. Note -1 gives i
    // = 11, so the result is -12 + map[11]. Note 61 under Major gives i = 1, so the result is 61 -
    // 1 + 0 = 60.
    const int i = ((note % 12) + 12) % 12;
    return note - i + map[i];
}
