// The scale rows against the notes of each scale, written out independently,
// and the note mapping's edges.

#include "engine/ScaleMap.h"
#include "engine/SequencerEngine.h"
#include "engine/ParamIndex.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

TEST (ScaleMap, EveryRowMapsOntoItsScaleAndReachesEveryScaleNote)
{
    const std::vector<std::vector<int>> scaleNotes = {
        { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 },   // Chromatic
        { 0, 2, 4, 5, 7, 9, 11 },                   // Major
        { 0, 2, 3, 5, 7, 8, 10 },                   // Natural Minor
        { 0, 2, 3, 5, 7, 8, 11 },                   // Harmonic Minor
        { 0, 2, 3, 5, 7, 9, 11 },                   // Melodic Minor
        { 0, 2, 3, 5, 7, 9, 10 },                   // Dorian
        { 0, 1, 3, 5, 7, 8, 10 },                   // Phrygian
        { 0, 2, 4, 6, 7, 9, 11 },                   // Lydian
        { 0, 2, 4, 5, 7, 9, 10 },                   // Mixolydian
        { 0, 2, 4, 7, 9 },                          // Major Pentatonic
        { 0, 3, 5, 7, 10 },                         // Minor Pentatonic
        { 0, 2, 4, 6, 8, 10 },                      // Wholetone
        { 0, 1, 3, 4, 6, 8, 10 },                   // Altered
        { 0, 3, 5, 6, 7, 10 },                      // Blues
        { 0, 1, 4, 5, 7, 8, 11 },                   // Flamenco
        { 0, 1, 4, 6, 7, 10 },                      // Tritone
        { 0, 2, 3, 6, 7, 8, 10 },                   // Gipsy
        { 0, 1, 5, 7, 8, 10 },                      // Insen
        { 0, 1, 5, 6, 10 },                         // Iwato
        { 0, 4, 5, 7, 11 },                         // Ryukyu
        { 0, 2, 3, 5, 6, 8, 9, 11 },                // Octatonic w-h
        { 0, 1, 3, 4, 6, 7, 9, 10 },                // Octatonic h-w
        { 0, 2, 4, 5, 6, 7, 9, 11 },                // Ichikosucho
    };
    ASSERT_EQ ((int) scaleNotes.size(), ScaleMap::numScales);

    for (int row = 0; row < ScaleMap::numScales; ++row)
    {
        SCOPED_TRACE (row);
        const std::set<int> notes (scaleNotes[(size_t) row].begin(), scaleNotes[(size_t) row].end());
        std::set<int> reached;

        for (int i = 0; i < 12; ++i)
        {
            const int mapped = ScaleMap::rows[row][i];
            EXPECT_TRUE (notes.count (mapped)) << "semitone " << i << " maps off the scale to " << mapped;
            reached.insert (mapped);

            // Scale notes stay where they are, except in two rows that have
            // always moved one of their own notes: Altered plays 4 as 3 (and 5
            // as 4), Tritone plays 7 as 6 (and 8 as 7). Saved patterns rely on it.
            const bool knownShift = (row == 12 && i == 4) || (row == 15 && i == 7);

            if (notes.count (i) && ! knownShift)
                EXPECT_EQ (mapped, i) << "a scale note must stay where it is";
        }

        EXPECT_EQ (reached, notes);
    }
}

TEST (ScaleMap, OutOfRangeIndicesAreLimitedAndNegativeNotesStayInTheTable)
{
    ScaleMap map;
    map.setScale (40.0f);   // limited to the last row
    EXPECT_EQ (map.mapSemitone (1), ScaleMap::rows[22][1]);
    map.setScale (-3.0f);
    EXPECT_EQ (map.mapSemitone (1), 1);

    map.setScale (1.0f);   // Major
    EXPECT_EQ (map.quantise (-11), -12);   // semitone 1 of the octave below 0 maps down to its 0
    EXPECT_EQ (map.quantise (-1), -1);     // semitone 11
}

TEST (ScaleMap, EngineMappingAddsRootOctaveAndTransposition)
{
    struct Case
    {
        float scale, root, globalOctave, transposition, transpositionOn;
        int rawNote, expected;
    };

    const Case cases[] = {
        { 0, 0, 2, 12, 1, 60, 60 },     // chromatic, nothing added
        { 2, 2, 2, 12, 1, 52, 53 },     // natural minor, root 2
        { 0, 12, 2, 12, 1, 48, 60 },    // root 12 is one octave up
        { 0, 0, 0, 12, 1, 48, 24 },     // global octave 0 is two octaves down
        { 0, 0, 2, 19, 1, 48, 55 },     // transposition +7
        { 0, 0, 2, 19, 0, 48, 48 },     // transposition off
        { 0, 0, 2, 12, 1, 131, 127 },   // limited to the MIDI range
        { 1, 0, 2, 12, 1, -10, 0 },     // negative raw notes are limited too
    };

    for (const auto& c : cases)
    {
        SequencerEngine engine { 48000.0f };
        engine.handleParameter (ParamIndex::scale, c.scale);
        engine.handleParameter (ParamIndex::root, c.root);
        engine.handleParameter (ParamIndex::globalOctave, c.globalOctave);
        engine.handleParameter (ParamIndex::transposition, c.transposition);
        engine.handleParameter (ParamIndex::transpositionOnOff, c.transpositionOn);
        EXPECT_EQ (engine.mapNote (c.rawNote), c.expected) << "raw " << c.rawNote << " scale " << c.scale;
    }
}
