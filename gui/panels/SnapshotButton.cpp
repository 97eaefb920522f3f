/*
 * Builds a block's row of eight snapshot buttons under a transparent slider bound to the block's
 * snapshot parameter. On each timer call it copies the slider's value into the buttons' selection,
 * so the buttons only ever show the value.
 */
#include "gui/panels/SnapshotButton.h"

#include "gui/panels/BlockButtonRow.h"

using namespace juce;

SnapshotButton::SnapshotButton (AudioProcessorValueTreeState& state, int blockIndex)
    : attachment (state, 1),
      blockNumber (blockIndex + 1)
{
    for (int i = 0; i < numButtons; ++i)
    {
        BlockButtonRow::setUpCoveredButton (buttons[(size_t) i], String (i + 1), flatButtonLaf);
        addAndMakeVisible (buttons[(size_t) i]);
    }

    // Added last, so it lies over the buttons and takes every click.
    BlockButtonRow::setUpCoverSlider (slider, ctrlSliderLaf);
    addAndMakeVisible (slider);
    // The parameter ID uses the 1-based block number, e.g. block index 2 gives
    // "block3_seq_snapshot".
    attachment.attach ("block" + String (blockNumber) + "_seq_snapshot", slider);

    followRefreshTimer();
}

SnapshotButton::~SnapshotButton()
{
    // The refresh stops first, so no timer call reads the slider while its attachment is cleared.
    stopFollowingRefreshTimer();
    attachment.clear();
    slider.setLookAndFeel (nullptr);

    for (auto& b : buttons)
        b.setLookAndFeel (nullptr);
}

void SnapshotButton::paint (Graphics& g)
{
    g.fillAll (panelColour);
}

void SnapshotButton::resized()
{
    const int W = getWidth();
    const int c = roundToInt (0.015 * W);
    // Eight columns share the width left after seven gaps of c; e.g. W = 400 gives c = 6 and w =
    // (400 - 42 - 1) * 0.125 = 44.
    const int w = (int) ((float) (W - 7 * c - 1) * 0.125f);

    for (int i = 0; i < numButtons; ++i)
        buttons[(size_t) i].setBounds (1 + i * (w + c), 0, w, getHeight());

    slider.setBounds (getLocalBounds());
}

void SnapshotButton::timerCallback()
{
    const int v = (int) slider.getValue();

    // Only a changed value redraws the buttons; lastShown starts at -1, so the first call always
    // applies.
    if (v == lastShown)
        return;

    lastShown = v;
    BlockButtonRow::showSelection (buttons, v);
}
