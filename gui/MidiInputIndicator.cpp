/*
 * Draws a round LED that light() turns on and a one-shot timer turns off. The timer stops itself
 * and posts an async update, and that handler clears the flag and repaints.
 */
#include "MidiInputIndicator.h"

using namespace juce;

MidiInputIndicator::MidiInputIndicator()
{
    setOpaque (true);
    stopTimer();
}

MidiInputIndicator::~MidiInputIndicator()
{
    cancelPendingUpdate();
    stopTimer();
}

void MidiInputIndicator::light()
{
    // While lit, further calls do nothing and the timer is not restarted, so steady input still
    // darkens the LED flashMs after it lit.
    if (lit)
        return;

    lit = true;
    repaint();
    startTimer (flashMs);
}

void MidiInputIndicator::paint (Graphics& g)
{
    g.fillAll (backgroundColour);

    const auto bounds = getLocalBounds().toFloat();
    g.setColour (Colour (0xff323232));
    g.fillEllipse (bounds.reduced (1.0f));

    if (lit)
    {
        g.setColour (Colour (0xccdddddd));
        g.fillEllipse (bounds.reduced ((float) roundToInt (0.13 * getWidth())));
    }
}

void MidiInputIndicator::timerCallback()
{
    stopTimer();
    cancelPendingUpdate();
    triggerAsyncUpdate();
}

void MidiInputIndicator::handleAsyncUpdate()
{
    lit = false;
    repaint();
}
