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
}

DaRAR_GuiCommon::~DaRAR_GuiCommon()
{
    refreshTimer->remove (*this);
    cancelPendingUpdate();
    stopTimer();
}
