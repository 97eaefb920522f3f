#pragma once

#include <juce_core/juce_core.h>

/** The editor's colours, as ARGB words: the lanes' colours and the shades of
    the panels, buttons and texts, named by what they paint. Where two roles
    share a shade on purpose, one is written in terms of the other.
    DaRAR_GuiCommon offers the first ones to every panel as juce::Colours;
    tables and look-and-feels take them from here. */
namespace Palette
{
    constexpr juce::uint32 background    = 0xff070707;
    constexpr juce::uint32 panel         = 0xff242424;
    constexpr juce::uint32 panelDark     = 0xff1b1b1b;
    constexpr juce::uint32 lane          = 0xff000000;
    constexpr juce::uint32 outline       = 0xff808080;

    // The lanes, in lane order (on/off has no colour of its own).
    constexpr juce::uint32 pitch         = 0xff51a7f9;
    constexpr juce::uint32 oct           = 0xff4acae9;
    constexpr juce::uint32 velo          = 0xff44e973;
    constexpr juce::uint32 gate          = 0xfff5e722;
    constexpr juce::uint32 prob          = 0xfff28007;
    constexpr juce::uint32 aux           = 0xffff7378;

    constexpr juce::uint32 buttonOff     = 0xff232323;
    constexpr juce::uint32 buttonOn      = 0xffcccccc;
    constexpr juce::uint32 buttonTextOff = 0xffaaaaaa;
    constexpr juce::uint32 buttonTextOn  = 0xff121212;

    // The ground behind the panels (the editor's, and the JACK program's window).
    constexpr juce::uint32 window        = lane;
    // The dark line around panels, lanes and bar buttons.
    constexpr juce::uint32 border        = lane;
    constexpr juce::uint32 transparent   = 0x00000000;
    // A refused entry's outline and message.
    constexpr juce::uint32 error         = aux;

    // Texts on the dark panels, brightest to dimmest.
    constexpr juce::uint32 textBright    = 0xffdddddd;   // also the lit grid cells and transposition switch
    constexpr juce::uint32 textLight     = 0xffd3d3d3;   // flat combo boxes, the settings panel's note
    constexpr juce::uint32 text          = buttonOn;
    constexpr juce::uint32 textDim       = buttonTextOff;
    // Unlit menu-bar and dialog buttons' captions; popup combo boxes and a pressed button.
    constexpr juce::uint32 textMuted     = 0xff9f9f9f;
    // Captions of the labels, and the export window's drag box frame.
    constexpr juce::uint32 labelText     = 0xff909090;
    // The unlocked lock's caption, and the dialogs' outline.
    constexpr juce::uint32 faint         = 0xff707070;
    // An unhovered panel button's caption, and the step-size box's outline.
    constexpr juce::uint32 dimmed        = 0xff505050;
    // Disabled captions, the tab bar's inactive captions and the combo boxes' arrows.
    constexpr juce::uint32 textInactive  = 0xff454545;
    // The darkest shade: text on light faces (tooltips, lit buttons, selections),
    // black keys and the darkest buttons.
    constexpr juce::uint32 ink           = buttonTextOn;
    // A control under the pointer, and the highlighted menu item's text.
    constexpr juce::uint32 hover         = 0xffeeeeee;

    // Faces of the panels' controls.
    constexpr juce::uint32 flatButton    = 0xff353535;   // flat buttons, number and text boxes, the export window
    constexpr juce::uint32 comboBox      = 0xff383838;   // flat combo boxes, and the transposition's switch and keys
    constexpr juce::uint32 keyDown       = 0xffcc6699;   // a held key on the panels' keyboards
}
