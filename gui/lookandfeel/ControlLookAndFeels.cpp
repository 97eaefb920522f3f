#include "gui/lookandfeel/ControlLookAndFeels.h"

using namespace juce;

ControlLookAndFeels::ControlLookAndFeels()
{
    tabPanelLaf.setColour (TabbedComponent::outlineColourId, Colour (0xff000000));
    tabPanelLaf.setColour (TabbedButtonBar::frontTextColourId, Colour (0xff171717));
    // Inactive captions in the palette's dark grey: readable on the light tab.
    tabPanelLaf.setColour (TabbedButtonBar::tabTextColourId, Colour (0xff454545));

    panelFlatButtonLaf.setColour (TextButton::buttonColourId, Colour (0xff353535));
    panelFlatButtonLaf.setColour (TextButton::buttonOnColourId, Colour (0xffcccccc));
    panelFlatButtonLaf.setColour (TextButton::textColourOffId, Colour (0xffaaaaaa));
    panelFlatButtonLaf.setColour (TextButton::textColourOnId, Colour (0xff121212));

    gridButtonLaf.setColour (TextButton::buttonColourId, Colour (0xff585858));
    gridButtonLaf.setColour (TextButton::buttonOnColourId, Colour (0xffdddddd));

    numbBoxSliderLaf.setColour (Slider::backgroundColourId, Colour (0xff353535));
    numbBoxSliderLaf.setColour (Slider::textBoxTextColourId, Colour (0xffdddddd));
}
