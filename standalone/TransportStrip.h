#pragma once

#include "JackSession.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The strip above the editor: follow or lead, rolling or stopped, bar and
    beat, play and stop, and the program's own tempo. Polls the session. */
class TransportStrip : public juce::Component,
                       private juce::Timer
{
public:
    static constexpr int height = 34;

    explicit TransportStrip (JackSession&);
    ~TransportStrip() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** A line of news (saved, not saved) shown for a few seconds. */
    void showMessage (const juce::String&);

private:
    void timerCallback() override;

    JackSession& session;
    juce::Label mode, state, position, tempoLabel, message;
    juce::TextButton play { "Play" }, stop { "Stop" };
    juce::Slider tempo { juce::Slider::IncDecButtons, juce::Slider::TextBoxLeft };
    int messageTicks = 0;
};
