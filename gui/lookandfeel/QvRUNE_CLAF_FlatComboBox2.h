#pragma once

#include "gui/lookandfeel/QvCLAF_Base.h"

/** Flat combo boxes, the label inside them and the popup menus they open
    (also the plug-in and preset menus).

    JUCE draws a box's popup menu with the box's look-and-feel but tells the
    menu drawing nothing about the box, so this object remembers the name of
    the box that it drew last (lastBoxName) and styles menu items by it.
*/
class QvRUNE_CLAF_FlatComboBox2 : public QvCLAF_Base
{
public:
    QvRUNE_CLAF_FlatComboBox2() = default;
    ~QvRUNE_CLAF_FlatComboBox2() override = default;

    // PopupMenu
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;
    void drawPopupMenuUpDownArrow (juce::Graphics&, int width, int height, bool isScrollUpArrow) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    juce::Font getMenuBarFont (juce::MenuBarComponent&, int itemIndex, const juce::String& itemText) override;

    // ComboBox
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Label* createComboBoxTextBox (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    // Label (the text inside the box)
    void drawLabel (juce::Graphics&, juce::Label&) override;

    /** The name of the combo box that this object drew last. */
    const juce::String& getLastBoxName() const noexcept { return lastBoxName; }

    /** The font of a menu item of the given height, chosen by lastBoxName. */
    juce::Font getMenuItemFont (int itemHeight) const;

private:
    juce::String lastBoxName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QvRUNE_CLAF_FlatComboBox2)
};
