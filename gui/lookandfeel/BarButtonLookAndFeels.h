#pragma once

#include "gui/lookandfeel/QvCLAF_Base.h"

/** The buttons of the main GUI's bottom bar: the menu and preset buttons, the
    MIDI output mute button and the undo and redo buttons.
*/

/** Flat dark buttons whose text is a word in Montserrat or, for "R" and "Q",
    a left- or right-pointing filled triangle (drawn as a shape in the
    proportions of the "Arrows" typeface's glyphs).
*/
class DaRAR_CLAF_MenuButton : public QvCLAF_Base
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOverButton, bool isButtonDown) override;

    /** The font of a menu-style button's text. */
    static juce::Font getTextFont (const juce::TextButton&);

    /** The triangle of a preset arrow button ("R" points left, "Q" right),
        centred in the button; empty for any other text. */
    static juce::Path createArrowTriangle (const juce::TextButton&);
};

/** The MIDI output mute button: light when on, dark when off. */
class QvCLAF_MidiMuteButton : public QvCLAF_Base
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOverButton, bool isButtonDown) override;
};

/** The undo and redo buttons: a curved arrow icon instead of the text. The
    button whose component ID is "undo" shows the arrow mirrored.
*/
class QvCLAF_UndoRedoButton : public QvCLAF_Base
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOverButton, bool isButtonDown) override;

    /** The redo arrow in its 512 x 432 design box, its head pointing right. */
    static juce::Path createRedoArrow();

    /** The icon for the button, fitted into the area that drawButtonText uses. */
    static juce::Path createIcon (const juce::Button&);
};
