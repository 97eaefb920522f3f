#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Base of every look-and-feel class of the plug-in.

    Resolves typeface names to the fonts compiled into the plug-in, so that the
    editor looks the same on every machine whether or not any of these fonts
    are installed. Once an object of this family is the default look-and-feel,
    JUCE asks it for the typeface of every Font in the process.

    It also offers the small drawing helpers that the whole family shares.
*/
class QvCLAF_Base : public juce::LookAndFeel_V3
{
public:
    QvCLAF_Base() = default;
    ~QvCLAF_Base() override = default;

    /** The typeface for the font's typeface name (exact, case-sensitive match):

        "Robot Bold", "Robot Black", "Robot Medium", "Robot Medium Italic",
        "Robot Regular", "Robot Bold Italic", "DSEG7ClassicMini Regular",
        "DSEG14ClassicMini Regular", "Arrows", "Nevis", "Montserrat Regular";
        every other name, JUCE's default names included, gives Montserrat Bold.

        Each face is built from its embedded data once per process and
        shared by every look-and-feel until JUCE shuts down.
    */
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    /** The embedded typeface that a typeface name resolves to. */
    static juce::Typeface::Ptr createEmbeddedTypeface (const juce::String& typefaceName);

    /** The typeface names that have a face of their own, in lookup order. */
    static juce::StringArray getEmbeddedTypefaceNames();

protected:
    /** A font of the given typeface name and height, bold or plain. */
    static juce::Font makeFont (const juce::String& typefaceName, float height, bool bold);

    /** Truncation towards zero, as (int) does. */
    static int trunc (double v) noexcept { return (int) v; }

    /** Draws a text button's text with the indents that JUCE's classic look
        uses (derived from the font that is set on g), fitted on one line.
    */
    static void drawTextWithClassicIndents (juce::Graphics& g, juce::TextButton& button,
                                            const juce::String& text, float minimumHorizontalScale);

    /** A button's pressed look: its toggle state when a click toggles it,
        otherwise whether it is held down.
    */
    static bool isPressed (const juce::Button& button, bool isButtonDown) noexcept;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QvCLAF_Base)
};
