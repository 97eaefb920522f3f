#pragma once

#include "gui/Palette.h"
#include "gui/lookandfeel/QvCLAF_Base.h"

/** The editor's main look-and-feel, installed as the process-wide default.

    Draws plain text buttons flat with Montserrat text, alert windows with a
    sheen and tooltips in the plug-in's colours; everything else is drawn as
    LookAndFeel_V3 draws it. The constructor sets the colour scheme.
*/
class daRAR_CLAF_Main : public QvCLAF_Base
{
public:
    daRAR_CLAF_Main();
    ~daRAR_CLAF_Main() override = default;

    // Button
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOverButton, bool isButtonDown) override;

    // AlertWindow
    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2,
                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                          int numButtons, juce::Component* associatedComponent) override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
    int getAlertBoxWindowFlags() override;
    int getAlertWindowButtonHeight() override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    // JUCE's own file chooser (used where the desktop offers none): light
    // title and labels on the dark dialog background.
    void layoutFileBrowserComponent (juce::FileBrowserComponent&, juce::DirectoryContentsDisplayComponent*,
                                     juce::FilePreviewComponent*, juce::ComboBox* currentPathBox,
                                     juce::TextEditor* filenameBox, juce::Button* goUpButton) override;

    /** The light text of the dialogs, on AlertWindow::backgroundColourId. */
    static constexpr juce::uint32 dialogTextArgb = Palette::text;

    // TooltipWindow
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    /** Entries of JUCE's typeface cache: the twelve names in four styles. */
    static constexpr int typefaceCacheSize = 48;

private:
    static juce::TextLayout layoutTooltipText (const juce::String& text, juce::Colour colour);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (daRAR_CLAF_Main)
};
