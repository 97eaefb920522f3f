#pragma once

#include "gui/lookandfeel/QvCLAF_Base.h"

/** The settings panel's tab bar, drawn in JUCE's classic (V2) tab style with
    tabs whose outer edge is one pixel wider than their base, a darker drop
    shadow and Montserrat Bold tab names.
*/
class daRAR_CLAF_TabPanel : public QvCLAF_Base
{
public:
    void drawTabButton (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;
    void drawTabButtonText (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;
    void drawTabbedButtonBarBackground (juce::TabbedButtonBar&, juce::Graphics&) override;
    void drawTabAreaBehindFrontButton (juce::TabbedButtonBar&, juce::Graphics&, int w, int h) override;
    void createTabButtonShape (juce::TabBarButton&, juce::Path&, bool isMouseOver, bool isMouseDown) override;
    void fillTabButtonShape (juce::TabBarButton&, juce::Graphics&, const juce::Path&, bool isMouseOver,
                             bool isMouseDown) override;
};
