/*
 * Shows the trigger mode as three stacked toggle buttons under a caption, with a transparent
 * vertical slider bound to "krt_trigmode" laid over them. The buttons take no mouse input, so
 * clicks and drags reach the slider. The timer callback reads the slider's value and lights the
 * matching button, so the buttons follow both user drags and parameter changes from elsewhere.
 */
#include "TrigModePanel.h"

using namespace juce;

namespace
{
// Rounds to the nearest pixel, while t below truncates toward zero.
int r (double x)   { return roundToInt (x); }
int t (double x)   { return (int) x; }
} // namespace

TrigModePanel::TrigModePanel (AudioProcessorValueTreeState& state)
    : attachments (state, 1)
{
    caption.setLookAndFeel (&settingPanelLabelLaf);
    caption.setEditable (false, false, false);
    caption.setWantsKeyboardFocus (false);
    caption.setText ("Trig Mode", dontSendNotification);
    addAndMakeVisible (caption);

    static const char* const texts[numModes] { "Normal", "Midi 1", "Midi 2" };

    for (int i = 0; i < numModes; ++i)
    {
        auto& b = modeButtons[(size_t) i];
        b.setName ("Trig Mode Buttons");
        b.setButtonText (texts[i]);
        b.setLookAndFeel (&panelFlatButtonLaf);
        // The slider laid over the buttons receives every click and drag instead.
        b.setInterceptsMouseClicks (false, false);
        b.setClickingTogglesState (true);
        addAndMakeVisible (b);
    }

    modeSlider.setName ("Trig Modes");
    modeSlider.setLookAndFeel (&ctrlSliderLaf);
    modeSlider.setSliderStyle (Slider::LinearVertical);
    modeSlider.setTextBoxStyle (Slider::NoTextBox, true, 20, 20);
    attachments.attach ("krt_trigmode", modeSlider);
    addAndMakeVisible (modeSlider);

    followRefreshTimer();
}

TrigModePanel::~TrigModePanel()
{
    stopFollowingRefreshTimer();
    attachments.clear();

    for (auto& b : modeButtons)
        b.setLookAndFeel (nullptr);

    modeSlider.setLookAndFeel (nullptr);
    caption.setLookAndFeel (nullptr);
}

void TrigModePanel::timerCallback()
{
    // Repaints toggles only when the mode changes; lastShownMode starts at -1, so the first tick
    // always lights one button.
    const int v = (int) modeSlider.getValue();

    if (v == lastShownMode)
        return;

    lastShownMode = v;

    for (int i = 0; i < numModes; ++i)
        modeButtons[(size_t) i].setToggleState (i == v, dontSendNotification);
}

void TrigModePanel::paint (Graphics& g)
{
    g.fillAll (panelColour);
    g.setColour (outlineColour);
    g.drawRoundedRectangle (getLocalBounds().toFloat(), outlineCornerSize, 1.0f);
}

void TrigModePanel::resized()
{
    const int W = getWidth(), H = getHeight();

    auto c = getLocalBounds().reduced (r (0.14 * W), r (0.06 * H));
    c.removeFromBottom (r (0.73 * H));
    caption.setBounds (c);

    const int x = r (0.17 * W);
    const int width = W - 2 * r (0.17 * W);
    const int y0 = r (0.31 * H);
    const int h = r (0.59 * H);
    int m = r (0.05 * H);

    // Gaps of 0 or 1 pixel are widened to 2.
    if (m < 3)
        m = 2;

    // Three equal button heights fill the column minus two gaps, e.g. H = 200: h = 118, m = 10, b
    // = (int) (98 / 3) = 32, buttons at y = 62, 104, 146.
    const int b = t ((h - 2 * m) * 0.33333334f);

    for (int i = 0; i < numModes; ++i)
        modeButtons[(size_t) i].setBounds (x, y0 + i * (b + m), width, b);

    // The slider spans the whole button column, so its travel covers all three buttons.
    modeSlider.setBounds (x, y0, width, h);
}
