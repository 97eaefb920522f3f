/*
 * Builds and lays out one sequence block. Its controls sit on top: direction, step size, shift
 * arrows, snapshots and per-lane random/reset. Below them are the pitch lane, the octave lane and
 * four further lanes, with a step-highlight overlay and a record badge on top. Values live in the
 * parameter state; a step size change is deferred through an async update that passes the new
 * count to every lane and the overlay. A poll (timerCallback, also run by refreshTick) reads the
 * playing block and step and the recording sources through DisplayIntSource callables and moves
 * the highlight and the record cursor. Layout::compute derives each rectangle from the panel size
 * alone, so resized and getBadgeArea agree.
 */
#include "gui/panels/SeqBlock.h"

using namespace juce;

namespace
{
int r (double x)   { return roundToInt (x); }
} // namespace

SeqBlock::SeqBlock (AudioProcessorValueTreeState& state, Button::Listener* buttonListener, int index,
                    DisplayIntSource stepSource, DisplayIntSource blockSource,
                    const Value& rootValue, const Value& scaleValue, const Value& transpositionValue)
    : blockIndex (index),
      playingStep (std::move (stepSource)),
      playingBlock (std::move (blockSource))
{
    // n is the 1-based block number used in IDs: index 0 gives "stepsize_block1" and
    // "block1_seq_size".
    const int n = blockIndex + 1;

    directionButtons = std::make_unique<SeqDirButton> (state, blockIndex);
    shiftArrows = std::make_unique<StepValueShiftArrow> (buttonListener, blockIndex);

    stepSizeBox = std::make_unique<ComboBox> ("SeqBlock Step Size");
    stepSizeBox->setComponentID ("stepsize_block" + String (n));
    stepSizeBox->setLookAndFeel (&flatComboBoxLaf);
    stepSizeBox->setEditableText (false);
    stepSizeBox->setTooltip ("Step Size");
    stepSizeBox->setJustificationType (Justification::centredLeft);
    stepSizeBox->setColour (ComboBox::backgroundColourId, Colour (Palette::panel));
    stepSizeBox->setColour (ComboBox::textColourId, Colour (Palette::textDim));
    stepSizeBox->setColour (ComboBox::outlineColourId, Colour (Palette::dimmed));

    // Each item ID equals its step count, 1..8, so handleAsyncUpdate passes the selected ID
    // straight to the lanes.
    for (int k = 1; k <= 8; ++k)
        stepSizeBox->addItem ("Size " + String (k), k);

    // The listener is registered before the attachment is made, so a selection the attachment sets
    // can reach comboBoxChanged.
    stepSizeBox->addListener (this);
    stepSizeAttachment = std::make_unique<ParamFollowingAttachments> (state, 1);
    stepSizeAttachment->attach ("block" + String (n) + "_seq_size", *stepSizeBox);

    snapshotButtons = std::make_unique<SnapshotButton> (state, blockIndex);
    rndRstPanel = std::make_unique<StepValueRndRstPanel> (buttonListener, blockIndex);

    pitchLane = std::make_unique<MultiSlider_Pitch> (state, blockIndex, rootValue, scaleValue, transpositionValue);
    octLane = std::make_unique<MultiSlider_Oct> (state, blockIndex);

    // velocity + i selects four consecutive lane kinds, starting at velocity.
    for (int i = 0; i < numNormalLanes; ++i)
        normalLanes[(size_t) i] = std::make_unique<MultiSlider_Normal> (state, blockIndex, MultiSlider_Normal::velocity + i);

    stepLed = std::make_unique<SeqBlock_StepLed> (blockIndex);
    // Clicks fall through the overlay to the lanes, although it is added last and lies on top of
    // them.
    stepLed->setInterceptsMouseClicks (false, true);
    // The overlay reads the pitch lane's bar width and positions through these pointers, so the
    // pitch lane must outlive it; the destructor resets stepLed before pitchLane.
    stepLed->setGeometrySources (&pitchLane->getBarWidthRef(), &pitchLane->getBarPositionsRef());

    // In this order, so that the step highlight lies over the lanes.
    addAndMakeVisible (*directionButtons);
    addAndMakeVisible (*shiftArrows);
    addAndMakeVisible (*stepSizeBox);
    addAndMakeVisible (*snapshotButtons);
    addAndMakeVisible (*rndRstPanel);
    addAndMakeVisible (*pitchLane);
    addAndMakeVisible (*octLane);

    for (auto& lane : normalLanes)
        addAndMakeVisible (*lane);

    // The badge's switch lies beside the lanes, under nothing.
    stepRecBadge = std::make_unique<StepRecBadge> (blockIndex);
    addAndMakeVisible (*stepRecBadge);

    addAndMakeVisible (*stepLed);

    setOpaque (true);
    followRefreshTimer();
}

SeqBlock::~SeqBlock()
{
    // The refresh and any pending update are stopped before children are reset, so no callback
    // reaches a destroyed child; stepLed goes before the pitch lane whose geometry it reads.
    stopFollowingRefreshTimer();
    cancelPendingUpdate();

    stepRecBadge.reset();
    stepLed.reset();

    for (auto& lane : normalLanes)
        lane.reset();

    octLane.reset();
    pitchLane.reset();
    rndRstPanel.reset();
    snapshotButtons.reset();

    // The attachment is removed before the box it drives; then the listener and look-and-feel are
    // detached and the box is destroyed.
    stepSizeAttachment.reset();
    stepSizeBox->removeListener (this);
    stepSizeBox->setLookAndFeel (nullptr);
    stepSizeBox.reset();

    shiftArrows.reset();
    directionButtons.reset();
}

//==============================================================================
void SeqBlock::comboBoxChanged (ComboBox*)
{
    // The step count is applied later in handleAsyncUpdate, so several changes in a row are
    // coalesced into one pass over the lanes.
    triggerAsyncUpdate();
}

void SeqBlock::handleAsyncUpdate()
{
    const int s = stepSizeBox->getSelectedId();

    // ID 0 means nothing is selected; the lanes and the overlay keep their current count.
    if (s <= 0)
        return;

    pitchLane->setStepCount (s);
    octLane->setStepCount (s);

    for (auto& lane : normalLanes)
        lane->setStepCount (s);

    stepLed->setStepCount (s);
}

namespace
{
/** Moves the light to step s (-1: off), repainting only the column that goes
    dark and the one that lights up. */
void showLitStep (SeqBlock_StepLed& led, int s)
{
    // The old lit column is captured before the step changes, so both the column going dark and
    // the new one are repainted; for s = -1 the second area is empty.
    const auto before = led.getLitArea();
    led.setLitStep (s);
    led.repaint (before);
    led.repaint (led.getLitArea());
}
} // namespace

void SeqBlock::setStepRecording (DisplayIntSource recordingSource, DisplayIntSource cursorSource,
                                 std::function<void (bool)> setRecording)
{
    recordingBlock = std::move (recordingSource);
    recordCursor = std::move (cursorSource);
    stepRecBadge->onSwitch = std::move (setRecording);
    // One poll runs at once, so the badge and cursor match the new sources without waiting for the
    // next tick.
    timerCallback();
}

void SeqBlock::timerCallback()
{
    if (recordingBlock != nullptr)
    {
        // The badge lights only when this block is the recording one; the cursor shows only while
        // recording with a cursor source, otherwise -1 clears it.
        const bool recording = recordingBlock() == blockIndex;
        stepRecBadge->setRecording (recording);
        stepLed->setCursorStep (recording && recordCursor != nullptr ? recordCursor() : -1);
    }

    // Only the block the chainer is playing lights a step; refreshTick reports a repaint when
    // lastShownStep changes here.
    if (playingBlock != nullptr && playingBlock() == blockIndex)
    {
        const int s = playingStep != nullptr ? playingStep() : -1;

        if (s != lastShownStep)
        {
            lastShownStep = s;

            // A step beyond the eight columns is remembered, never lit.
            if (s < SeqBlock_StepLed::numSteps)
                showLitStep (*stepLed, s);
        }

        // cleared is reset so the else branch clears the light once when playback leaves this
        // block: after block 2 plays step 3 and the chainer moves on, block 2's next poll unlights
        // it, and later polls do nothing.
        cleared = false;
    }
    else if (! cleared)
    {
        showLitStep (*stepLed, -1);
        lastShownStep = -1;
        cleared = true;
    }
}

//==============================================================================
void SeqBlock::paint (Graphics& g)
{
    g.fillAll (Colour (Palette::background));

    const auto bounds = getLocalBounds().toFloat();
    g.setColour (Colour (Palette::panel));
    g.fillRoundedRectangle (bounds, 2.0f);
    g.setColour (Colour (Palette::border));
    g.drawRoundedRectangle (bounds, 2.0f, 1.0f);

    const auto badge = getBadgeArea();
    g.setColour (Colour (Palette::outline));
    g.drawEllipse (badge.toFloat(), 1.0f);

    // The number's font height is 70% of the badge width, truncated to whole points.
    Font font ("Montserrat Bold", (float) (int) ((float) badge.getWidth() * 0.7f), Font::bold);
    g.setFont (font);
    g.setColour (Colour (Palette::text));
    g.drawFittedText (String (blockIndex + 1), badge, Justification::centred, 1, 0.5f);
}

SeqBlock::Layout SeqBlock::Layout::compute (int W, int H)
{
    Layout l;

    // The gap is 1.5% of the width, but any rounded value below 3 becomes 2; at W = 400 it is 6.
    int g = r (0.015 * W);
    if (g < 3)
        g = 2;

    const int y0 = r (0.018 * H);
    const int h0 = r (0.032 * H);

    // The top row runs left to right with gaps of g; at W = 400 the direction buttons span
    // 56..200, the step size box 206..308 and the shift arrows 314..386.
    l.directionButtons = { r (0.1392 * W), y0, r (0.36 * W), h0 };
    l.stepSizeBox = { l.directionButtons.getRight() + g, y0, r (0.255 * W), h0 };
    l.shiftArrows = { l.stepSizeBox.getRight() + g, y0, r (0.18 * W), h0 };

    const int y1 = y0 + h0 + r (0.013 * H);
    const int h1 = r (0.032 * H);
    const int w1 = r (0.95 * W);
    // Rows are centred by starting half their width left of the panel's middle.
    l.snapshotButtons = { r (0.5 * W) - w1 / 2, y1, w1, h1 };

    const int y2 = y1 + h1 + r (0.013 * H);
    const int h2 = r (0.052 * H);
    const int w2 = r (0.9 * W);
    l.rndRstPanel = { r (0.5 * W) - w2 / 2, y2, w2, h2 };

    // Every lane is inset by L on both sides, and v separates lanes vertically.
    const int L = r (0.02 * W);
    const int LW = W - 2 * L;
    const int v = r (0.0072 * H);

    l.pitchLane = { L, y2 + h2 + r (0.014 * H), LW, r (0.165 * H) };
    l.octLane = { L, l.pitchLane.getBottom() + v, LW, r (0.08 * H) };

    // The four normal lanes stack under the octave lane, each 13% of the height.
    int top = l.octLane.getBottom() + v;

    for (auto& lane : l.normalLanes)
    {
        lane = { L, top, LW, r (0.13 * H) };
        top = lane.getBottom() + v;
    }

    const int ledTop = r (0.178 * H);
    // The overlay uses the lanes' x and width and spans from 17.8% of the height to 2.5% above the
    // bottom, over all lanes.
    l.stepLed = { L, ledTop, LW, H - ledTop - r (0.025 * H) };

    // The badge side is about 8.9% of the width: at W = 400 it is 400 - 9 - 356 = 35.
    const int d = W - r (0.022 * W) - r (0.889 * W);
    l.badge = { r (0.03 * W), r (0.0168 * H), d, d };

    return l;
}

void SeqBlock::resized()
{
    // One computed layout places every child, so sizes stay consistent with getBadgeArea, which
    // computes the same.
    const auto l = Layout::compute (getWidth(), getHeight());

    directionButtons->setBounds (l.directionButtons);
    stepSizeBox->setBounds (l.stepSizeBox);
    shiftArrows->setBounds (l.shiftArrows);
    snapshotButtons->setBounds (l.snapshotButtons);
    rndRstPanel->setBounds (l.rndRstPanel);
    pitchLane->setBounds (l.pitchLane);
    octLane->setBounds (l.octLane);

    for (size_t i = 0; i < normalLanes.size(); ++i)
        normalLanes[i]->setBounds (l.normalLanes[i]);

    stepLed->setBounds (l.stepLed);
    stepRecBadge->setBounds (l.badge);
}
