/*
 * One velocity-mode rotary slider fills the box and is bound to a single parameter through
 * ParamFollowingAttachments. That keeps it in step when the parameter is set directly, as well as
 * through the usual attachment.
 */
#include "NumbBox.h"

using namespace juce;

NumbBox::NumbBox (AudioProcessorValueTreeState& state, const String& parameterId, Colour textColour)
    : attachments (state, 1)
{
    slider.setName ("NumbBox");
    slider.setComponentID ("ctrlknob");
    slider.setLookAndFeel (&numbBoxSliderLaf);
    slider.setSliderStyle (Slider::RotaryHorizontalVerticalDrag);
    slider.setVelocityBasedMode (true);
    slider.setVelocityModeParameters (1.0, 1, 0.07, true);
    // Spans one full turn starting at π, with stopAtEnd false.
    slider.setRotaryParameters (MathConstants<float>::pi, 3.0f * MathConstants<float>::pi, false);
    slider.setTextBoxStyle (Slider::NoTextBox, false, 80, 20);
    slider.setMouseCursor (MouseCursor::UpDownResizeCursor);
    slider.setColour (Slider::textBoxTextColourId, textColour);
    attachments.attach (parameterId, slider);
    addAndMakeVisible (slider);
}

NumbBox::~NumbBox()
{
    // Unbinds before the look-and-feel is detached, while the slider still exists.
    attachments.clear();
    slider.setLookAndFeel (nullptr);
}

void NumbBox::paint (Graphics& g)
{
    g.fillAll (backgroundColour);
}

void NumbBox::resized()
{
    slider.setBounds (getLocalBounds());
}
