#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "QvkrtFonts.h"

#include <map>

using namespace juce;

namespace
{
struct FaceCase
{
    const char* requested;
    const char* expectedFace; // family and style, as the font file names them
};

const FaceCase faceCases[] = {
    { "Robot Bold",                "Roboto Bold" },
    { "Robot Black",               "Roboto Black" },
    { "Robot Medium",              "Roboto Medium" },
    { "Robot Medium Italic",       "Roboto Medium Italic" },
    { "Robot Regular",             "Roboto Regular" },
    { "Robot Bold Italic",         "Roboto Bold Italic" },
    { "DSEG7ClassicMini Regular",  "DSEG7 Classic Bold" },
    { "DSEG14ClassicMini Regular", "DSEG14 Classic Mini Regular" },
    { "Arrows",                    "Arrows Regular" },
    { "Nevis",                     "Roboto Black" },
    { "Montserrat Regular",        "Montserrat Regular" },
    { "Montserrat Bold",           "Montserrat Bold" },
    // Names are matched exactly: everything else is Montserrat Bold.
    { "robot bold",                "Montserrat Bold" },
    { "ROBOT REGULAR",             "Montserrat Bold" },
    { "Montserrat Regilar",        "Montserrat Bold" },
    { "Arrows ",                   "Montserrat Bold" },
    { "<Sans-Serif>",              "Montserrat Bold" },
    { "<Serif>",                   "Montserrat Bold" },
    { "<Monospaced>",              "Montserrat Bold" },
    { "DejaVu Sans",               "Montserrat Bold" }, // installed on the system
    { "Arial",                     "Montserrat Bold" },
};

String faceName (const Typeface::Ptr& typeface)
{
    return typeface->getName() + " " + typeface->getStyle();
}
} // namespace

TEST (FontTable, EveryNameResolvesToItsEmbeddedFace)
{
    QvCLAF_Base laf;

    for (const auto& c : faceCases)
    {
        for (const auto style : { Font::plain, Font::bold, Font::italic })
        {
            const Font font (c.requested, 14.0f, style);
            EXPECT_EQ (faceName (laf.getTypefaceForFont (font)), c.expectedFace)
                << "requested \"" << c.requested << "\" with style " << style;
        }
    }
}

TEST (FontTable, DefaultLookAndFeelServesEveryFontInTheProcess)
{
    // Through JUCE's typeface cache, as every drawn text is.
    qvtest::ScopedMainLookAndFeel scope;

    for (const auto& c : faceCases)
    {
        EXPECT_EQ (qvtest::faceOf (Font (c.requested, 12.0f, Font::bold)), c.expectedFace) << c.requested;
        EXPECT_EQ (qvtest::faceOf (Font (c.requested, 30.0f, Font::plain)), c.expectedFace) << c.requested;
    }

    // JUCE's own default fonts, as tooltips and alert icons use them.
    EXPECT_EQ (qvtest::faceOf (Font (13.0f, Font::bold)), "Montserrat Bold");
    EXPECT_EQ (qvtest::faceOf (Font()), "Montserrat Bold");
}

TEST (FontTable, EveryFaceStaysCachedWhileDrawing)
{
    qvtest::ScopedMainLookAndFeel scope;

    auto names = QvCLAF_Base::getEmbeddedTypefaceNames();
    names.add ("Montserrat Bold");
    names.add ("<Sans-Serif>");

    std::map<String, Typeface*> first;

    for (int round = 0; round < 3; ++round)
        for (const auto& name : names)
            for (const auto style : { Font::plain, Font::bold })
            {
                const auto key = name + "/" + String (style);
                auto* typeface = Font (name, 14.0f, style).getTypefacePtr().get();

                if (round == 0)
                    first[key] = typeface;
                else
                    EXPECT_EQ (typeface, first[key]) << key << " was made again in round " << round;
            }
}

TEST (FontTable, EmbedsOnlyTheFacesThatTheTableUses)
{
    StringArray embedded;

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        embedded.add (BinaryData::namedResourceList[i]);

    StringArray expected { "DSEG14ClassicMiniRegular_ttf", "DSEG7ClassicBold_ttf", "MontserratBold_ttf",
                           "MontserratRegular_ttf", "RobotoBlack_ttf", "RobotoBold_ttf",
                           "RobotoBoldItalic_ttf", "RobotoMedium_ttf", "RobotoMediumItalic_ttf",
                           "RobotoRegular_ttf", "arrows_regular_ttf" };
    embedded.sort (false);
    expected.sort (false);
    EXPECT_EQ (embedded.joinIntoString (" "), expected.joinIntoString (" "));

    for (const auto& name : expected)
    {
        int size = 0;
        const auto* data = BinaryData::getNamedResource (name.toRawUTF8(), size);
        ASSERT_NE (data, nullptr) << name;
        EXPECT_GT (size, 500) << name;
    }

    EXPECT_EQ (QvCLAF_Base::getEmbeddedTypefaceNames().size(), 11);
}

namespace
{
/** The text faces are embedded as subsets of their full files (the build
    keeps those in QVKRT_FULL_FONT_DIR, under the resource's file name). */
const char* const subsetFaces[] = { "RobotoBold.ttf", "RobotoBlack.ttf", "RobotoMedium.ttf",
                                    "RobotoMediumItalic.ttf", "RobotoRegular.ttf", "RobotoBoldItalic.ttf",
                                    "MontserratRegular.ttf", "MontserratBold.ttf" };

Typeface::Ptr embeddedTypeface (const String& fileName)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (fileName.replaceCharacter ('.', '_').toRawUTF8(), size);
    return data != nullptr ? Typeface::createSystemTypefaceFor (data, (size_t) size) : nullptr;
}

Typeface::Ptr fullTypeface (const String& fileName)
{
    MemoryBlock bytes;

    if (! File (QVKRT_FULL_FONT_DIR).getChildFile (fileName).loadFileAsData (bytes))
        return nullptr;

    return Typeface::createSystemTypefaceFor (bytes.getData(), bytes.getSize());
}

struct Glyph
{
    Path outline;
    float advance = 0.0f;
};

Glyph glyphOf (Typeface& typeface, juce_wchar c)
{
    Glyph glyph;
    Array<int> glyphs;
    Array<float> offsets;
    typeface.getGlyphPositions (String::charToString (c), glyphs, offsets);

    if (glyphs.size() == 1)
    {
        typeface.getOutlineForGlyph (glyphs[0], glyph.outline);
        glyph.advance = offsets[1];
    }

    return glyph;
}

/** What the editor must be able to draw in every text face: its own texts
    (note names with '#', digits, punctuation) and what a user types or picks,
    such as preset, folder and file names. */
Array<juce_wchar> charactersEveryFaceDraws()
{
    Array<juce_wchar> chars;

    for (juce_wchar c = 0x21; c < 0x7f; ++c)
        chars.add (c);

    for (juce_wchar c = 0xa1; c <= 0xff; ++c)
        if (c != 0xad) // the soft hyphen is drawn only where a line breaks
            chars.add (c);

    chars.addArray ({ 0x0152, 0x0153, 0x0160, 0x0161, 0x017d, 0x017e, 0x2013, 0x2014, 0x2018, 0x2019,
                      0x201a, 0x201c, 0x201d, 0x201e, 0x2022, 0x2026, 0x20ac, 0x2122 });
    return chars;
}
} // namespace

TEST (FontTable, TextFacesDrawEveryKeptCharacterExactlyAsTheirFullFiles)
{
    // Characters the subsets keep where the full file has them.
    Array<juce_wchar> kept;
    for (juce_wchar c = 0x20; c < 0x250; ++c)
        kept.add (c);
    for (juce_wchar c = 0x370; c < 0x530; ++c)   // Greek and Cyrillic, where the face has them
        kept.add (c);
    for (juce_wchar c = 0x1e00; c < 0x1f00; ++c)
        kept.add (c);
    kept.addArray ({ 0x2013, 0x2014, 0x2019, 0x201c, 0x2026, 0x20ac, 0x2122, 0x2190, 0x2192, 0x2212,
                     0x25b2, 0x25bc, 0x266d, 0x266f });

    const auto mustDraw = charactersEveryFaceDraws();
    // A character none of these faces has: a glyph that looks like it is none.
    const juce_wchar absent = 0x4e00;

    for (const auto* fileName : subsetFaces)
    {
        const auto embedded = embeddedTypeface (fileName);
        const auto full = fullTypeface (fileName);
        ASSERT_NE (embedded, nullptr) << fileName;
        ASSERT_NE (full, nullptr) << fileName << " in " << QVKRT_FULL_FONT_DIR;

        // A subset, not the whole file (which is between three and five times larger).
        int embeddedSize = 0;
        BinaryData::getNamedResource (String (fileName).replaceCharacter ('.', '_').toRawUTF8(), embeddedSize);
        EXPECT_LT (embeddedSize, File (QVKRT_FULL_FONT_DIR).getChildFile (fileName).getSize() / 3) << fileName;

        EXPECT_EQ (embedded->getName() + " " + embedded->getStyle(), full->getName() + " " + full->getStyle());
        EXPECT_EQ (embedded->getAscent(), full->getAscent()) << fileName;
        EXPECT_EQ (embedded->getDescent(), full->getDescent()) << fileName;

        const auto missing = glyphOf (*embedded, absent);
        const auto fullMissing = glyphOf (*full, absent);
        int differing = 0, notDrawn = 0, dropped = 0;

        for (const auto c : kept)
        {
            const auto a = glyphOf (*embedded, c), b = glyphOf (*full, c);
            const bool drawsAlike = a.outline == b.outline && a.advance == b.advance;
            // Characters the subset drops may differ: only those it keeps count.
            const bool keptBySubset = a.outline != missing.outline || CharacterFunctions::isWhitespace (c);

            // A character the full file has is never dropped.
            if (! keptBySubset && b.outline != fullMissing.outline && ! b.outline.isEmpty() && ++dropped <= 5)
                ADD_FAILURE() << fileName << ": U+" << String::toHexString ((int) c).paddedLeft ('0', 4)
                              << " is in the full file but not in the subset";

            if (keptBySubset && ! drawsAlike && ++differing <= 5)
                ADD_FAILURE() << fileName << ": U+" << String::toHexString ((int) c).paddedLeft ('0', 4)
                              << " is drawn differently from the full file";
        }

        for (const auto c : mustDraw)
        {
            const auto glyph = glyphOf (*embedded, c);

            if ((glyph.outline.isEmpty() || glyph.outline == missing.outline) && ++notDrawn <= 5)
                ADD_FAILURE() << fileName << ": U+" << String::toHexString ((int) c).paddedLeft ('0', 4)
                              << " (" << String::charToString (c) << ") has no glyph";
        }

        EXPECT_EQ (differing, 0) << fileName;
        EXPECT_EQ (dropped, 0) << fileName;
        EXPECT_EQ (notDrawn, 0) << fileName;
    }
}

namespace
{
/** Renders one character of the Arrows font and returns the ink's alpha mask. */
Image renderArrow (const String& character)
{
    Image image (Image::ARGB, 120, 120, true);
    Graphics g (image);
    g.setColour (Colours::white);
    g.setFont (Font ("Arrows", 100.0f, Font::plain));
    g.drawText (character, image.getBounds(), Justification::centred, false);
    return image;
}

/** Height of the ink in column x. */
int inkHeight (const Image& image, int x)
{
    int n = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        if (image.getPixelAt (x, y).getAlpha() > 128)
            ++n;

    return n;
}

Range<int> inkColumns (const Image& image)
{
    int first = -1, last = -1;

    for (int x = 0; x < image.getWidth(); ++x)
        if (inkHeight (image, x) > 0)
        {
            if (first < 0)
                first = x;
            last = x;
        }

    return { first, last + 1 };
}
} // namespace

TEST (FontTable, ArrowsDrawsRAsLeftAndQAsRightTriangle)
{
    qvtest::ScopedMainLookAndFeel scope;

    const auto left = renderArrow ("R");
    const auto right = renderArrow ("Q");

    for (const auto* image : { &left, &right })
    {
        const auto columns = inkColumns (*image);
        ASSERT_GT (columns.getLength(), 30);

        const int nearLeft = inkHeight (*image, columns.getStart() + 2);
        const int nearRight = inkHeight (*image, columns.getEnd() - 3);
        const bool pointsLeft = image == &left;

        // The tip is a few pixels high, the base about as high as the triangle is wide.
        EXPECT_LT (pointsLeft ? nearLeft : nearRight, 8);
        EXPECT_GT (pointsLeft ? nearRight : nearLeft, 35);
    }

    // Q is R mirrored: row by row, the ink is equally wide, and R's ragged
    // edge is on the left where Q's is on the right.
    int rowsWithInk = 0;

    for (int y = 0; y < left.getHeight(); ++y)
    {
        const auto rowInk = [y] (const Image& image) {
            int first = -1, last = -1;
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 128)
                {
                    if (first < 0)
                        first = x;
                    last = x;
                }
            return Range<int> (first, last + 1);
        };

        const auto r = rowInk (left), q = rowInk (right);

        if (r.getLength() > 0)
            ++rowsWithInk;

        EXPECT_NEAR (r.getLength(), q.getLength(), 2) << "row " << y;
    }

    EXPECT_GT (rowsWithInk, 30);

    // Centred text centres the triangle vertically too.
    const auto columns = inkColumns (left);
    int top = -1, bottom = -1;
    for (int y = 0; y < left.getHeight(); ++y)
        if (left.getPixelAt (columns.getEnd() - 3, y).getAlpha() > 128)
        {
            if (top < 0)
                top = y;
            bottom = y;
        }

    EXPECT_NEAR ((top + bottom) / 2.0, 60.0, 2.0);
}
