#pragma once

#include "gui/lookandfeel/QvCLAF_Base.h"

/** Text boxes that the user types into (an editable label and the text
    editor it opens): drawn as the number boxes are, a flat box of the flat buttons' shade
    with light Montserrat text, so a typed value looks like a dragged one.

    While the box is edited its selection is the editor's "on" colour with
    dark text, its caret light and its outline a thin light line, all
    readable at the editor's contrast. A label's own outline colour, when it
    sets one, is drawn around the box (a refused input shows it).
*/
class QvCLAF_TextBox : public QvCLAF_Base
{
public:
    QvCLAF_TextBox();
    ~QvCLAF_TextBox() override = default;

    // Label
    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;
    juce::BorderSize<int> getLabelBorderSize (juce::Label&) override;

    // TextEditor
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    /** The font of a box of the given height. */
    static juce::Font fontForHeight (int height);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QvCLAF_TextBox)
};
