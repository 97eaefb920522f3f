#pragma once

#include "gui/lookandfeel/QvCLAF_Base.h"

/** The button look-and-feels of the block panels and the control panels.
    All colours come from the TextButton colour IDs of the button (or, where
    noted, of the look-and-feel), so each panel sets its own palette.
*/

/** Snapshot, direction, shift-arrow and random/reset buttons of the block
    panels; the text size follows the button's width.
*/
class DaRAR_CLAF_FlatButton : public QvCLAF_Base
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOverButton, bool isButtonDown) override;

    /** The font of a flat button's text. */
    static juce::Font getTextFont (const juce::TextButton&);

    /** Background and outline shared with the MIDI channel lock button. */
    static void drawFlatBackground (juce::Graphics&, juce::Button&, bool isMouseOverButton, bool isButtonDown);
};

/** The MIDI channel lock button. */
class QvCLAF_MidiChLockButton : public QvCLAF_Base
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOverButton, bool isButtonDown) override;
};

/** The button groups of the settings, play, aux assign and block chainer panels. */
class daRAR_CLAF_PanelFlatButton1 : public QvCLAF_Base
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOverButton, bool isButtonDown) override;
};

/** The random/reset buttons of the parameter rows. */
class DaRAR_NoOutlineRndRstButton : public QvCLAF_Base
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOverButton, bool isButtonDown) override;
};

/** The step on/off buttons of the pitch lane: a filled or empty box whose
    outline thickens under the mouse.
*/
class daRAR_CLAF_StepOnOffButton : public QvCLAF_Base
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override {}
};

/** The MIDI-transposition on/off button: shows "ON" or "OFF" whatever its text. */
class DaRAR_CLAF_OnOffButton : public QvCLAF_Base
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOverButton, bool isButtonDown) override;
};

/** The cells of the block chainer grid: a filled square when on, a frame when off. */
class QvCLAF_GridButton : public QvCLAF_Base
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override {}
};

/** The round paste button of the copy-and-paste panel, always labelled "P". */
class QvCLAF_PushButton : public QvCLAF_Base
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override {}
};
