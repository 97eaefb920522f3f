#pragma once

#include "gui/panels/MultiSlider_MouseCover.h"
#include "gui/panels/ParamFollowingAttachments.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

/** Geometry and mouse routing shared by the step lanes of a block panel. */
namespace MultiSliderLane
{
    constexpr int numBars = 8;

    /** Bars of a lane, in step order. */
    using BarArray = std::array<juce::Slider*, numBars>;

    /** Where the bars of a lane of width W go when n of them are shown. */
    struct BarGeometry
    {
        int margin = 0, gap = 0, barWidth = 0;
        std::array<int, numBars> x {};
    };

    /** Left margin marginFactor · W (a value below 2 becomes 1), gap 0.023 · W
        (a value below 3 becomes 2), bars of equal width from the margin on. */
    BarGeometry computeBarGeometry (int width, int numShown, double marginFactor);

    /** The bar a pointer at the fraction f of the lane width edits when n bars
        are shown. The thresholds are fixed single-precision fractions of the
        lane, not the bars' pixel edges, so every lane of every size agrees. */
    int barIndexAt (float fraction, int numShown);

    /** The lane's mouse handling after it stored the position: routes the
        event to the bar under the pointer as a fresh press, so the bar jumps
        to the pointer's height. With ignoreLowestPart, the lowest 21 % of the
        lane (the note names and on/off buttons) edits nothing. */
    void routeToBar (juce::Component& lane, const BarArray& bars, int numShown, bool& firstPressSeen,
                     const juce::MouseEvent&, bool ignoreLowestPart);

    /** The common set-up of a step bar, up to its attachment. */
    void setUpBar (juce::Slider&, const juce::String& name, juce::LookAndFeel&, juce::Colour laneColour);

    /** The identifier of step (0..7) of block (1..3): "block<n><suffix><step + 1>". */
    juce::String stepParameterId (int blockNumber, const juce::String& suffix, int step);

    /** The lane background: panel fill and a dark rounded outline. */
    void paintLaneBackground (juce::Graphics&, const juce::Component& lane);

    /** The lane name, drawn faintly in the lane's top right corner. */
    void setUpNameLabel (juce::Label&, const juce::String& text, juce::LookAndFeel&);
    /** Places the name label from 0.8 · W to the right edge between the given fractions of H. */
    void placeNameLabel (juce::Label&, int width, int height, double topFraction, double bottomFraction);
}

//==============================================================================
/** Translucent tint over a whole lane, in the lane's colour; takes no clicks. */
class CoverPanel : public juce::Component
{
public:
    CoverPanel() = default;

    void setColour (juce::Colour c)         { colour = c; repaint(); }
    juce::Colour getColour() const noexcept { return colour; }

    void paint (juce::Graphics&) override;
    void resized() override {}

private:
    juce::Colour colour { 0xffffffff };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CoverPanel)
};

//==============================================================================
/** Common state of the lanes: the block, the shown step count and the
    first-press flag of the mouse routing. */
class MultiSlider_LaneState
{
public:
    int getBlockNumber() const noexcept      { return blockNumber; }
    int getStepCount() const noexcept        { return numShown; }

protected:
    explicit MultiSlider_LaneState (int blockIndex) : blockNumber (blockIndex + 1) {}

    const int blockNumber;
    int numShown = 4;
    bool firstPressSeen = false;
};

//==============================================================================
/** The octave lane: bipolar bars around the middle octave. */
class MultiSlider_Oct : public MultiSlider_MouseCover,
                        public MultiSlider_LaneState
{
public:
    static constexpr juce::uint32 laneArgb = Palette::oct;

    MultiSlider_Oct (juce::AudioProcessorValueTreeState&, int blockIndex);
    ~MultiSlider_Oct() override;

    /** Shows the first n bars; the layout follows through the asynchronous update. */
    void setStepCount (int n);

    void paint (juce::Graphics&) override;
    void resized() override;
    void handleCoverMouse (const juce::MouseEvent&) override;
    void handleAsyncUpdate() override;

    juce::Slider& getBar (int step)                { return bars[(size_t) step]; }
    CoverPanel& getCover() noexcept                { return cover; }
    juce::Label& getNameLabel() noexcept           { return nameLabel; }

private:
    std::array<DaRAR_GuiCommon::SnapSlider_Oct, MultiSliderLane::numBars> bars;
    ParamFollowingAttachments attachments;
    CoverPanel cover;
    juce::Label nameLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiSlider_Oct)
};

//==============================================================================
/** Velocity (kind 2), gate (3), probability (4) and aux (5) lanes. */
class MultiSlider_Normal : public MultiSlider_MouseCover,
                           public MultiSlider_LaneState
{
public:
    enum Kind { velocity = 2, gate = 3, probability = 4, aux = 5 };

    MultiSlider_Normal (juce::AudioProcessorValueTreeState&, int blockIndex, int kind);
    ~MultiSlider_Normal() override;

    /** Shows the first n bars and lays the lane out again at once. */
    void setStepCount (int n);

    void paint (juce::Graphics&) override;
    void resized() override;
    void handleCoverMouse (const juce::MouseEvent&) override;

    int getKind() const noexcept                   { return kind; }
    juce::Slider& getBar (int step)                { return bars[(size_t) step]; }
    CoverPanel& getCover() noexcept                { return cover; }
    juce::Label& getNameLabel() noexcept           { return nameLabel; }

    /** Parameter suffix, colour and name of a kind (2..5). */
    static juce::String getSuffix (int kind);
    static juce::Colour getLaneColour (int kind);
    static juce::String getLaneName (int kind);

private:
    const int kind;
    std::array<juce::Slider, MultiSliderLane::numBars> bars;
    ParamFollowingAttachments attachments;
    juce::Label nameLabel;
    CoverPanel cover;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiSlider_Normal)
};
