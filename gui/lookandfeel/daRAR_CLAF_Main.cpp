/*
 * Builds the editor's main look-and-feel. The constructor sizes JUCE's typeface cache and sets the
 * dialog, button and tooltip colours, which the button, file-browser and tooltip overrides read
 * back through findColour. getTooltipBounds and drawTooltip both call layoutTooltipText, so the
 * window is sized for the same layout that is later painted, only in a different colour.
 */
#include "gui/lookandfeel/daRAR_CLAF_Main.h"

using namespace juce;

daRAR_CLAF_Main::daRAR_CLAF_Main()
{
    // This object becomes the default look-and-feel, which JUCE asks for every
    // typeface through its cache. The cache is emptied so that no face that an
    // earlier default made stays in use, and made large enough to hold every
    // embedded face in plain and bold at once, so none is rebuilt while drawing.
    Typeface::setTypefaceCacheSize (typefaceCacheSize);

    // drawButtonBackground, drawButtonText and drawTooltip read these colours back through
    // findColour.
    setColour (AlertWindow::backgroundColourId, Colour (0xff222222));
    setColour (AlertWindow::textColourId, Colour (0xcccccccc));
    setColour (AlertWindow::outlineColourId, Colour (Palette::faint));
    setColour (TextButton::buttonOnColourId, Colour (Palette::buttonOn));
    setColour (TextButton::buttonColourId, Colour (0xff303030));
    setColour (TextButton::textColourOnId, Colour (Palette::buttonTextOn));
    setColour (TextButton::textColourOffId, Colour (Palette::textMuted));
    setColour (TooltipWindow::backgroundColourId, Colour (Palette::buttonOn));
    setColour (TooltipWindow::outlineColourId, Colour (Palette::ink));
    setColour (TooltipWindow::textColourId, Colour (Palette::ink));

    // The dialog title uses the same light colour that layoutFileBrowserComponent gives the
    // browser's labels.
    setColour (FileChooserDialogBox::titleTextColourId, Colour (dialogTextArgb));
}

//==============================================================================
void daRAR_CLAF_Main::layoutFileBrowserComponent (FileBrowserComponent& browser,
                                                  DirectoryContentsDisplayComponent* fileList,
                                                  FilePreviewComponent* preview, ComboBox* currentPathBox,
                                                  TextEditor* filenameBox, Button* goUpButton)
{
    // The base layout runs first. The loop below then recolours only the browser's direct children
    // that are Labels.
    LookAndFeel_V3::layoutFileBrowserComponent (browser, fileList, preview, currentPathBox, filenameBox, goUpButton);

    // The browser's own labels ("file:") sit on the dialog's background, not
    // on the white boxes.
    for (auto* child : browser.getChildren())
        if (auto* label = dynamic_cast<Label*> (child))
            label->setColour (Label::textColourId, Colour (dialogTextArgb));
}

//==============================================================================
void daRAR_CLAF_Main::drawButtonBackground (Graphics& g, Button& button, const Colour&, bool, bool)
{
    // The background depends only on the toggle state, with the hover and press arguments ignored.
    // Passing false looks the colour up without asking parent components.
    g.setColour (button.findColour (button.getToggleState() ? TextButton::buttonOnColourId
                                                            : TextButton::buttonColourId,
                                    false));
    g.fillRect (0, 0, button.getWidth(), button.getHeight());
}

void daRAR_CLAF_Main::drawButtonText (Graphics& g, TextButton& button, bool, bool)
{
    // Text height is 80% of the button height, rounded: a 30 px button gets 24 px.
    g.setFont (makeFont ("Montserrat Regular", (float) roundToInt ((float) button.getHeight() * 0.8f), true));
    // The colour is looked up on this look-and-feel rather than on the button.
    g.setColour (findColour (button.getToggleState() ? TextButton::textColourOnId
                                                     : TextButton::textColourOffId));
    drawTextWithClassicIndents (g, button, button.getButtonText(), 0.0f);
}

//==============================================================================
AlertWindow* daRAR_CLAF_Main::createAlertWindow (const String& title, const String& message,
                                                 const String& button1, const String& button2,
                                                 const String& button3, MessageBoxIconType iconType,
                                                 int numButtons, Component* associatedComponent)
{
    // Builds alert windows through LookAndFeel_V2's version explicitly.
    return LookAndFeel_V2::createAlertWindow (title, message, button1, button2, button3,
                                              iconType, numButtons, associatedComponent);
}

void daRAR_CLAF_Main::drawAlertBox (Graphics& g, AlertWindow& alert, const Rectangle<int>& textArea,
                                    TextLayout& textLayout)
{
    LookAndFeel_V2::drawAlertBox (g, alert, textArea, textLayout);

    const auto w = (float) alert.getWidth();
    const auto h = (float) alert.getHeight();

    // The sheen is a four-sided shape from the top-left: 55% of the width across the top, slanting
    // to 10% at the bottom. For a 400×200 alert the points are (0,0), (220,0), (40,200) and
    // (0,200). It is painted after the base drawing, so it also lies over the text.
    Path sheen;
    sheen.startNewSubPath (0.0f, 0.0f);
    sheen.lineTo ((float) (int) (0.55f * w), 0.0f);
    sheen.lineTo ((float) (int) (0.1f * w), h);
    sheen.lineTo (0.0f, h);
    sheen.closeSubPath();

    g.setColour (Colours::white.withAlpha (0.07f));
    g.fillPath (sheen);
}

int daRAR_CLAF_Main::getAlertBoxWindowFlags()
{
    // Alert windows appear on the taskbar and cast a drop shadow.
    return ComponentPeer::windowAppearsOnTaskbar | ComponentPeer::windowHasDropShadow;
}

int daRAR_CLAF_Main::getAlertWindowButtonHeight()
{
    return 28;
}

Font daRAR_CLAF_Main::getAlertWindowTitleFont()
{
    return makeFont ("Montserrat Regular", 11.2f, true);
}

Font daRAR_CLAF_Main::getAlertWindowMessageFont()
{
    return makeFont ("Montserrat Regular", 19.6f, true);
}

Font daRAR_CLAF_Main::getAlertWindowFont()
{
    return makeFont ("Montserrat Regular", 14.0f, true);
}

//==============================================================================
TextLayout daRAR_CLAF_Main::layoutTooltipText (const String& text, Colour colour)
{
    // Centred bold 13 px text, with line lengths balanced within 400 px.
    const float fontSize = 13.0f;
    const int maxWidth = 400;

    AttributedString s;
    s.setJustification (Justification::centred);
    s.append (text, Font (fontSize, Font::bold), colour);

    TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (s, (float) maxWidth);
    return layout;
}

Rectangle<int> daRAR_CLAF_Main::getTooltipBounds (const String& tipText, Point<int> screenPos,
                                                  Rectangle<int> parentArea)
{
    // Only the layout's size is used here, so the colour does not matter.
    const auto layout = layoutTooltipText (tipText, Colours::black);

    // Padding of 14 px in width and 6 px in height around the text.
    const int w = (int) (layout.getWidth() + 14.0f);
    const int h = (int) (layout.getHeight() + 6.0f);

    // Puts the tip on the side of the cursor towards the area's centre. Right of the centre it
    // starts w+12 to the left, otherwise 24 px to the right; below the centre it sits h+6 above,
    // otherwise 6 px below. It is then pushed inside parentArea: with w=100 and cursor x=900 in a
    // 0–1000 area, x = 788.
    return Rectangle<int> (screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24,
                           screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6,
                           w, h)
        .constrainedWithin (parentArea);
}

void daRAR_CLAF_Main::drawTooltip (Graphics& g, const String& text, int width, int height)
{
    const Rectangle<int> bounds (width, height);

    g.fillAll (findColour (TooltipWindow::backgroundColourId));

    g.setColour (findColour (TooltipWindow::outlineColourId));
    g.drawRect (bounds, 1);

    // Uses the same layout as getTooltipBounds, drawn over the whole window, including the 1 px
    // border.
    layoutTooltipText (text, findColour (TooltipWindow::textColourId)).draw (g, bounds.toFloat());
}
