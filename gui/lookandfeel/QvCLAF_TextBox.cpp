/*
 * Styles editable labels and the text editors they open as flat boxes. The constructor sets the
 * colour scheme once on this look-and-feel. The label and editor routines then read those colours,
 * or any the component overrides, from the component itself. The font height and side borders both
 * scale with the box's height.
 */
#include "gui/lookandfeel/QvCLAF_TextBox.h"
#include "gui/Palette.h"

using namespace juce;

QvCLAF_TextBox::QvCLAF_TextBox()
{
    const Colour box (Palette::flatButton), text (Palette::textBright);

    setColour (Label::backgroundColourId, box);
    setColour (Label::textColourId, text);
    setColour (Label::outlineColourId, Colour (Palette::transparent));

    setColour (TextEditor::backgroundColourId, box);
    setColour (TextEditor::textColourId, text);
    setColour (TextEditor::highlightColourId, Colour (Palette::buttonOn));
    setColour (TextEditor::highlightedTextColourId, Colour (Palette::ink));
    setColour (TextEditor::outlineColourId, Colour (Palette::transparent));
    setColour (TextEditor::focusedOutlineColourId, text.withAlpha (0.8f));
    setColour (TextEditor::shadowColourId, Colour (Palette::transparent));
    setColour (CaretComponent::caretColourId, text);
}

Font QvCLAF_TextBox::fontForHeight (int height)
{
    // Example: a height of 24 gives trunc(0.78 * 22) = 17. A height of 3 gives 0, which is raised
    // to 1.
    return makeFont ("Montserrat Regular", (float) jmax (1, trunc (0.78 * (height - 2))), false);
}

void QvCLAF_TextBox::drawLabel (Graphics& g, Label& label)
{
    const auto bounds = label.getLocalBounds();
    g.fillAll (label.findColour (Label::backgroundColourId));

    const auto outline = label.findColour (Label::outlineColourId);

    // A label's own non-transparent outline takes precedence over the hover outline, so a refused
    // input stays marked while hovered.
    if (! outline.isTransparent())
    {
        g.setColour (outline);
        g.drawRect (bounds, 1);
    }
    else if (label.isMouseOver (true) && label.isEnabled())
    {
        g.setColour (label.findColour (Label::textColourId).withAlpha (0.8f));
        g.drawRect (bounds, 1);
    }

    // While editing, only the box is drawn; the text editor on top shows the text.
    if (label.isBeingEdited())
        return;

    g.setFont (getLabelFont (label));
    // Disabled labels draw their text at half alpha.
    g.setColour (label.findColour (Label::textColourId).withMultipliedAlpha (label.isEnabled() ? 1.0f : 0.5f));
    g.drawFittedText (label.getText(), getLabelBorderSize (label).subtractedFrom (bounds),
                      label.getJustificationType(), 1, 0.3f);
}

Font QvCLAF_TextBox::getLabelFont (Label& label)
{
    return fontForHeight (label.getHeight());
}

BorderSize<int> QvCLAF_TextBox::getLabelBorderSize (Label& label)
{
    // Example: a height of 24 gives 3 px on the left and right; heights below 16 get 1 px.
    const int side = jmax (1, label.getHeight() / 8);
    return { 1, side, 1, side };
}

void QvCLAF_TextBox::fillTextEditorBackground (Graphics& g, int, int, TextEditor& editor)
{
    g.fillAll (editor.findColour (TextEditor::backgroundColourId));
}

void QvCLAF_TextBox::drawTextEditorOutline (Graphics& g, int width, int height, TextEditor& editor)
{
    // Disabled editors get no outline.
    if (! editor.isEnabled())
        return;

    // A read-only editor never shows the focused outline. The unfocused colour set in the
    // constructor is transparent, so unless a component overrides it, nothing visible is drawn
    // then.
    const bool focused = editor.hasKeyboardFocus (true) && ! editor.isReadOnly();
    g.setColour (editor.findColour (focused ? TextEditor::focusedOutlineColourId : TextEditor::outlineColourId));
    g.drawRect (0, 0, width, height, 1);
}
