#pragma once

#include "gui/panels/MultiSliderLanes.h"

#include <array>
#include <memory>

/** Turns a pitch step value into the name of the note it plays, through the
    same quantisation table the engine uses. Transposition and octaves are
    left out: the names show the pitch class only. */
class MidiNoteDispHandler
{
public:
    /** Starts with the chromatic row loaded. */
    MidiNoteDispHandler();
    virtual ~MidiNoteDispHandler() = default;

    /** Loads a scale row (0..22; other values are limited) when it differs from the current one. */
    void setScaleRow (int scaleIndex);
    void setRoot (int newRoot) noexcept   { root = newRoot; }

    /** The pitch class 0..11 that a pitch value (0..11) shows with the current root and scale. */
    int getPitchClass (double pitchValue) const noexcept;

    int getRoot() const noexcept          { return root; }
    int getScaleIndex() const noexcept    { return scaleIndex; }

private:
    bool ready = false;
    int root = 0;
    int scaleIndex = 0;
    std::array<int, 12> row {};
};

//==============================================================================
/** The pitch lane: pitch bars, the note name under each bar and the step
    on/off buttons. The step highlight reads its bar width and positions. */
class MultiSlider_Pitch : public MultiSlider_MouseCover,
                          public MultiSlider_LaneState,
                          public MidiNoteDispHandler
{
public:
    static constexpr juce::uint32 laneArgb = Palette::pitch;

    /** The transposition value is accepted for symmetry with the other
        displays and not used: the note names ignore transposition. */
    MultiSlider_Pitch (juce::AudioProcessorValueTreeState&, int blockIndex, const juce::Value& rootValue,
                       const juce::Value& scaleValue, const juce::Value& transpositionValue);
    ~MultiSlider_Pitch() override;

    /** Shows the first n steps and lays the lane out again at once, which
        refreshes the bar width and positions. */
    void setStepCount (int n);

    void paint (juce::Graphics&) override;
    void resized() override;
    void handleCoverMouse (const juce::MouseEvent&) override;
    void handleAsyncUpdate() override;
    void valueChanged (juce::Value&) override;

    /** Read by the step highlight: width of every bar and left edge of each. */
    const int& getBarWidthRef() const noexcept                         { return barWidth; }
    const std::array<int, MultiSliderLane::numBars>& getBarPositionsRef() const noexcept { return barPositions; }

    juce::Slider& getBar (int step)                 { return bars[(size_t) step]; }
    juce::Label& getNoteLabel (int step)            { return noteLabels[(size_t) step]; }
    juce::TextButton& getOnOffButton (int step)     { return onOffButtons[(size_t) step]; }
    CoverPanel& getCover() noexcept                 { return cover; }
    juce::Label& getNameLabel() noexcept            { return nameLabel; }

private:
    std::array<DaRAR_GuiCommon::SnapSlider_Pitch, MultiSliderLane::numBars> bars;
    std::array<juce::Label, MultiSliderLane::numBars> noteLabels;
    std::array<IgnoresPopupClicks<juce::TextButton>, MultiSliderLane::numBars> onOffButtons;   // a right-click is left to the MIDI learn menu
    /** The bars' and the on/off buttons' bindings. */
    ParamFollowingAttachments attachments;
    CoverPanel cover;
    juce::Label nameLabel;

    juce::Value rootValue, scaleValue;
    std::array<juce::Value, MultiSliderLane::numBars> barValues;

    int barWidth = 0;
    std::array<int, MultiSliderLane::numBars> barPositions {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiSlider_Pitch)
};
