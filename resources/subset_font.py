#!/usr/bin/env python3
"""Writes a copy of a text typeface with only the characters the editor can show.

The full Roboto and Montserrat files cover hundreds of scripts' worth of
characters (about 300 KB each); the plug-in embeds ten faces, so their full
files would be a quarter of the shipped binary. The editor draws only its own
English texts (note names with "#", digits, punctuation) and texts the user
types or picks (preset and folder names, file names in JUCE's file dialog),
so each face keeps:

- Basic Latin, Latin-1, Latin Extended-A and -B and Latin Extended
  Additional, Greek and Cyrillic, where the face has them: preset, folder
  and file names in the European languages (and Vietnamese) show as typed;
- the other characters of Windows-1252 and the common typographic ones:
  quotes, dashes, bullet, ellipsis, euro and other currency signs, trademark,
  arrows, minus and comparison signs, geometric shapes and the musical sharp,
  flat and natural signs;
- .notdef with its outline, as the full file has it.

Outlines, advance widths and vertical metrics of the kept characters are
unchanged (the typeface test compares them with the full file). The layout
tables (GSUB, GPOS, GDEF, STAT) and hinting are dropped: JUCE's FreeType
typeface reads only the character map, the outlines unhinted, the advances and
the legacy "kern" table, which none of these files has. The output is
byte-for-byte reproducible (the time stamp is kept from the input).

Usage: subset_font.py INPUT.ttf OUTPUT.ttf
Needs fontTools (Debian: python3-fonttools).
"""

import sys

from fontTools import subset

KEPT_CHARACTERS = (
    list(range(0x0020, 0x007F))      # Basic Latin
    + list(range(0x00A0, 0x0250))    # Latin-1 Supplement, Latin Extended-A and -B
    + list(range(0x0370, 0x0530))    # Greek and Coptic, Cyrillic and its Supplement
    + list(range(0x1E00, 0x1F00))    # Latin Extended Additional (Vietnamese and others)
    + [0x0192, 0x0218, 0x0219, 0x021A, 0x021B, 0x02C6, 0x02C7, 0x02D8, 0x02D9,
       0x02DA, 0x02DB, 0x02DC, 0x02DD]
    + list(range(0x2000, 0x2070))    # General Punctuation
    + list(range(0x20A0, 0x20C0))    # Currency Symbols
    + list(range(0x2100, 0x2123))    # Letterlike Symbols up to the trademark sign
    + list(range(0x2190, 0x219A))    # Arrows
    + [0x2212, 0x2215, 0x2219, 0x221E, 0x2248, 0x2260, 0x2264, 0x2265]
    + list(range(0x25A0, 0x2600))    # Geometric Shapes
    + [0x266D, 0x266E, 0x266F,       # flat, natural, sharp
       0xFFFD]
)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2

    options = subset.Options()
    options.hinting = False
    options.layout_features = []
    options.drop_tables += ["GSUB", "GPOS", "GDEF", "STAT"]
    options.notdef_glyph = True
    options.notdef_outline = True
    options.recalc_timestamp = False
    # All names: FreeType takes the family and style from the typographic
    # names (IDs 16 and 17) where a file has them ("Roboto" "Black").
    options.name_IDs = ["*"]

    font = subset.load_font(argv[1], options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=KEPT_CHARACTERS)
    subsetter.subset(font)
    subset.save_font(font, argv[2], options)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
