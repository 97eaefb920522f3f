#pragma once

#include "DaRAR_GuiCommon.h"

/** A small round LED that flashes for 60 ms when MIDI input has arrived.
    The main GUI lights it; the indicator's own timer puts it out. */
class MidiInputIndicator : public DaRAR_GuiCommon
{
public:
    static constexpr int flashMs = 60;

    MidiInputIndicator();
    ~MidiInputIndicator() override;

    /** Lights the LED (if it is dark) and starts the timer that puts it out. */
    void light();
    bool isLit() const noexcept   { return lit; }

    void paint (juce::Graphics&) override;
    void resized() override {}
    void handleAsyncUpdate() override;
    void timerCallback() override;

private:
    bool lit = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiInputIndicator)
};
