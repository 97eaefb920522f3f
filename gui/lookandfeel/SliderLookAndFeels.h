#pragma once

#include "gui/lookandfeel/QvCLAF_Base.h"

/** Unipolar step bars: a gradient bar below the value with a bright line on top. */
class daRAR_CLAF_UniSlider : public QvCLAF_Base
{
public:
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                           juce::Slider&) override;

    /** Thickness of the value line of a bar of the given full height. */
    static int getLineThickness (const juce::Slider&, int fullHeight);
};

/** Bipolar step bars that grow up or down from the middle value 2. */
class daRAR_CLAF_BiSlider : public QvCLAF_Base
{
public:
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                           juce::Slider&) override;
};

/** Number boxes made from rotary sliders: a dark box with the value as a
    three-digit percentage ("Swing" shows a signed offset from the middle).
*/
class QvCLAF_NumbBoxSlider : public QvCLAF_Base
{
public:
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    /** The text that the box shows for the slider's value. */
    static juce::String getDisplayText (const juce::Slider&);
};

/** Invisible sliders laid over rows of buttons: they draw nothing but still
    take the mouse.
*/
class QvRUNE_CLAF_CtrlSlider : public QvCLAF_Base
{
public:
    void drawLinearSlider (juce::Graphics&, int, int, int, int, float, float, float,
                           juce::Slider::SliderStyle, juce::Slider&) override {}
    void drawLinearSliderBackground (juce::Graphics&, int, int, int, int, float, float, float,
                                     juce::Slider::SliderStyle, juce::Slider&) override {}
    void drawLinearSliderThumb (juce::Graphics&, int, int, int, int, float, float, float,
                                juce::Slider::SliderStyle, juce::Slider&) override {}
    void drawRotarySlider (juce::Graphics&, int, int, int, int, float, float, float, juce::Slider&) override {}
};
