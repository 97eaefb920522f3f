#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qvtest
{
/** Draws every look-and-feel of the plug-in on sample controls, in their
    different states, one row per look-and-feel, at the given scale.
    Needs the main look-and-feel installed as the default.
*/
juce::Image createContactSheet (float scale);

/** Writes the contact sheet at 1x and 2x, one above the other, as a PNG. */
bool writeContactSheet (const juce::File& file);
} // namespace qvtest
