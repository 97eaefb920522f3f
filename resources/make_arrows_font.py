#!/usr/bin/env python3
"""Writes the "Arrows" symbol font that the bottom bar's preset buttons use.

The font has two glyphs that matter: "R" is a left-pointing and "Q" a
right-pointing filled triangle. Both sit on the vertical middle of the em box,
so that text centred in a button centres the triangle too. The output is
byte-for-byte reproducible (fixed time stamps), so the build can regenerate it
whenever this script changes.

Usage: make_arrows_font.py OUTPUT.ttf
Needs fontTools (Debian: python3-fonttools).
"""

import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

UNITS_PER_EM = 1000
ASCENT = 800
DESCENT = -200
ADVANCE = 600

# The em box's vertical middle lies (ASCENT + DESCENT) / 2 above the baseline.
MIDDLE = (ASCENT + DESCENT) // 2
HALF_HEIGHT = 240
LEFT, RIGHT = 80, 520

# A fixed time stamp (2020-01-01, in seconds since 1904-01-01) keeps the
# output identical from run to run.
FIXED_TIMESTAMP = 3660681600


def triangle(points):
    pen = TTGlyphPen(None)
    pen.moveTo(points[0])
    for p in points[1:]:
        pen.lineTo(p)
    pen.closePath()
    return pen.glyph()


def empty_glyph():
    return TTGlyphPen(None).glyph()


def notdef():
    # A hollow box, the conventional missing-glyph shape.
    pen = TTGlyphPen(None)
    pen.moveTo((50, 0))
    pen.lineTo((50, 700))
    pen.lineTo((450, 700))
    pen.lineTo((450, 0))
    pen.closePath()
    pen.moveTo((100, 50))
    pen.lineTo((400, 50))
    pen.lineTo((400, 650))
    pen.lineTo((100, 650))
    pen.closePath()
    return pen.glyph()


def build(path):
    top, bottom = MIDDLE + HALF_HEIGHT, MIDDLE - HALF_HEIGHT
    glyphs = {
        ".notdef": notdef(),
        "space": empty_glyph(),
        # Outer contours run clockwise, as TrueType expects.
        "R": triangle([(LEFT, MIDDLE), (RIGHT, top), (RIGHT, bottom)]),
        "Q": triangle([(RIGHT, MIDDLE), (LEFT, bottom), (LEFT, top)]),
    }
    order = [".notdef", "space", "Q", "R"]

    fb = FontBuilder(UNITS_PER_EM, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({ord(" "): "space", ord("Q"): "Q", ord("R"): "R"})
    fb.setupGlyf(glyphs)
    metrics = {}
    for name in order:
        glyph = glyphs[name]
        glyph.recalcBounds(fb.font["glyf"])
        metrics[name] = (ADVANCE, getattr(glyph, "xMin", 0))
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=ASCENT, descent=DESCENT)
    fb.setupNameTable({
        "familyName": "Arrows",
        "styleName": "Regular",
        "uniqueFontIdentifier": "Arrows Regular",
        "fullName": "Arrows Regular",
        "psName": "Arrows-Regular",
        "version": "Version 1.000",
    })
    fb.setupOS2(sTypoAscender=ASCENT, sTypoDescender=DESCENT, sTypoLineGap=0,
                usWinAscent=ASCENT, usWinDescent=-DESCENT, fsType=0)
    fb.setupPost()
    fb.updateHead(created=FIXED_TIMESTAMP, modified=FIXED_TIMESTAMP)
    fb.font.recalcTimestamp = False
    fb.save(path)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: make_arrows_font.py OUTPUT.ttf")
    build(sys.argv[1])
