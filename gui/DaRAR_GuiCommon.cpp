#include "DaRAR_GuiCommon.h"

using namespace juce;

DaRAR_GuiCommon::DaRAR_GuiCommon()
{
    flatComboBoxLaf.setColour (PopupMenu::backgroundColourId, Colour (0xfedddddd));
    flatComboBoxLaf.setColour (PopupMenu::textColourId, Colour (0xff080808));
    flatComboBoxLaf.setColour (PopupMenu::highlightedBackgroundColourId, Colour (0x77000000));
    flatComboBoxLaf.setColour (PopupMenu::highlightedTextColourId, Colour (0xffeeeeee));
    flatComboBoxLaf.setColour (PopupMenu::headerTextColourId, Colour (0xdd121212));
    flatComboBoxLaf.setColour (ComboBox::backgroundColourId, Colour (0xff9f9f9f));
    flatComboBoxLaf.setColour (ComboBox::arrowColourId, Colour (0xff454545));
    flatComboBoxLaf.setColour (ComboBox::textColourId, Colour (0xff242424));
    flatComboBoxLaf.setColour (ComboBox::buttonColourId, Colour (0xffcccccc));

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

DaRAR_GuiCommon::~DaRAR_GuiCommon()
{
    cancelPendingUpdate();
    stopTimer();
}
