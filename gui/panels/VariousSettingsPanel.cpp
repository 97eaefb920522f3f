/*
 * Builds the settings tab: a base note menu and a MIDI output channel menu side by side, a lock
 * toggle under the channel menu and a random seed row along the bottom. The base note menu is only
 * seeded from the stored value and reports changes to the given listener; the channel menu and
 * lock button are bound to the "midioutch" and "midichlock" parameters. Layout places everything
 * in fractions of the panel's size, and paint draws a note into the space between the menus and
 * the seed row.
 */
#include "VariousSettingsPanel.h"

#include "CaptionLabel.h"

using namespace juce;

namespace
{
int r (double x)   { return roundToInt (x); }

void setupBox (ComboBox& box, LookAndFeel& laf, const String& name, const String& id)
{
    box.setName (name);
    box.setComponentID (id);
    box.setLookAndFeel (&laf);
    box.setEditableText (false);
    box.setJustificationType (Justification::centredLeft);
}
} // namespace

VariousSettingsPanel::VariousSettingsPanel (AudioProcessorValueTreeState& state,
                                            ComboBox::Listener* comboListener,
                                            int storedBaseNote)
    : attachments (state, 1)
{
    setUpCaptionLabel (baseNoteCaption, settingPanelLabelLaf, "Base Midi Note");
    setUpCaptionLabel (outChannelCaption, settingPanelLabelLaf, "Midi Out CH");
    addAndMakeVisible (baseNoteCaption);
    addAndMakeVisible (outChannelCaption);

    setupBox (baseNoteBox, flatComboBoxLaf, "Base Midi Note", "basemidinote");

    // The listener is optional; without one the base note choice is reported nowhere.
    if (comboListener != nullptr)
        baseNoteBox.addListener (comboListener);

    // Item ids 1..8 stand for notes 12, 24, ..., 96, so a note's id is the note divided by 12.
    for (int i = 1; i <= 8; ++i)
        baseNoteBox.addItem (String (i * 12), i);

    // E.g. a stored 36 selects id 3; a stored 0 gives id 0, which leaves the box with no
    // selection.
    baseNoteBox.setSelectedId (storedBaseNote / 12, dontSendNotification);
    addAndMakeVisible (baseNoteBox);

    setupBox (outChannelBox, flatComboBoxLaf, "Midi Out CH", "midioutch");

    if (comboListener != nullptr)
        outChannelBox.addListener (comboListener);

    // Channel items use the channel number itself as their id.
    for (int i = 1; i <= 16; ++i)
        outChannelBox.addItem (String (i), i);

    outChannelAttachment = std::make_unique<ComboBoxItemIdAttachment> (state, "midioutch", outChannelBox);
    addAndMakeVisible (outChannelBox);

    lockButton.setButtonText ("Lock");
    lockButton.setLookAndFeel (&midiChLockButtonLaf);
    lockButton.setClickingTogglesState (true);
    lockButton.setColour (TextButton::buttonOnColourId, Colour (Palette::buttonOn));
    lockButton.setColour (TextButton::buttonColourId, Colour (Palette::ink));
    lockButton.setColour (TextButton::textColourOnId, Colour (Palette::buttonTextOn));
    lockButton.setColour (TextButton::textColourOffId, Colour (Palette::faint));
    attachments.attach ("midichlock", lockButton);
    addAndMakeVisible (lockButton);
    addAndMakeVisible (randomSeedRow);

    // Paint fills the whole area, so nothing behind the panel needs drawing.
    setOpaque (true);
}

VariousSettingsPanel::~VariousSettingsPanel()
{
    // The bindings go first, so no parameter update reaches a box or button while it is being torn
    // down.
    outChannelAttachment.reset();
    attachments.clear();
    baseNoteCaption.setLookAndFeel (nullptr);
    outChannelCaption.setLookAndFeel (nullptr);
    baseNoteBox.setLookAndFeel (nullptr);
    outChannelBox.setLookAndFeel (nullptr);
    lockButton.setLookAndFeel (nullptr);
}

void VariousSettingsPanel::paint (Graphics& g)
{
    const int W = getWidth(), H = getHeight();

    g.fillAll (panelColour);

    g.setColour (Colour (0xff474747));
    // The frame is inset by at least 2 pixels on each side, however small the panel.
    g.drawRect (getLocalBounds().reduced (jmax (2, r (0.025 * W)), jmax (2, r (0.035 * H))), 1);

    auto textArea = getLocalBounds().reduced (r (0.1 * W));
    textArea.removeFromTop (r (0.3 * H));
    // Reads the seed row's position, so this text relies on resized having placed the row first.
    textArea.setBottom (randomSeedRow.getY() - r (0.02 * H));

    g.setColour (Colour (Palette::textLight));
    g.setFont (Font ("Montserrat Regilar", "Regular", (float) r (0.068 * H)));
    g.drawFittedText (String ("Base Midi Note setting") + "\n will be stored in the global file.",
                      textArea, Justification::centred, 4, 0.3f);
}

void VariousSettingsPanel::resized()
{
    const int W = getWidth(), H = getHeight();
    // Two columns of width c, e.g. W = 300: c = 102, left column at x = 30, right at x = 162,
    // leaving 36 pixels at the right.
    const int c = W - 2 * r (0.33 * W);
    const int leftX = r (0.1 * W);
    const int rightX = r (0.1 * W) + r (0.1 * W) + c;
    const int e = jmax (2, r (0.1 * H));
    const int captionH = r (0.08 * H);

    baseNoteCaption.setBounds (leftX, e, c, captionH);
    outChannelCaption.setBounds (rightX, e, c, captionH);

    const int boxY = e + r (0.1 * H) + jmax (2, r (0.05 * H));
    const int boxH = r (0.1 * H);
    baseNoteBox.setBounds (leftX, boxY, c, boxH);
    outChannelBox.setBounds (rightX, boxY, c, boxH);

    // For H = 200 the lock is 17 high and sits at y = 79, just under the 20 high channel box at y
    // = 50.
    const int lockH = (int) (r (0.1 * H) * 0.85);
    lockButton.setBounds (rightX, boxY + lockH + r (0.06 * H), c, lockH);

    const int seedH = r (0.1 * H);
    // The seed row spans both columns and ends above the bottom inset, e.g. H = 200: y = 200 - 7 -
    // 12 - 20 = 161.
    randomSeedRow.setBounds (leftX, H - jmax (2, r (0.035 * H)) - r (0.06 * H) - seedH, rightX + c - leftX, seedH);
}
