/*
 * Draws the block chainer grid. Each GridSlider is a column of eight cells over a vertical slider
 * bound to its step parameter, and a value change schedules an asynchronous update that lights one
 * cell. GridPanel owns sixteen columns that take no clicks and turns a press or drag over itself
 * into a column and a value. On each timer tick it asks currentChainStep which step plays and
 * moves the BlockChainer_StepLed highlight that sits on top.
 */
#include "GridPanel.h"

#include <cmath>

using namespace juce;

//==============================================================================
GridSlider::GridSlider (AudioProcessorValueTreeState& state, int stepIndex, bool isBeatColumn)
    : attachment (state, 1)
{
    for (auto& cell : cells)
    {
        // Beat columns light their cells' marks brighter.
        cell.setColour (TextButton::textColourOffId, Colour (isBeatColumn ? Palette::textBright : 0xff535353u));
        cell.setName ("Grid Button");
        cell.setLookAndFeel (&gridButtonLaf);
        cell.setClickingTogglesState (true);
        cell.setInterceptsMouseClicks (false, false);
        addAndMakeVisible (cell);
    }

    slider.setName ("Trig Modes");
    slider.setComponentID ("ctrlSlider");
    slider.setLookAndFeel (&ctrlSliderLaf);
    slider.setSliderStyle (Slider::LinearVertical);
    slider.setTextBoxStyle (Slider::NoTextBox, true, 20, 20);
    slider.addListener (this);
    addAndMakeVisible (slider);
    // stepIndex 0 binds "blockchainer_step1" and stepIndex 15 binds "blockchainer_step16".
    attachment.attach ("blockchainer_step" + String (stepIndex + 1), slider);

    // Lights the cells once from the bound value, whether or not the binding reported a change.
    triggerAsyncUpdate();
}

GridSlider::~GridSlider()
{
    // Cancelled first so no queued update runs on a column that is being destroyed.
    cancelPendingUpdate();
    attachment.clear();
    slider.removeListener (this);
    slider.setLookAndFeel (nullptr);

    for (auto& cell : cells)
        cell.setLookAndFeel (nullptr);
}

void GridSlider::setStepValue (int value)
{
    slider.setValue (value, sendNotificationAsync);
}

int GridSlider::getLitCell() const
{
    for (int i = 0; i < numCells; ++i)
        if (cells[(size_t) i].getToggleState())
            return i;

    return -1;
}

void GridSlider::paint (Graphics& g)
{
    g.fillAll (panelColour);
}

void GridSlider::resized()
{
    const auto inner = getLocalBounds().reduced (2, 5);
    // With a height of 579, each cell is 71 tall and the eight cells span y 5 to 573, inside the
    // inner bottom at 574.
    const int cellHeight = roundToInt (0.123 * getHeight());

    for (int i = 0; i < numCells; ++i)
        cells[(size_t) i].setBounds (inner.getX(), inner.getY() + i * cellHeight, inner.getWidth(), cellHeight);

    slider.setBounds (getLocalBounds());
}

void GridSlider::sliderValueChanged (Slider* s)
{
    if (s != nullptr && s->getComponentID() == "ctrlSlider")
        triggerAsyncUpdate();
}

void GridSlider::handleAsyncUpdate()
{
    // Only three blocks play: every value from 2 up shows on the third cell from the bottom.
    const int lit = jlimit (5, 7, 7 - (int) slider.getValue());

    for (int i = 0; i < numCells; ++i)
        cells[(size_t) i].setToggleState (i == lit, dontSendNotification);
}

//==============================================================================
BlockChainer_StepLed::BlockChainer_StepLed()
{
    setInterceptsMouseClicks (false, false);
}

Rectangle<int> BlockChainer_StepLed::columnArea (int step)
{
    // An empty area makes paint draw nothing and repaint touch nothing, so step -1 clears the
    // highlight.
    if (step < 0 || step >= numColumns)
        return {};

    return { columnX[(size_t) step], 4, 72, 571 };
}

void BlockChainer_StepLed::paint (Graphics& g)
{
    const auto area = columnArea (litStep);

    if (area.isEmpty())
        return;

    g.setColour (Colour (highlightArgb));
    g.fillRect (area);
}

//==============================================================================
GridPanel::GridPanel (AudioProcessorValueTreeState& state, DisplayIntSource chainStep)
    : currentChainStep (std::move (chainStep))
{
    for (int i = 0; i < numSteps; ++i)
    {
        // Columns 0, 4, 8 and 12 are the beat columns.
        auto column = std::make_unique<GridSlider> (state, i, i % 4 == 0);
        column->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*column);
        columns[(size_t) i] = std::move (column);
    }

    addAndMakeVisible (highlight);
    setOpaque (true);
    followRefreshTimer();
}

GridPanel::~GridPanel()
{
    stopFollowingRefreshTimer();
}

std::pair<int, int> GridPanel::valueAt (Point<int> position, int width, int height)
{
    const float a = (float) position.x / (float) width;
    const float b = 1.0f - (float) position.y / (float) height;

    int column = 0;

    // column is the largest k with a ≥ k / 16: x 300 of width 1170 gives a = 0.256, which is
    // column 4. Points left or right of the grid give 0 or 15.
    for (int k = 1; k < numSteps; ++k)
        if (a >= (float) k * 0.0625f)
            column = k;

    // Using 7.99 keeps the top edge (b = 1) at 7 rather than 8; b = 0.5 gives 3.
    return { column, (int) std::floor (b * 7.99f) };
}

void GridPanel::handleCoverMouse (const MouseEvent& e)
{
    storeMousePosition (e);

    // A zero width or height would divide by zero in valueAt.
    if (! e.mods.isAnyMouseButtonDown() || getWidth() <= 0 || getHeight() <= 0)
        return;

    // Beyond the top or bottom edge the slider's range limits the value to 7 or 0.
    const auto [column, value] = valueAt (e.getPosition(), getWidth(), getHeight());
    columns[(size_t) column]->setStepValue (value);
}

void GridPanel::paint (Graphics& g)
{
    g.fillAll (panelColour);
}

void GridPanel::resized()
{
    // Column i starts at 7 + 72 · i in grid units, so column 15 spans 1087 to 1159.
    for (int i = 0; i < numSteps; ++i)
        columns[(size_t) i]->setBounds (7 + 72 * i, 5, 72, 579);

    highlight.setBounds (0, 0, 1154, 577);
}

void GridPanel::timerCallback()
{
    if (! currentChainStep)
        return;

    const int step = currentChainStep();

    if (step != lastShownStep)
    {
        // Only the column that goes dark and the one that lights up.
        lastShownStep = step;
        // Read before setLitStep so the column that goes dark can be repainted.
        const int before = highlight.getLitStep();
        highlight.setLitStep (step);
        highlight.repaint (BlockChainer_StepLed::columnArea (before));
        highlight.repaint (BlockChainer_StepLed::columnArea (step));
    }
}
