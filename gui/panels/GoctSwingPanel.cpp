/*
 * Builds the global octave and swing controls. GlobalOctButton stacks five toggle buttons under a
 * transparent slider bound to "krt_goct". The buttons take no clicks, so a press moves the slider,
 * and each change reaches showValue, which lights the button whose index equals the slider's
 * integer value. GoctSwingPanel lays out two captions, that row and a number box bound to
 * "krt_swing" by fractions of its own size.
 */
#include "GoctSwingPanel.h"

#include "CaptionLabel.h"

using namespace juce;

namespace
{
// Rounds a layout fraction to whole pixels.
int r (double x)   { return roundToInt (x); }
} // namespace

//==============================================================================
GlobalOctButton::GlobalOctButton (AudioProcessorValueTreeState& state)
    : attachments (state, 1)
{
    // Index i of this table is the value that lights button i, so value 0 shows "-2" and value 4
    // shows "+2".
    static const char* const texts[numButtons] { "-2", "-1", "0", "+1", "+2" };

    for (int i = 0; i < numButtons; ++i)
    {
        auto& b = octButtons[(size_t) i];
        b.setName ("Global Octave Button");
        b.setButtonText (texts[i]);
        b.setLookAndFeel (&panelFlatButtonLaf);
        // Presses pass through to the slider laid over the row, so a button's lit state comes only
        // from showValue.
        b.setInterceptsMouseClicks (false, false);
        b.setClickingTogglesState (true);
        addAndMakeVisible (b);
    }

    octSlider.setName ("Global Octave");
    octSlider.setComponentID ("goct");
    octSlider.setLookAndFeel (&ctrlSliderLaf);
    octSlider.setSliderStyle (Slider::LinearHorizontal);
    octSlider.setTextBoxStyle (Slider::NoTextBox, true, 20, 20);
    // Listening before attaching lets any value the binding writes light the row.
    octSlider.addListener (this);
    attachments.attach ("krt_goct", octSlider);
    // Added after the buttons, the slider sits on top and receives every press over them.
    addAndMakeVisible (octSlider);

    // Binding reports no change when the stored value equals the slider's
    // initial 0, so light the row once from whatever it holds now.
    showValue ((int) octSlider.getValue());
}

GlobalOctButton::~GlobalOctButton()
{
    // The listener goes first so nothing calls back into this object while it is taken apart.
    octSlider.removeListener (this);
    attachments.clear();

    for (auto& b : octButtons)
        b.setLookAndFeel (nullptr);

    octSlider.setLookAndFeel (nullptr);
}

void GlobalOctButton::sliderValueChanged (Slider* s)
{
    if (s->getComponentID() == "goct")
        showValue ((int) s->getValue());
}

void GlobalOctButton::showValue (int value)
{
    for (int i = 0; i < numButtons; ++i)
        octButtons[(size_t) i].setToggleState (i == value, dontSendNotification);
}

void GlobalOctButton::paint (Graphics& g)
{
    g.fillAll (panelColour);
}

void GlobalOctButton::resized()
{
    const auto inner = getLocalBounds().reduced (1, 1);
    // Dividing by slightly more than five keeps the rounded width from pushing the row past the
    // inner edge: for an inner width of 103, 103 / 5 rounds to 21 (105 in all), while 103 / 5.06
    // rounds to 20 (100).
    const int w = r (inner.getWidth() / 5.06);
    int x = 1;

    for (auto& b : octButtons)
    {
        b.setBounds (x, inner.getY(), w, inner.getHeight());
        x += w;
    }

    octSlider.setBounds (getLocalBounds());
}

//==============================================================================
GoctSwingPanel::GoctSwingPanel (AudioProcessorValueTreeState& state)
    : goctButton (state),
      swingBox (state, "krt_swing", Colour (Palette::text))
{
    setUpCaptionLabel (goctCaption, settingPanelLabelLaf, "Goct");
    setUpCaptionLabel (swingCaption, settingPanelLabelLaf, "Swing");
    addAndMakeVisible (goctCaption);
    addAndMakeVisible (swingCaption);
    addAndMakeVisible (goctButton);

    // The number-box look shows swing as a signed offset from the middle by this name.
    swingBox.getSlider().setName ("Swing");
    addAndMakeVisible (swingBox);
}

GoctSwingPanel::~GoctSwingPanel()
{
    goctCaption.setLookAndFeel (nullptr);
    swingCaption.setLookAndFeel (nullptr);
}

void GoctSwingPanel::paint (Graphics& g)
{
    g.fillAll (panelColour);
    g.setColour (outlineColour);
    g.drawRoundedRectangle (getLocalBounds().toFloat(), outlineCornerSize, 1.0f);
}

void GoctSwingPanel::resized()
{
    const int W = getWidth(), H = getHeight();
    // For W 200 and H 100, inner is (6, 10, 188, 80), c is 120, d is 30 and bottom is 87. The
    // buttons then sit at y 48 with height 39, the swing caption starts at x 138 with width 52,
    // and the box is 44 wide at x 142.
    const auto inner = getLocalBounds().reduced (r (0.03 * W), jmax (1, r (0.1 * H)));
    const int c = r (0.6 * W);
    const int d = r (0.3 * H);
    const int bottom = r (0.87 * H);

    goctCaption.setBounds (inner.getX(), inner.getY(), c, d);

    const int buttonsY = inner.getY() + d + jmax (1, r (0.08 * H));
    goctButton.setBounds (inner.getX(), buttonsY, c, jmax (0, bottom - buttonsY));

    const int swingX = goctCaption.getRight() + jmax (2, r (0.06 * W));
    swingCaption.setBounds (swingX, inner.getY(), jmax (0, r (0.95 * W) - swingX), d);

    const int o = (int) (swingCaption.getWidth() * 0.85);
    const int boxY = swingCaption.getBottom() + jmax (1, r (0.08 * H));
    swingBox.setBounds (swingCaption.getX() + swingCaption.getWidth() / 2 - o / 2, boxY, o, jmax (0, bottom - boxY));
}
