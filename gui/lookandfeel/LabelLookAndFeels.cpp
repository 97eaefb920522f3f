/*
 * Draws the editor's label styles. Each picks its font from the label's current height, so text
 * scales with the label. The getLabelFont overrides return the label's own font, while drawLabel
 * uses its own. daRAR_NoteDispLabel shows either a note name, for a label named "noteDisp", or a 0
 * to 1 value as a three-digit number. Note names are fitted by shrinking and then squeezing, and
 * are never cut short.
 */
#include "gui/lookandfeel/LabelLookAndFeels.h"
#include "gui/Palette.h"

using namespace juce;

namespace
{
Rectangle<int> areaInsideBorder (const Label& label)
{
    // The label's border insets are subtracted from its local bounds.
    return label.getBorderSize().subtractedFrom (label.getLocalBounds());
}
} // namespace

//==============================================================================
void daRAR_SettingPanelLabel::drawLabel (Graphics& g, Label& label)
{
    g.setFont (makeFont ("Montserrat Bold", 0.94f * (float) label.getHeight(), true));
    g.setColour (Colour (Palette::labelText));
    // One line, squeezed down to 30% of its width before the text would be shortened.
    g.drawFittedText (label.getText(), label.getLocalBounds(), Justification::centred, 1, 0.3f);
}

Font daRAR_SettingPanelLabel::getLabelFont (Label& label)
{
    return label.getFont();
}

//==============================================================================
void daRAR_CLAF_ParamNameLabel::drawLabel (Graphics& g, Label& label)
{
    g.setFont (makeFont ("Montserrat Regular", 0.99f * (float) label.getHeight(), true));
    g.setColour (Colour (0x70ffffff));
    // Uses the label's own justification, unlike the centred setting-panel labels.
    g.drawFittedText (label.getText(), label.getLocalBounds(), label.getJustificationType(), 1, 0.5f);
}

Font daRAR_CLAF_ParamNameLabel::getLabelFont (Label& label)
{
    return label.getFont();
}

//==============================================================================
daRAR_NoteDispLabel::daRAR_NoteDispLabel()
    : noteNames ({ "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" })
{
}

String daRAR_NoteDispLabel::getDisplayText (const Label& label) const
{
    if (label.getName() == "noteDisp")
    {
        // Negative values wrap around like positive ones instead of indexing
        // outside the table.
        const int note = label.getText().getIntValue();
        // For example, -1 gives (-1 + 12) % 12 = 11, "B"; 14 gives 2, "D".
        return noteNames[((note % 12) + 12) % 12];
    }

    // Other labels hold a fraction: 0.5 × 127 = 63.5, cut to 63 and shown as "063".
    return String (trunc (label.getText().getDoubleValue() * 127.0)).paddedLeft ('0', 3);
}

void daRAR_NoteDispLabel::drawLabel (Graphics& g, Label& label)
{
    // While the label's editor is showing, nothing is drawn under it.
    if (label.isBeingEdited())
        return;

    const auto h = label.getHeight();
    // A disabled label draws at half the alpha.
    g.setColour (label.findColour (Label::textColourId).withMultipliedAlpha (label.isEnabled() ? 1.0f : 0.5f));

    if (label.getName() == "noteDisp")
    {
        // The font follows the label's whole height; the side borders narrow it.
        drawNoteName (g, getDisplayText (label), areaInsideBorder (label).withY (0).withHeight (h));
        return;
    }

    // For example, a height of 20 gives 14.9, cut to 14.
    g.setFont (makeFont ("Montserrat Bold", (float) trunc (0.745 * h), true));
    g.drawFittedText (getDisplayText (label), areaInsideBorder (label), Justification::centred, 1, 0.5f);
}

Font daRAR_NoteDispLabel::fitNoteNameFont (const String& text, Rectangle<int> area)
{
    // The full size is 0.93 of the area's height, cut to a whole number.
    const auto fullHeight = (float) trunc (0.93 * area.getHeight());
    auto font = makeFont ("Montserrat Bold", fullHeight, true);
    const auto available = (float) area.getWidth();

    // With no room or no text, the full-size font is returned unchanged.
    if (available <= 0.0f || text.isEmpty())
        return font;

    // First a smaller font, down to the floor; then narrower letters.
    auto width = font.getStringWidthFloat (text);

    if (width > available)
    {
        // Height is scaled by available/width: for example, 20 × 30/40 = 15. It never goes below
        // minimumNoteNameHeight, or the full height if that is smaller. When that floor stops it,
        // the width is still too large.
        font.setHeight (jmax (jmin (fullHeight, minimumNoteNameHeight), fullHeight * available / width));
        width = font.getStringWidthFloat (text);
    }

    if (width > available)
        font.setHorizontalScale (available / width);

    return font;
}

void daRAR_NoteDispLabel::drawNoteName (Graphics& g, const String& text, Rectangle<int> area)
{
    // Laid out without curtailing: every letter is drawn, never an ellipsis.
    const auto font = fitNoteNameFont (text, area);
    GlyphArrangement glyphs;
    // Laid out at the origin; justifyGlyphs then moves the line so it is centred in the area.
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), (float) area.getX(), (float) area.getY(),
                          (float) area.getWidth(), (float) area.getHeight(), Justification::centred);
    glyphs.draw (g);
}

Font daRAR_NoteDispLabel::getLabelFont (Label& label)
{
    return label.getFont();
}

//==============================================================================
void DaRAR_CLAF_LogoLabel::drawLabel (Graphics& g, Label& label)
{
    const auto h = (float) label.getHeight();
    const auto text = label.getText();

    // One particular text gets Montserrat Bold at 0.95 of the height, and any other gets Regular
    // at 0.9, both rounded to whole pixels.
    g.setFont (text == "QV-KRT" ? makeFont ("Montserrat Bold", (float) roundToInt (0.95f * h), true)
                                : makeFont ("Montserrat Regular", (float) roundToInt (0.9f * h), true));
    g.setColour (label.findColour (Label::textColourId));
    g.drawFittedText (text, label.getLocalBounds(), label.getJustificationType(), 1, 0.5f);
}

Font DaRAR_CLAF_LogoLabel::getLabelFont (Label& label)
{
    return label.getFont();
}

//==============================================================================
void QvCLAF_PresetNameLabel::drawLabel (Graphics& g, Label& label)
{
    g.setFont (makeFont ("Montserrat Bold", 0.8f * (float) label.getHeight(), true));
    g.setColour (label.findColour (Label::textColourId));
    // Centred inside the label's border at 0.8 of the height.
    g.drawFittedText (label.getTextValue().toString(), areaInsideBorder (label), Justification::centred, 1, 0.5f);
}

Font QvCLAF_PresetNameLabel::getLabelFont (Label& label)
{
    return label.getFont();
}
