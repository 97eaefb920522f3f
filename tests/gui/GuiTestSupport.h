#pragma once

#include <functional>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/lookandfeel/daRAR_CLAF_Main.h"

namespace qvtest
{
/** Makes a main look-and-feel the process-wide default for the lifetime of
    the object, as the editor does, so that every Font resolves through the
    embedded typeface table.
*/
class ScopedMainLookAndFeel
{
public:
    ScopedMainLookAndFeel();
    ~ScopedMainLookAndFeel();

    daRAR_CLAF_Main& get() noexcept { return laf; }

private:
    daRAR_CLAF_Main laf;
};

/** A piece of text that was drawn: its characters, font and colour, and where
    its first glyph's origin (on the baseline) lies in image coordinates.
*/
struct DrawnText
{
    juce::String text;
    juce::Font font;
    juce::Colour colour;
    juce::Point<float> origin;
    juce::AffineTransform firstGlyphTransform;
};

/** The result of drawing into an image: the pixels and the texts. */
struct Rendering
{
    juce::Image image;
    std::vector<DrawnText> texts;

    /** All drawn characters, in drawing order. */
    juce::String allText() const;

    /** The pixel, unpremultiplied. */
    juce::Colour pixel (int x, int y) const { return image.getPixelAt (x, y); }

    /** True when every pixel of the image is fully transparent. */
    bool isBlank() const;

    /** True when every pixel of the rectangle has exactly this colour. */
    bool allPixelsAre (juce::Rectangle<int> area, juce::Colour expected) const;
};

/** Draws with the given function into a transparent ARGB image, recording
    every glyph that is drawn.
*/
Rendering render (int width, int height, const std::function<void (juce::Graphics&)>& paint);

/** Draws a text button's background and text with the given look-and-feel. */
Rendering renderButton (juce::LookAndFeel& laf, juce::TextButton& button,
                        bool isMouseOver = false, bool isButtonDown = false);

/** The family and style of the typeface that a font really uses. */
juce::String faceOf (const juce::Font&);

/** True when the machine has a display, which windows such as AlertWindow
    need even when they are only drawn into an image.
*/
bool hasDisplay();

/** An alert window for drawing tests (not shown). Needs a display. */
std::unique_ptr<juce::AlertWindow> makeAlertWindow (const juce::String& title, const juce::String& message,
                                                    juce::MessageBoxIconType icon);

/** The contrast ratio (1..21) of two opaque colours, from their relative
    luminance in sRGB. */
double contrastRatio (juce::Colour a, juce::Colour b);

/** Source-over composition of an opaque background and a colour. */
juce::Colour blend (juce::Colour background, juce::Colour overlay);

/** True when two colours differ by at most the tolerance in every channel. */
bool nearlyEqual (juce::Colour a, juce::Colour b, int tolerance = 1);
} // namespace qvtest
