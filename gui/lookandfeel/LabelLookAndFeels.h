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

    A label named "noteDisp" shows the note name of its integer value; any
    other label shows its value (0..1) as a three-digit number 000..127.
*/
class daRAR_NoteDispLabel : public QvCLAF_Base
{
public:
    daRAR_NoteDispLabel();

    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;

    /** The text that drawLabel shows for the label. */
    juce::String getDisplayText (const juce::Label&) const;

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
