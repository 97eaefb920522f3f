/*
 * Provides the drawing harness for the GUI tests. render paints through a software renderer
 * subclass that fills an ARGB image and also records each run of glyphs with its font, colour and
 * origin. Glyph numbers are turned back into characters through a table for each typeface, built
 * on first use. A run ends whenever the fill, opacity or font changes or a rectangle or path is
 * filled, and save and restore keep the recorder's colour in step with the renderer's own state
 * stack. ScopedMainLookAndFeel installs the main look-and-feel as the default, and the colour
 * helpers compare pixels and measure contrast.
 */
#include "GuiTestSupport.h"

#include "tools/common/BareXServerAtoms.h"

#include <cmath>
#include <map>


using namespace juce;

namespace
{
struct WindowManagerAtoms
{
    // Runs when the static object below is constructed during static initialisation, so the call
    // is made before any test creates a window.
    WindowManagerAtoms() { createWindowManagerAtomsOnBareXServer(); }
};

const WindowManagerAtoms windowManagerAtoms;
} // namespace

namespace qvtest
{
ScopedMainLookAndFeel::ScopedMainLookAndFeel()
{
    LookAndFeel::setDefaultLookAndFeel (&laf);
    // Cleared so that typefaces cached while another look-and-feel was the default are looked up
    // again through this one.
    Typeface::clearTypefaceCache();
}

ScopedMainLookAndFeel::~ScopedMainLookAndFeel()
{
    // Passing nullptr hands the default back to JUCE's own look-and-feel before laf is destroyed
    // with this object; the cache is then cleared so no later test keeps typefaces found through
    // it.
    LookAndFeel::setDefaultLookAndFeel (nullptr);
    Typeface::clearTypefaceCache();
}

namespace
{
/** Maps the glyph numbers of a typeface back to printable ASCII characters. */
juce_wchar characterForGlyph (const Font& font, int glyph)
{
    // One table per typeface, keyed by name and style, shared by every call and filled on the
    // first lookup for that typeface.
    static std::map<String, std::map<int, juce_wchar>> tables;

    auto typeface = font.getTypefacePtr();
    const auto key = typeface->getName() + "/" + typeface->getStyle();
    auto& table = tables[key];

    if (table.empty())
    {
        // Fills the table only from characters 33 to 126, so the space and anything outside
        // printable ASCII never get an entry.
        for (juce_wchar c = 33; c < 127; ++c)
        {
            Array<int> glyphs;
            Array<float> offsets;
            typeface->getGlyphPositions (String::charToString (c), glyphs, offsets);

            // A character shaped into several glyphs is skipped, and when two characters share a
            // glyph the lower one keeps it, because an existing entry is never overwritten.
            if (glyphs.size() == 1 && table.count (glyphs[0]) == 0)
                table[glyphs[0]] = c;
        }
    }

    const auto found = table.find (glyph);
    // Glyphs with no entry read back as '?'.
    return found != table.end() ? found->second : (juce_wchar) '?';
}

/** A software renderer that also records the glyphs, fonts and colours. */
class RecordingContext : public LowLevelGraphicsSoftwareRenderer
{
public:
    explicit RecordingContext (const Image& image) : LowLevelGraphicsSoftwareRenderer (image) {}

    // Runs in drawing order; drawGlyph opens a new one only when the tracked state says the
    // previous run has ended.
    std::vector<DrawnText> texts;

    using LowLevelGraphicsSoftwareRenderer::fillRect;

    void saveState() override
    {
        // The recorder's colour and run flag are pushed beside the renderer's own state, so a
        // restore returns both to the same point.
        stack.push_back (current);
        LowLevelGraphicsSoftwareRenderer::saveState();
    }

    void restoreState() override
    {
        // An unmatched restore leaves the recorded state as it is and only reaches the renderer.
        if (! stack.empty())
        {
            current = stack.back();
            stack.pop_back();
        }

        LowLevelGraphicsSoftwareRenderer::restoreState();
    }

    void setFill (const FillType& fill) override
    {
        current.colour = fill.colour;
        // Any new fill ends the run, even one whose colour equals the current one.
        current.newRun = true;
        LowLevelGraphicsSoftwareRenderer::setFill (fill);
    }

    void setOpacity (float opacity) override
    {
        // As the renderer does: the opacity replaces the colour's alpha.
        current.colour = current.colour.withAlpha (opacity);
        current.newRun = true;
        LowLevelGraphicsSoftwareRenderer::setOpacity (opacity);
    }

    void setFont (const Font& font) override
    {
        // Compared before the base call, while getFont still returns the old font, so setting an
        // equal font keeps the run going.
        if (! (font == getFont()))
            current.newRun = true;

        LowLevelGraphicsSoftwareRenderer::setFont (font);
    }

    void fillRect (const Rectangle<int>& r, bool replace) override
    {
        // A rectangle or path drawn between glyphs splits the text, so text on either side of a
        // fill is recorded as separate runs.
        current.newRun = true;
        LowLevelGraphicsSoftwareRenderer::fillRect (r, replace);
    }

    void fillPath (const Path& p, const AffineTransform& t) override
    {
        current.newRun = true;
        LowLevelGraphicsSoftwareRenderer::fillPath (p, t);
    }

    void drawGlyph (int glyphNumber, const AffineTransform& t) override
    {
        const auto& font = getFont();

        // The first glyph of a run fixes its font, colour and position; later glyphs only add
        // characters, even if the transform jumps.
        if (current.newRun || texts.empty())
        {
            DrawnText run;
            run.font = font;
            run.colour = current.colour;
            run.firstGlyphTransform = t;
            // The glyph transform's translation is where that glyph's baseline origin lands in
            // image coordinates, which the justification and alert tests compare.
            run.origin = Point<float> (t.getTranslationX(), t.getTranslationY());
            texts.push_back (run);
            current.newRun = false;
        }

        // Each glyph adds exactly one character, which is '?' when the glyph has no table entry.
        texts.back().text += String::charToString (characterForGlyph (font, glyphNumber));
        LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, t);
    }

private:
    struct State
    {
        Colour colour { Colours::black };
        // Starts true so the very first glyph opens a run.
        bool newRun = true;
    };

    State current;
    std::vector<State> stack;
};
} // namespace

String Rendering::allText() const
{
    String s;

    for (const auto& t : texts)
        s += t.text;

    return s;
}

bool Rendering::isBlank() const
{
    // Colour() is transparent black, so every pixel must have an ARGB value of zero.
    return allPixelsAre (image.getBounds(), Colour());
}

bool Rendering::allPixelsAre (Rectangle<int> area, Colour expected) const
{
    // Compares packed ARGB values exactly, with no tolerance; an empty area gives true.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getARGB() != expected.getARGB())
                return false;

    return true;
}

Rendering render (int width, int height, const std::function<void (Graphics&)>& paint)
{
    Rendering result;
    // The last argument clears the image, so undrawn pixels stay fully transparent.
    result.image = Image (Image::ARGB, width, height, true);

    {
        // The context and Graphics live only in this block, so drawing is finished and both are
        // gone before the image is returned; the runs are moved out while the context still
        // exists.
        RecordingContext context (result.image);
        Graphics g (context);
        paint (g);
        result.texts = std::move (context.texts);
    }

    return result;
}

Rendering renderButton (LookAndFeel& laf, TextButton& button, bool isMouseOver, bool isButtonDown)
{
    return render (button.getWidth(), button.getHeight(), [&] (Graphics& g) {
        // The tests expect the fill to come from the button's own colours, not from the colour
        // passed here.
        laf.drawButtonBackground (g, button, Colours::hotpink, isMouseOver, isButtonDown);
        laf.drawButtonText (g, button, isMouseOver, isButtonDown);
    });
}

String faceOf (const Font& font)
{
    auto typeface = font.getTypefacePtr();
    // Reads the typeface the font really resolves to, which can differ from the name stored in the
    // font, as the tooltip test shows.
    return typeface->getName() + " " + typeface->getStyle();
}

bool hasDisplay()
{
    // An empty display list means no screen is attached; tests that need an AlertWindow then skip
    // themselves.
    return ! Desktop::getInstance().getDisplays().displays.isEmpty();
}

std::unique_ptr<AlertWindow> makeAlertWindow (const String& title, const String& message, MessageBoxIconType icon)
{
    return std::make_unique<AlertWindow> (title, message, icon);
}

Colour blend (Colour background, Colour overlay)
{
    return background.overlaidWith (overlay);
}

bool nearlyEqual (Colour a, Colour b, int tolerance)
{
    // Each channel, alpha included, is compared as an integer 0..255; with the default tolerance
    // of 1, red 0x80 against 0x81 passes but against 0x82 fails.
    return std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
        && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
        && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance
        && std::abs ((int) a.getAlpha() - (int) b.getAlpha()) <= tolerance;
}
double contrastRatio (juce::Colour a, juce::Colour b)
{
    const auto luminance = [] (juce::Colour c)
    {
        const auto channel = [] (juce::uint8 v)
        {
            const auto x = v / 255.0;
            // Linearises one 8-bit channel: 255 gives 1.0 and 0 gives 0.0; low values use the
            // straight segment, the rest the 2.4 power curve.
            return x <= 0.03928 ? x / 12.92 : std::pow ((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
    };

    const auto la = luminance (a), lb = luminance (b);
    // Lighter over darker with 0.05 added to each: white against black gives 1.05 / 0.05 = 21, and
    // equal colours give 1. Alpha is ignored.
    return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
}
} // namespace qvtest
