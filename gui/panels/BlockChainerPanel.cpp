/*
 * Builds the chainer tab and places its controls. The length box is bound to
 * "blockchainer_stepsize", and the random and reset buttons report to the editor's listener.
 * resized lays out the grid and its number strips at fixed design coordinates, then scales them to
 * the panel's width with a transform. Every other control is placed in proportion to the panel's
 * actual width and height.
 */
#include "BlockChainerPanel.h"

using namespace juce;

namespace
{
int r (double x)   { return roundToInt (x); }
} // namespace

BlockChainerPanel::BlockChainerPanel (AudioProcessorValueTreeState& state, Button::Listener* editorButtonListener,
                                      DisplayIntSource currentChainStep)
    : grid (state, std::move (currentChainStep)),
      directionButtons (state),
      lengthAttachment (state, 1),
      rndRstButtons (editorButtonListener),
      snapshotButtons (state)
{
    addAndMakeVisible (grid);
    addAndMakeVisible (stepNumbers);
    addAndMakeVisible (blockNumbers);
    addAndMakeVisible (directionButtons);

    flatComboBoxLaf.setColour (ComboBox::backgroundColourId, Colour (Palette::comboBox));
    flatComboBoxLaf.setColour (ComboBox::textColourId, Colour (Palette::textLight));
    flatComboBoxLaf.setColour (ComboBox::outlineColourId, Colour (Palette::transparent));
    lengthBox.setLookAndFeel (&flatComboBoxLaf);
    lengthBox.setEditableText (false);
    lengthBox.setJustificationType (Justification::centredLeft);

    // Item k is a chain of k + 1 steps: parameter value v = k - 1 means v + 2 steps.
    for (int k = 1; k <= 15; ++k)
        lengthBox.addItem ("Size" + String (k + 1), k);

    addAndMakeVisible (lengthBox);
    lengthAttachment.attach ("blockchainer_stepsize", lengthBox);

    addAndMakeVisible (rndRstButtons);

    snapshotCaption.setLookAndFeel (&settingPanelLabelLaf);
    snapshotCaption.setEditable (false);
    snapshotCaption.setText ("Snapshot", dontSendNotification);
    addAndMakeVisible (snapshotCaption);

    addAndMakeVisible (snapshotButtons);

    setOpaque (true);
}

BlockChainerPanel::~BlockChainerPanel()
{
    lengthAttachment.clear();
    lengthBox.setLookAndFeel (nullptr);
    snapshotCaption.setLookAndFeel (nullptr);
}

void BlockChainerPanel::paint (Graphics& g)
{
    g.fillAll (panelColour);
}

void BlockChainerPanel::resized()
{
    const int W = getWidth();
    const int H = getHeight();

    // Bounds set on a transformed component are in design units. For example, with W = 636.5 the
    // scale is 0.5, so the grid at width 1170 appears 585 pixels wide.
    const auto scale = AffineTransform::scale ((float) W / designWidth);

    for (auto* scaled : { static_cast<Component*> (&grid), static_cast<Component*> (&stepNumbers),
                          static_cast<Component*> (&blockNumbers) })
        scaled->setTransform (scale);

    grid.setBounds (72, 96, 1170, 600);
    stepNumbers.setBounds (72, 18, 1170, 65);
    blockNumbers.setBounds (12, 92, 46, 600);

    const int y1 = r (0.662 * H);
    const int h1 = r (0.1 * H);
    const int rightLimit = r (0.975 * W);

    // The direction row spans from 0.7% of W to about 59% of W, leaving room on the right for the
    // length box and the button pair.
    directionButtons.setBounds (r (0.007 * W), y1, W - r (0.007 * W) - r (0.41 * W), h1);

    const int boxX = directionButtons.getRight() + jmax (1, r (0.01 * W));
    lengthBox.setBounds (boxX, y1, r (0.21 * W), h1);

    // pairX is clamped to rightLimit and the width to 0, so a narrow panel squeezes the pair to
    // nothing rather than giving it a negative size.
    const int pairX = jmin (rightLimit, lengthBox.getRight() + jmax (2, r (0.015 * W)));
    rndRstButtons.setBounds (pairX, y1, jmax (0, rightLimit - pairX), h1);

    const int m = jmax (2, r (0.04 * W));
    const int y2 = r (0.776 * H);
    snapshotCaption.setBounds (m, y2, W - 2 * m, r (0.068 * H));
    // The snapshot buttons sit 9% of H plus a gap below the caption's top. Example with H = 500:
    // the caption is at y 388 with height 34, and the buttons are at y 438 with height 45.
    snapshotButtons.setBounds (m, y2 + r (0.09 * H) + jmax (2, r (0.01 * H)), W - 2 * m, r (0.09 * H));
}
