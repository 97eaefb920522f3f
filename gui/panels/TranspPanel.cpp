/*
 * Builds the transposition strip: an on/off button attached to "transponoff", a menu of centre
 * keys reported to the editor's combo listener, and a 25-key keyboard that sets "krt_transp"
 * through a hidden combo box. A key press selects item note + 1 in the hidden box, and the box's
 * attachment carries that to the parameter. timerCallback queues an async update that reads the
 * box back and holds the matching key down on the keyboard.
 */
#include "TranspPanel.h"

#include "CaptionLabel.h"

using namespace juce;

namespace
{
int r (double x)   { return roundToInt (x); }

/** Places a component from x to right, its left edge never past its right. */
void setSpan (Component& c, int x, int right, int y, int h)
{
    // e.g. x = 120 and right = 100 give a zero-width component at 100 instead of a negative width.
    x = jmin (x, right);
    c.setBounds (x, y, right - x, h);
}
} // namespace

TranspPanel::TranspPanel (AudioProcessorValueTreeState& state,
                          ComboBox::Listener* comboListener,
                          int storedCenterKey)
    : keyboard (keyboardState, MidiKeyboardComponent::horizontalKeyboard),
      attachments (state, 1)
{
    onOffButton.setName ("Midi Transp OnOff");
    onOffButton.setLookAndFeel (&onOffButtonLaf);
    onOffButton.setClickingTogglesState (true);
    onOffButton.setColour (TextButton::buttonColourId, Colour (Palette::comboBox));
    onOffButton.setColour (TextButton::buttonOnColourId, Colour (Palette::textBright));
    onOffButton.setColour (TextButton::textColourOffId, Colour (Palette::buttonTextOff));
    onOffButton.setColour (TextButton::textColourOnId, Colour (Palette::comboBox));
    attachments.attach ("transponoff", onOffButton);
    addAndMakeVisible (onOffButton);

    setUpCaptionLabel (transpCaption, settingPanelLabelLaf, "Transp");
    setUpCaptionLabel (centerCaption, settingPanelLabelLaf, "Center = MidiKey");
    addAndMakeVisible (transpCaption);
    addAndMakeVisible (centerCaption);

    flatComboBoxLaf.setColour (ComboBox::backgroundColourId, Colour (Palette::comboBox));
    flatComboBoxLaf.setColour (ComboBox::textColourId, Colour (Palette::textLight));
    flatComboBoxLaf.setColour (ComboBox::outlineColourId, Colour (Palette::transparent));

    centerKeyBox.setName ("Midi Transp Midi Note Assign Menu");
    centerKeyBox.setComponentID ("miditransp_assignmenu");

    if (comboListener != nullptr)
        centerKeyBox.addListener (comboListener);

    centerKeyBox.setEditableText (false);
    centerKeyBox.setJustificationType (Justification::centredLeft);
    centerKeyBox.setLookAndFeel (&flatComboBoxLaf);
    // C0 to C8 take item IDs 2 to 10 after "---".
    centerKeyBox.addItem ("---", 1);

    for (int octave = 0; octave <= 8; ++octave)
        centerKeyBox.addItem ("C" + String (octave), octave + 2);

    // A stored key above the menu's last C shows no item and is not reported:
    // the editor would read the empty box as a key of -12.
    const int item = storedCenterKey / 12 + 1;
    centerKeyBox.setSelectedId (item, centerKeyBox.indexOfItemId (item) >= 0 ? sendNotificationAsync
                                                                              : dontSendNotification);
    addAndMakeVisible (centerKeyBox);

    // Never shown: it only carries "krt_transp" between the keyboard and the parameter.
    transpBox.setName ("TP");

    // Item IDs 1 to 25 stand for 0 to 24 semitones; the ID minus one is the key on the keyboard.
    for (int i = 0; i <= 24; ++i)
        transpBox.addItem (String (i), i + 1);

    transpAttachment = std::make_unique<ComboBoxItemIdAttachment> (state, "krt_transp", transpBox);
    addChildComponent (transpBox);

    // Shows keys 0 to 24, the same range as the hidden box.
    keyboard.setAvailableRange (0, 24);
    keyboard.setScrollButtonsVisible (false);
    keyboard.setBlackNoteLengthProportion (0.65f);
    keyboard.setInterceptsMouseClicks (true, false);

    const Colour invisible (0x00dddddd);
    keyboard.setColour (MidiKeyboardComponent::whiteNoteColourId, Colour (Palette::comboBox));
    keyboard.setColour (MidiKeyboardComponent::blackNoteColourId, Colour (Palette::ink));
    keyboard.setColour (MidiKeyboardComponent::keySeparatorLineColourId, Colour (Palette::ink));
    keyboard.setColour (MidiKeyboardComponent::keyDownOverlayColourId, Colour (Palette::keyDown));
    keyboard.setColour (MidiKeyboardComponent::mouseOverKeyOverlayColourId, invisible);
    keyboard.setColour (MidiKeyboardComponent::textLabelColourId, invisible);
    keyboard.setColour (MidiKeyboardComponent::upDownButtonBackgroundColourId, invisible);
    keyboard.setColour (MidiKeyboardComponent::upDownButtonArrowColourId, invisible);
    keyboard.setColour (MidiKeyboardComponent::shadowColourId, invisible);
    addAndMakeVisible (keyboard);
    // Notes played on the keyboard arrive in handleNoteOn.
    keyboardState.addListener (this);

    setOpaque (true);
    keyboardStatePoll (keyboard).stopTimer();
    followRefreshTimer();
}

TranspPanel::~TranspPanel()
{
    // The refresh and any pending update stop before the listener and attachments are removed, so
    // no callback runs during teardown.
    stopFollowingRefreshTimer();
    cancelPendingUpdate();
    keyboardState.removeListener (this);
    attachments.clear();
    transpAttachment.reset();
    onOffButton.setLookAndFeel (nullptr);
    transpCaption.setLookAndFeel (nullptr);
    centerCaption.setLookAndFeel (nullptr);
    centerKeyBox.setLookAndFeel (nullptr);
}

void TranspPanel::handleNoteOn (MidiKeyboardState*, int, int midiNoteNumber, float)
{
    // The keyboard also plays notes from the computer keys, far above the
    // keys it shows; those are no transposition.
    if (isPositiveAndBelow (midiNoteNumber, transpBox.getNumItems()))
        transpBox.setSelectedId (midiNoteNumber + 1, sendNotificationAsync);
}

void TranspPanel::timerCallback()
{
    triggerAsyncUpdate();
}

void TranspPanel::handleAsyncUpdate()
{
    // With nothing selected the ID is 0, giving -1, and the keyboard is left as it is.
    const int t = transpBox.getSelectedId() - 1;

    if (t < 0)
        return;

    // Redrawn only when the shown key changed or a click released it, so the
    // keyboard does not repaint on every tick.
    if (t == lastShownKey && keyboardState.isNoteOn (1, t))
        return;

    lastShownKey = t;
    // Only one key is held at a time: everything on channel 1 is released first. The noteOn then
    // calls handleNoteOn, which reselects the same item.
    keyboardState.allNotesOff (1);
    keyboardState.noteOn (1, t, 1.0f);
}

void TranspPanel::paint (Graphics& g)
{
    g.fillAll (panelColour);
    g.setColour (outlineColour);
    g.drawRoundedRectangle (getLocalBounds().toFloat(), outlineCornerSize, 1.0f);
}

void TranspPanel::resized()
{
    const int W = getWidth(), H = getHeight();
    const auto inner = getLocalBounds().reduced (r (0.03 * W), jmax (1, r (0.1 * H)));
    const int f = r (0.21 * H);
    const int y = inner.getY();

    onOffButton.setBounds (inner.getX(), y, r (0.126 * W), f);
    transpCaption.setBounds (onOffButton.getRight() + r (0.02 * W), y, r (0.186 * W), f);
    setSpan (centerCaption, transpCaption.getRight() + r (0.045 * W), r (0.775 * W), y, f);
    setSpan (centerKeyBox, r (0.775 * W) + jmax (2, r (0.022 * W)), r (0.97 * W), y, f);

    // The key width is 6.11% of the width and at least 2, and it is set only when it changes.
    const int k = jmax (2, r (0.0611 * W));

    if ((int) keyboard.getKeyWidth() != k)
        keyboard.setKeyWidth ((float) k);

    // Fifteen white keys cover keys 0 to 24 (two octaves and a C), centred at W / 2; e.g. W = 300
    // gives k = 18 and a width of 271, starting at 150 - 135 = 15.
    const int kbWidth = 15 * k + 1;
    const int top = r (0.36 * H);
    keyboard.setBounds (r (0.5 * W) - kbWidth / 2, top, kbWidth, r (0.93 * H) - top);
}
