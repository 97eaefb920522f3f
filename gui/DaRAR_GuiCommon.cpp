#include "DaRAR_GuiCommon.h"

using namespace juce;

DaRAR_GuiCommon::DaRAR_GuiCommon()
{
    setMenuColours (flatComboBoxLaf, Colour (0xff080808), Colour (0xff242424));
}

void DaRAR_GuiCommon::setMenuColours (LookAndFeel& laf, Colour menuTextColour, Colour boxTextColour)
{
    laf.setColour (PopupMenu::backgroundColourId, Colour (0xfedddddd));
    laf.setColour (PopupMenu::textColourId, menuTextColour);
    laf.setColour (PopupMenu::highlightedBackgroundColourId, Colour (0x77000000));
    laf.setColour (PopupMenu::highlightedTextColourId, Colour (0xffeeeeee));
    laf.setColour (PopupMenu::headerTextColourId, Colour (0xdd121212));
    laf.setColour (ComboBox::backgroundColourId, Colour (0xff9f9f9f));
    laf.setColour (ComboBox::arrowColourId, Colour (0xff454545));
    laf.setColour (ComboBox::textColourId, boxTextColour);
    laf.setColour (ComboBox::buttonColourId, Colour (0xffcccccc));
}

DaRAR_GuiCommon::~DaRAR_GuiCommon()
{
    refreshTimer->remove (*this);
    cancelPendingUpdate();
    stopTimer();
}
