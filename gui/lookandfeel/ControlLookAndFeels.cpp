/*
 * Constructs the one shared set of control look-and-feels. It sets default colours only on the tab
 * panel, panel flat button, grid button and number-box slider; the others keep the colours they
 * set themselves.
 */
#include "gui/lookandfeel/ControlLookAndFeels.h"
#include "gui/Palette.h"

using namespace juce;

ControlLookAndFeels::ControlLookAndFeels()
{
    tabPanelLaf.setColour (TabbedComponent::outlineColourId, Colour (Palette::border));
    tabPanelLaf.setColour (TabbedButtonBar::frontTextColourId, Colour (0xff171717));
    // Inactive captions in the palette's dark grey: readable on the light tab.
    tabPanelLaf.setColour (TabbedButtonBar::tabTextColourId, Colour (Palette::textInactive));

    panelFlatButtonLaf.setColour (TextButton::buttonColourId, Colour (Palette::flatButton));
    panelFlatButtonLaf.setColour (TextButton::buttonOnColourId, Colour (Palette::buttonOn));
    panelFlatButtonLaf.setColour (TextButton::textColourOffId, Colour (Palette::buttonTextOff));
    panelFlatButtonLaf.setColour (TextButton::textColourOnId, Colour (Palette::buttonTextOn));

    // Grid buttons are a mid grey when off and the palette's bright text shade when lit.
    gridButtonLaf.setColour (TextButton::buttonColourId, Colour (0xff585858));
    gridButtonLaf.setColour (TextButton::buttonOnColourId, Colour (Palette::textBright));

    numbBoxSliderLaf.setColour (Slider::backgroundColourId, Colour (Palette::flatButton));
    // Number boxes share the flat-button face with bright text.
    numbBoxSliderLaf.setColour (Slider::textBoxTextColourId, Colour (Palette::textBright));
}
