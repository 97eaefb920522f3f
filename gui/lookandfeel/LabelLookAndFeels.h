#pragma once

#include "gui/lookandfeel/QvCLAF_Base.h"

/** The label look-and-feels. None draws a background or an outline; each sets
    a font and a colour and draws the label's text fitted on one line.
    getLabelFont returns the label's own font in all of them.
*/

/** Title labels of the play, aux assign, copy-and-paste and block chainer panels. */
class daRAR_SettingPanelLabel : public QvCLAF_Base
{
public:
    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;
};

/** Lane name labels. */
class daRAR_CLAF_ParamNameLabel : public QvCLAF_Base
{
public:
    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;
};

/** Value and note-name labels of the pitch lane.

    A label named "noteDisp" shows the note name of its integer value, shrunk
    and squeezed to fit the width, never cut; any other label shows its value
    (0..1) as a three-digit number 000..127.
*/
class daRAR_NoteDispLabel : public QvCLAF_Base
{
public:
    daRAR_NoteDispLabel();

    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;

    /** The text that drawLabel shows for the label. */
    juce::String getDisplayText (const juce::Label&) const;

    /** The smallest font height a note name shrinks to before its letters
        get narrower instead. */
    static constexpr float minimumNoteNameHeight = 7.0f;

    /** The font of a note name in the area: 0.93 of its height when the text
        fits; otherwise smaller, down to minimumNoteNameHeight, and then
        horizontally squeezed until the whole text fits the width. */
    static juce::Font fitNoteNameFont (const juce::String& text, juce::Rectangle<int> area);

    /** Draws a note name centred in the area with fitNoteNameFont: always
        every letter, never an ellipsis. */
    static void drawNoteName (juce::Graphics&, const juce::String& text, juce::Rectangle<int> area);

private:
    juce::StringArray noteNames;
};

/** The logo labels of the main GUI. */
class DaRAR_CLAF_LogoLabel : public QvCLAF_Base
{
public:
    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;
};

/** The preset name label of the main GUI: shows the string of its text value. */
class QvCLAF_PresetNameLabel : public QvCLAF_Base
{
public:
    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;
};
