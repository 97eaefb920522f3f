/*
 * Sets the pop-up menu and combo box colours that each panel's own flat combo-box look starts
 * from. On destruction it detaches the panel from the shared refresh timer and stops its pending
 * async update and its own timer.
 */
#include "DaRAR_GuiCommon.h"

using namespace juce;

DaRAR_GuiCommon::DaRAR_GuiCommon()
{
    setMenuColours (flatComboBoxLaf, Colour (0xff080808), Colour (Palette::panel));
}

void DaRAR_GuiCommon::setMenuColours (LookAndFeel& laf, Colour menuTextColour, Colour boxTextColour)
{
    // Only the two text colours vary between callers; every other menu and box colour is fixed
    // here.
    laf.setColour (PopupMenu::backgroundColourId, Colour (0xfedddddd));
    laf.setColour (PopupMenu::textColourId, menuTextColour);
    laf.setColour (PopupMenu::highlightedBackgroundColourId, Colour (0x77000000));
    laf.setColour (PopupMenu::highlightedTextColourId, Colour (Palette::hover));
    laf.setColour (PopupMenu::headerTextColourId, Colour (0xdd121212));
    laf.setColour (ComboBox::backgroundColourId, Colour (Palette::textMuted));
    laf.setColour (ComboBox::arrowColourId, Colour (Palette::textInactive));
    laf.setColour (ComboBox::textColourId, boxTextColour);
    laf.setColour (ComboBox::buttonColourId, Colour (Palette::buttonOn));
}

DaRAR_GuiCommon::~DaRAR_GuiCommon()
{
    // Removed first, so the shared timer stops polling refreshTick on a panel being torn down.
    refreshTimer->remove (*this);
    cancelPendingUpdate();
    stopTimer();
}
