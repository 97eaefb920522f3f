#pragma once

#include "gui/lookandfeel/QvCLAF_Base.h"

/** Group outlines in JUCE's classic (V2) style, with a Montserrat Bold title
    that scales with the group's height.
*/
class QvCLAF_GroupComponent : public QvCLAF_Base
{
public:
    void drawGroupComponentOutline (juce::Graphics&, int width, int height, const juce::String& text,
                                    const juce::Justification&, juce::GroupComponent&) override;

    /** The title font of a group of the given height. */
    static juce::Font getTitleFont (int groupHeight);
};
