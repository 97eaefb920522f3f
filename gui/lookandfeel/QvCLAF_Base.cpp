/*
 * Serves every typeface through fonts compiled into the plug-in. getTypefaceForFont passes the
 * font's name to createEmbeddedTypeface. That function finds the name's index in the embedded
 * table with a linear, exact search, then asks a process-wide singleton for the typeface at that
 * index. A name that matches nothing lands one past the table, on Montserrat Bold. The singleton
 * parses each face on first request, under a lock, and keeps it until JUCE's shutdown deletes it.
 * The remaining functions are drawing helpers shared by the derived look-and-feels.
 */
#include "gui/lookandfeel/QvCLAF_Base.h"

#include "QvkrtFonts.h"

#include <array>

namespace
{
// One table entry: the name a Font asks for and the embedded bytes of its face.
struct EmbeddedFace
{
    const char* typefaceName;
    const char* data;
    int size;
};

// "Nevis" has no packaged face: it is served by Roboto Black, another heavy
// sans-serif face, from the same embedded bytes.
const EmbeddedFace embeddedFaces[] = {
    { "Robot Bold",                BinaryData::RobotoBold_ttf,               BinaryData::RobotoBold_ttfSize },
    { "Robot Black",               BinaryData::RobotoBlack_ttf,              BinaryData::RobotoBlack_ttfSize },
    { "Robot Medium",              BinaryData::RobotoMedium_ttf,             BinaryData::RobotoMedium_ttfSize },
    { "Robot Medium Italic",       BinaryData::RobotoMediumItalic_ttf,       BinaryData::RobotoMediumItalic_ttfSize },
    { "Robot Regular",             BinaryData::RobotoRegular_ttf,            BinaryData::RobotoRegular_ttfSize },
    { "Robot Bold Italic",         BinaryData::RobotoBoldItalic_ttf,         BinaryData::RobotoBoldItalic_ttfSize },
    { "DSEG7ClassicMini Regular",  BinaryData::DSEG7ClassicBold_ttf,         BinaryData::DSEG7ClassicBold_ttfSize },
    { "DSEG14ClassicMini Regular", BinaryData::DSEG14ClassicMiniRegular_ttf, BinaryData::DSEG14ClassicMiniRegular_ttfSize },
    { "Arrows",                    BinaryData::arrows_regular_ttf,           BinaryData::arrows_regular_ttfSize },
    { "Nevis",                     BinaryData::RobotoBlack_ttf,              BinaryData::RobotoBlack_ttfSize },
    { "Montserrat Regular",        BinaryData::MontserratRegular_ttf,        BinaryData::MontserratRegular_ttfSize },
};
// The typeface cache holds this many slots plus one for the fallback face.
constexpr int numEmbeddedFaces = (int) (sizeof (embeddedFaces) / sizeof (embeddedFaces[0]));

/** The typefaces built from the embedded data, once per process (until JUCE
    shuts down): a later editor, and its new look-and-feel, reuse the parsed
    faces and the glyphs already rendered from them instead of parsing every
    face again. Index numEmbeddedFaces is Montserrat Bold. */
class EmbeddedTypefaces : public juce::DeletedAtShutdown
{
public:
    // Resetting the singleton pointer on deletion keeps getInstance from handing out the deleted
    // object.
    ~EmbeddedTypefaces() override   { clearSingletonInstance(); }

    juce::Typeface::Ptr get (int index)
    {
        // The lock keeps two callers from building the same slot at once. index must be in
        // 0..numEmbeddedFaces, which createEmbeddedTypeface ensures. A slot that is still null is
        // built again on the next call.
        const juce::ScopedLock sl (lock);
        auto& face = faces[(size_t) index];

        if (face == nullptr)
            face = index < numEmbeddedFaces
                       ? juce::Typeface::createSystemTypefaceFor (embeddedFaces[index].data,
                                                                  (size_t) embeddedFaces[index].size)
                       : juce::Typeface::createSystemTypefaceFor (BinaryData::MontserratBold_ttf,
                                                                  (size_t) BinaryData::MontserratBold_ttfSize);
        return face;
    }

    // false lets a new instance be made after the old one has been deleted.
    JUCE_DECLARE_SINGLETON (EmbeddedTypefaces, false)

private:
    juce::CriticalSection lock;
    std::array<juce::Typeface::Ptr, (size_t) numEmbeddedFaces + 1> faces;
};

JUCE_IMPLEMENT_SINGLETON (EmbeddedTypefaces)
} // namespace

juce::Typeface::Ptr QvCLAF_Base::getTypefaceForFont (const juce::Font& font)
{
    return createEmbeddedTypeface (font.getTypefaceName());
}

juce::Typeface::Ptr QvCLAF_Base::createEmbeddedTypeface (const juce::String& typefaceName)
{
    int index = 0;

    // The first match wins. Example: "Arrows" stops at 8, while "Montserrat Bold" or any unknown
    // name runs on to numEmbeddedFaces, the fallback slot. "Robot Black" and "Nevis" share bytes
    // but have separate slots, so each is parsed on its own.
    while (index < numEmbeddedFaces && typefaceName != embeddedFaces[index].typefaceName)
        ++index;

    return EmbeddedTypefaces::getInstance()->get (index);
}

juce::StringArray QvCLAF_Base::getEmbeddedTypefaceNames()
{
    juce::StringArray names;

    // The fallback Montserrat Bold has no table entry, so it is not listed.
    for (const auto& face : embeddedFaces)
        names.add (face.typefaceName);

    return names;
}

juce::Font QvCLAF_Base::makeFont (const juce::String& typefaceName, float height, bool bold)
{
    return juce::Font (typefaceName, height, bold ? juce::Font::bold : juce::Font::plain);
}

void QvCLAF_Base::drawTextWithClassicIndents (juce::Graphics& g, juce::TextButton& button,
                                              const juce::String& text, float minimumHorizontalScale)
{
    const int width = button.getWidth();
    const int height = button.getHeight();

    // Example: a 60 x 20 button with a 15 px font gives yIndent min(4, 6) = 4, cornerSize 10,
    // fontHeight 9, and leftIndent min(9, 2 + 5) = 7 (or 4 when connected on the left). With both
    // sides free, the text gets a 46 x 12 px area.
    const int yIndent = juce::jmin (4, button.proportionOfHeight (0.3f));
    const int cornerSize = juce::jmin (height, width) / 2;
    const int fontHeight = juce::roundToInt (g.getCurrentFont().getHeight() * 0.6f);
    const int leftIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const int rightIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    const int textWidth = width - leftIndent - rightIndent;

    // No text is drawn when the indents leave no width.
    if (textWidth > 0)
        g.drawFittedText (text, leftIndent, yIndent, textWidth, height - yIndent * 2,
                          juce::Justification::centred, 1, minimumHorizontalScale);
}

bool QvCLAF_Base::isPressed (const juce::Button& button, bool isButtonDown) noexcept
{
    return button.getClickingTogglesState() ? button.getToggleState() : isButtonDown;
}
