/*
 * Shows a block's play direction as three buttons under an invisible cover slider bound to the
 * block's "blockN_seq_dir" parameter. The slider takes the input, and the poll (timerCallback,
 * also run by refreshTick) copies its integer value to the buttons' selection when it changes.
 */
#include "gui/panels/SeqDirButton.h"

#include "gui/panels/BlockButtonRow.h"

using namespace juce;

SeqDirButton::SeqDirButton (AudioProcessorValueTreeState& state, int blockIndex)
    : attachment (state, 1),
      blockNumber (blockIndex + 1)
{
    static const char* const texts[numButtons] { ">", "<", "R" };

    for (int i = 0; i < numButtons; ++i)
    {
        BlockButtonRow::setUpCoveredButton (buttons[(size_t) i], texts[i], flatButtonLaf);
        addAndMakeVisible (buttons[(size_t) i]);
    }

    slider.setName ("SeqDir");
    BlockButtonRow::setUpCoverSlider (slider, ctrlSliderLaf);
    addAndMakeVisible (slider);
    attachment.attach ("block" + String (blockNumber) + "_seq_dir", slider);

    followRefreshTimer();
}

SeqDirButton::~SeqDirButton()
{
    stopFollowingRefreshTimer();
    attachment.clear();
    slider.setLookAndFeel (nullptr);

    for (auto& b : buttons)
        b.setLookAndFeel (nullptr);
}

void SeqDirButton::paint (Graphics& g)
{
    g.fillAll (panelColour);
}

void SeqDirButton::resized()
{
    const int W = getWidth();
    const int b = roundToInt (0.05 * W);
    // At W = 200: b = 10 and w = (200 - 20 - 1) / 3 = 59.67, truncated to 59, so buttons start at
    // 1, 70 and 139 and the last ends at 198.
    const int w = (int) ((float) (W - 2 * b - 1) * 0.33333334f);

    for (int i = 0; i < numButtons; ++i)
        buttons[(size_t) i].setBounds (1 + i * (b + w), 0, w, getHeight());

    // The slider covers the whole component, so it, not the buttons, receives the clicks.
    slider.setBounds (getLocalBounds());
}

void SeqDirButton::timerCallback()
{
    const int v = (int) slider.getValue();

    // lastShown starts at -1, so the first poll always shows a selection.
    if (v == lastShown)
        return;

    lastShown = v;
    BlockButtonRow::showSelection (buttons, v);
}
