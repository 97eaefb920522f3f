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
