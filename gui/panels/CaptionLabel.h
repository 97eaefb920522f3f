#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A caption of the settings panels: a label drawn by the panel's caption
    look-and-feel that neither edits nor takes keyboard focus. */
inline void setUpCaptionLabel (juce::Label& label, juce::LookAndFeel& laf, const juce::String& text)
{
    label.setLookAndFeel (&laf);
    label.setEditable (false, false, false);
    label.setWantsKeyboardFocus (false);
    label.setJustificationType (juce::Justification::centredLeft);
    label.setText (text, juce::dontSendNotification);
}
