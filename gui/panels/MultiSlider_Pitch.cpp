/*
 * Builds the pitch lane and keeps a pitch-class number under each step. MidiNoteDispHandler holds
 * a copy of one ScaleMap row, maps a step's semitone through it, adds the root and wraps the
 * result to 0..11. MultiSlider_Pitch owns a bar, a label and an on/off button per step, all bound
 * to parameters. It listens to root, scale and every bar's value and relabels all steps in one
 * asynchronous update. resized records the bar width and left edges that the step highlight reads,
 * and handleCoverMouse passes the panel's mouse events to routeToBar.
 */
#include "gui/panels/MultiSlider_Pitch.h"

#include "engine/ScaleMap.h"

using namespace juce;

namespace
{
int r (double x)   { return roundToInt (x); }

/** A computed vertical gap below 3 becomes 2. */
int atLeastTwo (int v)   { return v < 3 ? 2 : v; }
} // namespace

//==============================================================================
MidiNoteDispHandler::MidiNoteDispHandler()
{
    // scaleIndex already starts at 0, so setScaleRow (0) would return early without copying; row 0
    // is copied here directly instead.
    std::copy (std::begin (ScaleMap::rows[0]), std::end (ScaleMap::rows[0]), row.begin());
    ready = true;
}

void MidiNoteDispHandler::setScaleRow (int newScaleIndex)
{
    // handleAsyncUpdate calls this on every root, scale or bar change, so the row is copied again
    // only when the index really changes.
    if (newScaleIndex == scaleIndex)
        return;

    scaleIndex = newScaleIndex;
    ready = false;
    // Only the table index is limited; scaleIndex keeps the value as given, so a repeated
    // out-of-range index also returns early above.
    const auto& source = ScaleMap::rows[jlimit (0, ScaleMap::numScales - 1, newScaleIndex)];
    std::copy (std::begin (source), std::end (source), row.begin());
    ready = true;
}

int MidiNoteDispHandler::getPitchClass (double pitchValue) const noexcept
{
    if (! ready)
        return 0;

    // The cast truncates, so 4.7 reads as semitone 4; anything below 0 or above 11 reads as 0 or
    // 11.
    const int semitone = jlimit (0, 11, (int) pitchValue);
    // Adding 12 and taking the remainder again keeps a negative root in range: a row value of 2
    // with root -5 gives -3, then 9.
    return (((row[(size_t) semitone] + root) % 12) + 12) % 12;
}

//==============================================================================
MultiSlider_Pitch::MultiSlider_Pitch (AudioProcessorValueTreeState& state, int blockIndex, const Value& root,
                                      const Value& scale, const Value& /*transposition*/)
    : MultiSlider_LaneState (blockIndex),
      attachments (state, 2 * MultiSliderLane::numBars)
{
    const Colour colour (laneArgb);

    for (int i = 0; i < MultiSliderLane::numBars; ++i)
    {
        auto& bar = bars[(size_t) i];
        MultiSliderLane::setUpBar (bar, "Pitch Sliders", uniSliderLaf, colour);
        addAndMakeVisible (bar);
        // Each step attaches its bar and its button, which fills the 2 * numBars places reserved
        // in the initialiser exactly.
        attachments.attach (MultiSliderLane::stepParameterId (blockNumber, "_pitch_step", i), bar);

        auto& label = noteLabels[(size_t) i];
        label.setName ("noteDisp");
        label.setLookAndFeel (&noteDispLabelLaf);
        label.setEditable (false);
        // The label takes no clicks itself, so a press on a note name reaches the component
        // beneath it.
        label.setInterceptsMouseClicks (false, true);
        label.setJustificationType (Justification::centred);
        label.setBorderSize ({});   // a narrow step needs its whole width for the name
        label.setColour (Label::backgroundColourId, Colour (Palette::panel));
        label.setColour (Label::textColourId, Colour (Palette::text));
        addAndMakeVisible (label);

        auto& button = onOffButtons[(size_t) i];
        button.setName ("Step On/Off Button");
        button.setButtonText ({});
        button.setLookAndFeel (&stepOnOffButtonLaf);
        button.setClickingTogglesState (true);
        button.setColour (TextButton::buttonColourId, Colour (Palette::ink));
        button.setColour (TextButton::buttonOnColourId, colour);
        addAndMakeVisible (button);
        attachments.attach (MultiSliderLane::stepParameterId (blockNumber, "_onoff_step", i), button);
    }

    cover.setColour (colour);
    // The cover is added after the bars, so it sits on top, but it lets clicks through.
    cover.setInterceptsMouseClicks (false, true);
    addAndMakeVisible (cover);

    MultiSliderLane::setUpNameLabel (nameLabel, "Pitch", paramNameLabelLaf);
    addAndMakeVisible (nameLabel);

    rootValue.referTo (root);
    scaleValue.referTo (scale);
    rootValue.addListener (this);
    scaleValue.addListener (this);

    for (int i = 0; i < MultiSliderLane::numBars; ++i)
    {
        // A bar moved by a drag or by an attachment refresh changes this Value, which relabels its
        // step.
        barValues[(size_t) i].referTo (bars[(size_t) i].getValueObject());
        barValues[(size_t) i].addListener (this);
    }

    setOpaque (true);

    // The labels show the current notes from the first paint on.
    handleAsyncUpdate();
}

MultiSlider_Pitch::~MultiSlider_Pitch()
{
    // A queued update would read the values and labels being torn down below.
    cancelPendingUpdate();

    rootValue.removeListener (this);
    scaleValue.removeListener (this);

    for (auto& v : barValues)
        v.removeListener (this);

    // Drops the parameter listeners and bindings while the bars and buttons they point at still
    // exist.
    attachments.clear();

    for (size_t i = 0; i < bars.size(); ++i)
    {
        bars[i].setLookAndFeel (nullptr);
        noteLabels[i].setLookAndFeel (nullptr);
        onOffButtons[i].setLookAndFeel (nullptr);
    }

    nameLabel.setLookAndFeel (nullptr);
}

void MultiSlider_Pitch::setStepCount (int n)
{
    numShown = n;
    // Cleared so that routeToBar starts from a fresh press after the step count changes.
    firstPressSeen = false;
    resized();
}

//==============================================================================
void MultiSlider_Pitch::valueChanged (Value&)
{
    // Several changes within one message-loop pass, such as a whole lane being reset, coalesce
    // into one relabel.
    triggerAsyncUpdate();
}

void MultiSlider_Pitch::handleAsyncUpdate()
{
    // Root and scale are taken first, so every label below uses the new row.
    setRoot ((int) rootValue.getValue());
    setScaleRow ((int) scaleValue.getValue());

    // Hidden steps are relabelled as well, so their labels are already right when the step count
    // grows.
    for (size_t i = 0; i < bars.size(); ++i)
        noteLabels[i].setText (String (getPitchClass (bars[i].getValue())), dontSendNotification);
}

//==============================================================================
void MultiSlider_Pitch::paint (Graphics& g)
{
    MultiSliderLane::paintLaneBackground (g, *this);
}

void MultiSlider_Pitch::resized()
{
    const int W = getWidth(), H = getHeight();
    const auto geometry = MultiSliderLane::computeBarGeometry (W, numShown, 0.019);

    // With H = 200: barHeight 130, barBottom 131, gap v 7, labels 29 high from 138, buttons 18
    // high from 174, ending at 192.
    const int barHeight = H - r (0.34 * H) - 2;
    const int barBottom = 1 + barHeight;
    const int v = atLeastTwo (r (0.033 * H));
    const int labelHeight = r (0.145 * H);
    const int labelTop = barBottom + v;
    const int buttonTop = labelTop + labelHeight + v;

    for (int i = 0; i < MultiSliderLane::numBars; ++i)
    {
        const bool shown = i < numShown;
        const int x = geometry.x[(size_t) i];

        // Hidden steps still get bounds; only their visibility changes.
        bars[(size_t) i].setVisible (shown);
        noteLabels[(size_t) i].setVisible (shown);
        onOffButtons[(size_t) i].setVisible (shown);

        bars[(size_t) i].setBounds (x, 1, geometry.barWidth, barHeight);
        noteLabels[(size_t) i].setBounds (x, labelTop, geometry.barWidth, labelHeight);
        onOffButtons[(size_t) i].setBounds (x, buttonTop, geometry.barWidth, r (0.092 * H));
    }

    MultiSliderLane::placeNameLabel (nameLabel, W, H, 0.04, 0.826);
    cover.setBounds (getLocalBounds());

    barWidth = geometry.barWidth;

    // Only shown steps are written, so the entries past numShown keep their earlier values.
    for (int i = 0; i < numShown && i < MultiSliderLane::numBars; ++i)
        barPositions[(size_t) i] = geometry.x[(size_t) i];
}

void MultiSlider_Pitch::handleCoverMouse (const MouseEvent& e)
{
    storeMousePosition (e);
    // Pointers to all bars are passed, and numShown tells routeToBar how many of them count.
    MultiSliderLane::BarArray barPointers;

    for (size_t i = 0; i < bars.size(); ++i)
        barPointers[i] = &bars[i];

    MultiSliderLane::routeToBar (*this, barPointers, numShown, firstPressSeen, e, true);
}
