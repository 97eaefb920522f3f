#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

/** A control that leaves popup-menu clicks (the right button) alone: the
    press, its drags and its release never reach the control, so a right-click
    on a bound control opens the MIDI learn menu and nothing else (the control
    takes the press before any mouse listener does: a snap slider would pick
    the button under the pointer, a slider would begin an edit the host sees,
    a button would go down). Left clicks and everything else behave as in the
    control itself. A press that starts as a popup-menu click stays ignored
    until it ends, whatever buttons join it. */
template <typename ControlType>
class IgnoresPopupClicks : public ControlType
{
public:
    using ControlType::ControlType;

    void mouseDown (const juce::MouseEvent& e) override
    {
        ignoringPress = e.mods.isPopupMenu();

        if (! ignoringPress)
            ControlType::mouseDown (e);
    }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        if (! ignoringPress)
            ControlType::mouseDrag (e);
    }

    void mouseUp (const juce::MouseEvent& e) override
    {
        if (! std::exchange (ignoringPress, false))
            ControlType::mouseUp (e);
    }

    void mouseDoubleClick (const juce::MouseEvent& e) override
    {
        if (! e.mods.isPopupMenu())
            ControlType::mouseDoubleClick (e);
    }

private:
    bool ignoringPress = false;
};
