#pragma once

#include "gui/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The colours shared by the snapshot, direction and shift-arrow buttons of a block panel. */
namespace BlockButtonRow
{
    inline void setColours (juce::TextButton& button)
    {
        button.setColour (juce::TextButton::buttonColourId, juce::Colour (Palette::buttonOff));
        button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (Palette::buttonOn));
        button.setColour (juce::TextButton::textColourOffId, juce::Colour (Palette::buttonTextOff));
        button.setColour (juce::TextButton::textColourOnId, juce::Colour (Palette::buttonTextOn));
    }

    /** A display-only button of a covered row: the slider over the row takes the mouse. */
    inline void setUpCoveredButton (juce::TextButton& button, const juce::String& text, juce::LookAndFeel& laf)
    {
        button.setName ("SeqDirButton");
        button.setButtonText (text);
        button.setLookAndFeel (&laf);
        button.setInterceptsMouseClicks (false, false);
        button.setClickingTogglesState (true);
        setColours (button);
    }

    /** The invisible slider over a covered row. */
    inline void setUpCoverSlider (juce::Slider& slider, juce::LookAndFeel& laf)
    {
        slider.setLookAndFeel (&laf);
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 20, 20);
    }

    /** Sets the toggles of a row to show the selected index, without notification. */
    template <typename Buttons>
    void showSelection (Buttons& buttons, int selected)
    {
        for (size_t i = 0; i < buttons.size(); ++i)
            buttons[i].setToggleState ((int) i == selected, juce::dontSendNotification);
    }
}
