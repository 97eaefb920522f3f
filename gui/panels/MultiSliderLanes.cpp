/*
 * Lays out and drives the step lanes of a block panel. The MultiSliderLane helpers size the bars,
 * map a pointer's x to a bar and route mouse events. The octave lane and the velocity, gate,
 * probability and aux lanes each own eight bars bound to block parameters, a translucent
 * CoverPanel and a name label. handleCoverMouse stores the position and calls routeToBar, which
 * presses the bar under the pointer and releases the others. setStepCount changes how many bars
 * show and rearms the first-press release; the octave lane then lays out asynchronously, the
 * others at once.
 */
#include "gui/panels/MultiSliderLanes.h"

#include <vector>

using namespace juce;

namespace
{
// r rounds to the nearest integer, while t truncates toward zero.
int r (double x)   { return roundToInt (x); }
int t (double x)   { return (int) x; }

/** 1 / n as the single-precision factor the bar widths are computed with. */
constexpr float barWidthFactor[MultiSliderLane::numBars] { 1.0f, 0.5f, 0.33333334f, 0.25f, 0.2f,
                                                           0.16666666f, 0.14285713f, 0.125f };

/** Lane fractions at which the next bar starts, for 1..8 shown bars. */
const std::vector<float> barThresholds[MultiSliderLane::numBars] {
    {},
    { 0.5f },
    { 0.334f, 0.667f },
    { 0.25f, 0.5f, 0.75f },
    { 0.2f, 0.4f, 0.6f, 0.8f },
    { 0.16666666f, 0.3333333f, 0.49999997f, 0.6666666f, 0.83333325f },
    { 0.14285713f, 0.28571427f, 0.4285714f, 0.57142854f, 0.7142857f, 0.8571428f },
    { 0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.875f },
};

void releaseAll (const MultiSliderLane::BarArray& bars, const MouseEvent& e)
{
    for (auto* bar : bars)
        bar->mouseUp (e);
}
} // namespace

//==============================================================================
MultiSliderLane::BarGeometry MultiSliderLane::computeBarGeometry (int W, int n, double marginFactor)
{
    BarGeometry g;
    // Clamped so the width factor index stays valid, which means a count of 0 lays out like 1.
    n = jlimit (1, numBars, n);

    // For W 400, factor 0.019 and n 4: margin 8, gap 9, bar width (400 - 16 - 27) · 0.25 = 89.25,
    // truncated to 89. The bars then start at 8, 106, 204 and 302, and the last ends at 391.
    g.margin = r (marginFactor * W);
    // A rounded margin of 0 or 1 becomes 1.
    if (g.margin < 2)
        g.margin = 1;

    g.gap = r (0.023 * W);
    // Gaps of 0, 1 or 2 become 2.
    if (g.gap < 3)
        g.gap = 2;

    g.barWidth = t ((float) (W - 2 * g.margin - (n - 1) * g.gap) * barWidthFactor[n - 1]);

    // All eight positions are filled so hidden bars still get bounds; with n 4 the later ones lie
    // beyond the lane, for example x 694 in a 400-wide lane.
    for (int i = 0; i < numBars; ++i)
        g.x[(size_t) i] = g.margin + i * (g.barWidth + g.gap);

    return g;
}

int MultiSliderLane::barIndexAt (float f, int n)
{
    if (n < 1 || n > numBars)
        return 0;

    int k = 0;

    // k counts the thresholds at or below f. With n 3, f 0.5 passes 0.334 but not 0.667, giving
    // bar 1, and any f stays within 0..n - 1.
    for (auto threshold : barThresholds[n - 1])
        if (f >= threshold)
            ++k;

    return k;
}

void MultiSliderLane::routeToBar (Component& lane, const BarArray& bars, int n, bool& firstPressSeen,
                                  const MouseEvent& e, bool ignoreLowestPart)
{
    // Any event with no button down releases every bar.
    if (! lane.isMouseButtonDown())
    {
        releaseAll (bars, e);
        return;
    }

    // The first pressed event after construction or after setStepCount releases all bars once
    // before routing.
    if (! firstPressSeen)
    {
        releaseAll (bars, e);
        firstPressSeen = true;
    }

    // Height is measured from the bottom: with H 100, y 80 gives 0.2, which is not above 0.21, so
    // the event is ignored. Both lanes here pass false.
    if (ignoreLowestPart && ! (1.0f - (float) e.y / (float) lane.getHeight() > 0.21f))
        return;

    if (n < 1 || n > numBars)
    {
        releaseAll (bars, e);
        return;
    }

    const int k = barIndexAt ((float) e.x / (float) lane.getWidth(), n);

    // Only the shown bars other than k are released, so bar k alone follows the pointer.
    for (int i = 0; i < n; ++i)
        if (i != k)
            bars[(size_t) i]->mouseUp (e);

    // Every event is a fresh press on bar k: the bar takes the pointer's
    // height at once instead of dragging relative to where the press began.
    bars[(size_t) k]->mouseDown (e);
}

void MultiSliderLane::setUpBar (Slider& bar, const String& name, LookAndFeel& laf, Colour laneColour)
{
    bar.setName (name);
    bar.setLookAndFeel (&laf);
    bar.setSliderStyle (Slider::LinearBarVertical);
    bar.setTextBoxStyle (Slider::NoTextBox, false, 80, 20);
    bar.setInterceptsMouseClicks (false, false);
    bar.setColour (Slider::thumbColourId, laneColour);
    bar.setColour (Slider::rotarySliderOutlineColourId, Colour (Palette::transparent));
    bar.setColour (Slider::textBoxOutlineColourId, Colour (Palette::transparent));
    bar.setVisible (true);
}

String MultiSliderLane::stepParameterId (int blockNumber, const String& suffix, int step)
{
    // Block 2, suffix "_oct_step" and step 0 give "block2_oct_step1".
    return "block" + String (blockNumber) + suffix + String (step + 1);
}

void MultiSliderLane::paintLaneBackground (Graphics& g, const Component& lane)
{
    g.fillAll (Colour (Palette::panel));
    g.setColour (Colour (Palette::border));
    g.drawRoundedRectangle (lane.getLocalBounds().toFloat(), 2.0f, 1.0f);
}

void MultiSliderLane::setUpNameLabel (Label& label, const String& text, LookAndFeel& laf)
{
    label.setText (text, dontSendNotification);
    label.setLookAndFeel (&laf);
    label.setEditable (false);
    label.setInterceptsMouseClicks (false, true);
    label.setJustificationType (Justification::centred);
    label.setColour (Label::textColourId, Colour (0x99ffffff));
}

void MultiSliderLane::placeNameLabel (Label& label, int W, int H, double topFraction, double bottomFraction)
{
    // For W 400 and H 100 with fractions 0.05 and 0.78, left is 320, top 5 and bottom 22, so the
    // label is 80 by 17. bottomFraction is measured up from the lower edge.
    const int left = r (0.8 * W);
    const int top = r (topFraction * H);
    const int bottom = H - r (bottomFraction * H);
    label.setBounds (left, top, W - left, bottom - top);
}

//==============================================================================
void CoverPanel::paint (Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    // Both gradient points share this x, so the fade runs straight down. It goes from the tint at
    // 20 % alpha toward the lane colour at 1 % alpha at 1.1 · h, which lies below the bottom edge.
    const auto x = (float) t (0.5 * w);

    g.setGradientFill (ColourGradient (colour.withAlpha (0.2f), x, 0.0f,
                                       Colour (Palette::lane).withAlpha (0.01f), x, (float) t (1.1 * h), false));
    g.fillAll();
    g.setColour (Colour (Palette::border));
    g.drawRoundedRectangle (getLocalBounds().toFloat(), 2.0f, 1.0f);
}

//==============================================================================
MultiSlider_Oct::MultiSlider_Oct (AudioProcessorValueTreeState& state, int blockIndex)
    : MultiSlider_LaneState (blockIndex),
      attachments (state, MultiSliderLane::numBars)
{
    const Colour colour (laneArgb);

    for (int i = 0; i < MultiSliderLane::numBars; ++i)
    {
        auto& bar = bars[(size_t) i];
        MultiSliderLane::setUpBar (bar, "M_Sliders", biSliderLaf, colour);
        addAndMakeVisible (bar);
        // blockNumber is blockIndex + 1, so block index 0 binds "block1_oct_step1" onward.
        attachments.attach (MultiSliderLane::stepParameterId (blockNumber, "_oct_step", i), bar);
    }

    cover.setColour (colour);
    // The tint lets presses through and, added after the bars, draws over them. The name label is
    // added next, so it draws over the tint.
    cover.setInterceptsMouseClicks (false, true);
    addAndMakeVisible (cover);

    MultiSliderLane::setUpNameLabel (nameLabel, "Oct", paramNameLabelLaf);
    addAndMakeVisible (nameLabel);

    setOpaque (true);
}

MultiSlider_Oct::~MultiSlider_Oct()
{
    // Cancelled so a layout queued by setStepCount never runs on a destroyed lane.
    cancelPendingUpdate();

    attachments.clear();

    for (auto& bar : bars)
        bar.setLookAndFeel (nullptr);

    nameLabel.setLookAndFeel (nullptr);
}

void MultiSlider_Oct::setStepCount (int n)
{
    // n is not clamped here. computeBarGeometry clamps it for sizes, setVisible uses it as given,
    // and routeToBar releases every bar while it lies outside 1..8.
    numShown = n;
    firstPressSeen = false;
    triggerAsyncUpdate();
}

void MultiSlider_Oct::handleAsyncUpdate()
{
    resized();
}

void MultiSlider_Oct::paint (Graphics& g)
{
    MultiSliderLane::paintLaneBackground (g, *this);
}

void MultiSlider_Oct::resized()
{
    const int W = getWidth(), H = getHeight();
    const auto geometry = MultiSliderLane::computeBarGeometry (W, numShown, 0.015);

    for (int i = 0; i < MultiSliderLane::numBars; ++i)
    {
        auto& bar = bars[(size_t) i];
        bar.setVisible (i < numShown);
        bar.setBounds (geometry.x[(size_t) i], 1, geometry.barWidth, H - 2);
    }

    // The label spans 7 % to 37 % of the height.
    MultiSliderLane::placeNameLabel (nameLabel, W, H, 0.07, 0.63);
    cover.setBounds (getLocalBounds());
}

void MultiSlider_Oct::handleCoverMouse (const MouseEvent& e)
{
    storeMousePosition (e);
    MultiSliderLane::BarArray barPointers;

    for (size_t i = 0; i < bars.size(); ++i)
        barPointers[i] = &bars[i];

    MultiSliderLane::routeToBar (*this, barPointers, numShown, firstPressSeen, e, false);
}

//==============================================================================
String MultiSlider_Normal::getSuffix (int kind)
{
    // The constructor clamps kind to 2..5; velocity and any other value take the default.
    switch (kind)
    {
        case gate:          return "_gate_step";
        case probability:   return "_prob_step";
        case aux:           return "_aux_step";
        default:            return "_velo_step";
    }
}

Colour MultiSlider_Normal::getLaneColour (int kind)
{
    switch (kind)
    {
        case gate:          return Colour (Palette::gate);
        case probability:   return Colour (Palette::prob);
        case aux:           return Colour (Palette::aux);
        default:            return Colour (Palette::velo);
    }
}

String MultiSlider_Normal::getLaneName (int kind)
{
    switch (kind)
    {
        case gate:          return "Gate";
        case probability:   return "Prob";
        case aux:           return "Aux";
        default:            return "Velo";
    }
}

// kind is declared before bars and attachments, so it is clamped before the loop uses it: 7
// becomes aux and 0 becomes velocity.
MultiSlider_Normal::MultiSlider_Normal (AudioProcessorValueTreeState& state, int blockIndex, int laneKind)
    : MultiSlider_LaneState (blockIndex),
      kind (jlimit ((int) velocity, (int) aux, laneKind)),
      attachments (state, MultiSliderLane::numBars)
{
    const auto colour = getLaneColour (kind);

    for (int i = 0; i < MultiSliderLane::numBars; ++i)
    {
        auto& bar = bars[(size_t) i];
        MultiSliderLane::setUpBar (bar, "M_Sliders", uniSliderLaf, colour);
        addAndMakeVisible (bar);
        attachments.attach (MultiSliderLane::stepParameterId (blockNumber, getSuffix (kind), i), bar);
    }

    // The label is added before the cover here, so the tint draws over the name, unlike in the
    // octave lane.
    MultiSliderLane::setUpNameLabel (nameLabel, getLaneName (kind), paramNameLabelLaf);
    addAndMakeVisible (nameLabel);

    cover.setColour (colour);
    cover.setInterceptsMouseClicks (false, true);
    addAndMakeVisible (cover);

    setOpaque (true);
}

MultiSlider_Normal::~MultiSlider_Normal()
{
    attachments.clear();

    for (auto& bar : bars)
        bar.setLookAndFeel (nullptr);

    nameLabel.setLookAndFeel (nullptr);
}

void MultiSlider_Normal::setStepCount (int n)
{
    numShown = n;
    firstPressSeen = false;
    resized();
}

void MultiSlider_Normal::paint (Graphics& g)
{
    MultiSliderLane::paintLaneBackground (g, *this);
}

void MultiSlider_Normal::resized()
{
    const int W = getWidth(), H = getHeight();
    const auto geometry = MultiSliderLane::computeBarGeometry (W, numShown, 0.019);

    for (int i = 0; i < MultiSliderLane::numBars; ++i)
    {
        auto& bar = bars[(size_t) i];
        bar.setVisible (i < numShown);
        bar.setBounds (geometry.x[(size_t) i], 1, geometry.barWidth, H - 2);
    }

    // The label spans 5 % to 22 % of the height.
    MultiSliderLane::placeNameLabel (nameLabel, W, H, 0.05, 0.78);
    cover.setBounds (getLocalBounds());
}

void MultiSlider_Normal::handleCoverMouse (const MouseEvent& e)
{
    storeMousePosition (e);
    MultiSliderLane::BarArray barPointers;

    for (size_t i = 0; i < bars.size(); ++i)
        barPointers[i] = &bars[i];

    MultiSliderLane::routeToBar (*this, barPointers, numShown, firstPressSeen, e, false);
}
