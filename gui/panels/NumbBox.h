#pragma once

#include "gui/DaRAR_GuiCommon.h"
#include "gui/panels/ParamFollowingAttachments.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** A number box: a rotary slider drawn as a number, dragged up and down,
    bound to one parameter. */
class NumbBox : public DaRAR_GuiCommon
{
public:
    NumbBox (juce::AudioProcessorValueTreeState& state,
             const juce::String& parameterId,
             juce::Colour textColour);
    ~NumbBox() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Slider& getSlider() noexcept    { return slider; }

private:
    IgnoresPopupClicks<juce::Slider> slider;   // a right-click is left to the MIDI learn menu
    ParamFollowingAttachments attachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NumbBox)
};
