/*
 * Shows the JACK session in a strip: the mode, rolling or stopped, the bar and beat, and the
 * tempo, with play and stop buttons and a tempo slider that go to the session. A 30 Hz timer polls
 * session.getDisplay() and the session's flags and refreshes every label. The slider sends user
 * changes to setTempo, while the timer writes values back without notification, so nothing echoes.
 * A message from showMessage stays about six seconds. After that, a nonzero count of failed MIDI
 * writes takes its place.
 */
#include "TransportStrip.h"
#include "gui/Palette.h"

#include <cmath>

namespace
{
    const juce::Colour background { 0xff1b1d21 }, text { 0xffd8dce2 }, dim { 0xff8a9099 }, lit { 0xff6fd08c };
}

TransportStrip::TransportStrip (JackSession& s) : session (s)
{
    // The shared styling comes first, so the font and colour overrides below it win.
    for (auto* label : { &mode, &state, &position, &tempoLabel, &message })
    {
        label->setColour (juce::Label::textColourId, text);
        label->setFont (juce::Font (14.0f));
        label->setJustificationType (juce::Justification::centredLeft);
        addAndMakeVisible (*label);
    }

    position.setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 15.0f, juce::Font::bold));
    tempoLabel.setText ("Tempo", juce::dontSendNotification);
    tempoLabel.setColour (juce::Label::textColourId, dim);
    message.setColour (juce::Label::textColourId, dim);
    message.setJustificationType (juce::Justification::centredRight);

    play.onClick = [this] { session.startTransport(); };
    stop.onClick = [this] { session.stopTransport(); };
    addAndMakeVisible (play);
    addAndMakeVisible (stop);

    // The slider uses the same range that --tempo accepts.
    tempo.setRange (1.0, 999.0, 0.1);
    tempo.setValue (session.getOwnTempo(), juce::dontSendNotification);
    tempo.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 64, 24);
    tempo.onValueChange = [this] { session.setTempo (tempo.getValue()); };
    tempo.setTooltip ("The program's own tempo: used when it leads, and when no other program is the JACK timebase master");
    addAndMakeVisible (tempo);

    // One call before the timer starts, so the strip shows real values from the first paint.
    timerCallback();
    startTimerHz (30);
}

TransportStrip::~TransportStrip()
{
    stopTimer();
}

void TransportStrip::paint (juce::Graphics& g)
{
    g.fillAll (background);
    g.setColour (juce::Colour (Palette::border));
    g.drawHorizontalLine (getHeight() - 1, 0.0f, (float) getWidth());
}

void TransportStrip::resized()
{
    auto r = getLocalBounds().reduced (6, 4);
    mode.setBounds (r.removeFromLeft (150));
    state.setBounds (r.removeFromLeft (80));
    position.setBounds (r.removeFromLeft (110));
    play.setBounds (r.removeFromLeft (56).reduced (2, 0));
    stop.setBounds (r.removeFromLeft (56).reduced (2, 0));
    r.removeFromLeft (10);
    tempoLabel.setBounds (r.removeFromLeft (48));
    tempo.setBounds (r.removeFromLeft (130));
    message.setBounds (r);
}

void TransportStrip::showMessage (const juce::String& m)
{
    message.setText (m, juce::dontSendNotification);
    message.setTooltip (m);
    // The timer counts 180 ticks, 30 per second for six seconds, before the message is cleared.
    messageTicks = 30 * 6;
}

void TransportStrip::timerCallback()
{
    const auto d = session.getDisplay();

    juce::String modeText;

    if (session.isLeading())
        modeText = "Lead (timebase master)";
    else
        modeText = d.masterValid ? "Follow (master's tempo)" : "Follow (own tempo)";

    mode.setText (modeText, juce::dontSendNotification);
    state.setText (d.rolling ? "Rolling" : "Stopped", juce::dontSendNotification);
    state.setColour (juce::Label::textColourId, d.rolling ? lit : dim);

    // A negative position shows as bar 1, beat 1, and bar and beat count from 1. For example, 9.7
    // beats in 4/4 gives whole beats 9, bar 3, beat 2. jmax (1, ...) keeps a zero meter from
    // dividing by zero.
    const double b = juce::jmax (0.0, d.beats);
    const auto wholeBeats = (juce::int64) std::floor (b);
    const auto bar = wholeBeats / juce::jmax (1, d.beatsPerBar) + 1;
    const auto beat = wholeBeats % juce::jmax (1, d.beatsPerBar) + 1;
    position.setText (juce::String (bar).paddedLeft (' ', 3) + " | " + juce::String (beat), juce::dontSendNotification);

    // With another program leading, the tempo is theirs; ours waits.
    const bool ownTempoInUse = session.isLeading() || ! d.masterValid;
    tempo.setEnabled (ownTempoInUse);

    // While a master leads, the slider always follows its tempo. Otherwise the slider is left
    // alone while the user drags it.
    if (! ownTempoInUse || ! tempo.isMouseButtonDown())
    {
        // The master's quarter-note tempo is shown in beats of the meter. For example, 120 quarter
        // notes per minute in 6/8 shows as 120 × 8 / 4 = 240.
        const double shown = ownTempoInUse ? session.getOwnTempo() : d.quarterBpm * d.beatType / 4.0;

        // The slider is set only on a real difference, and never while its text box is being typed
        // into, so the user's edit is not overwritten mid-entry.
        if (std::abs (tempo.getValue() - shown) > 1.0e-6 && ! tempo.hasKeyboardFocus (true))
            tempo.setValue (shown, juce::dontSendNotification);
    }

    // The countdown clears the message on the tick it reaches zero. At zero it stays idle.
    if (messageTicks > 0 && --messageTicks == 0)
        message.setText ({}, juce::dontSendNotification);

    // A full output port stays in view while no other news is shown.
    if (const auto failed = session.getFailedMidiWrites(); failed > 0 && messageTicks == 0)
    {
        // The count is the session's running total, so the text grows with every failure and never
        // resets here.
        const auto text = "MIDI out full: " + juce::String (failed) + " message" + (failed == 1 ? "" : "s") + " late or dropped";

        // The label is rewritten only when the count changes, not on every tick.
        if (message.getText() != text)
        {
            message.setText (text, juce::dontSendNotification);
            message.setTooltip ("The JACK output port's buffer was full: note-offs went out a period later, other messages were dropped");
        }
    }
}
