#pragma once

#include <juce_core/juce_core.h>

/** The editor's colours, as ARGB words: the lanes' colours and the shades of
    the panels and buttons. DaRAR_GuiCommon offers them to every panel as
    juce::Colours; tables and look-and-feels take them from here. */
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
}
