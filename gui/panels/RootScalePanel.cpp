/*
 * Supplies root-note and scale name lists for combo boxes, and a panel with root and scale boxes,
 * bound to "krt_root" and "krt_scale", under a one-octave keyboard that shows the chosen scale.
 * The keyboard takes no clicks; the scale's pitch classes are marked by holding its keys down
 * through its MidiKeyboardState. A poll (timerCallback, also run by refreshTick) compares the
 * selected item IDs with the last root and scale seen. When either has changed, it posts an async
 * update, and handleAsyncUpdate rebuilds the held notes.
 */
#include "RootScalePanel.h"

#include "engine/ScaleMap.h"

using namespace juce;

namespace
{
int r (double x)   { return roundToInt (x); }

// Only the keys, their separators and the key-down overlay keep a visible colour; hover, labels,
// scroll buttons and shadow all get the colour named invisible.
void setKeyboardColours (MidiKeyboardComponent& k)
{
    const Colour invisible (0x00dddddd);
    k.setColour (MidiKeyboardComponent::whiteNoteColourId, Colour (0xffc5c5c5));
    k.setColour (MidiKeyboardComponent::blackNoteColourId, Colour (Palette::ink));
    k.setColour (MidiKeyboardComponent::keySeparatorLineColourId, Colour (0xff181818));
    k.setColour (MidiKeyboardComponent::keyDownOverlayColourId, Colour (Palette::keyDown));
    k.setColour (MidiKeyboardComponent::mouseOverKeyOverlayColourId, invisible);
    k.setColour (MidiKeyboardComponent::textLabelColourId, invisible);
    k.setColour (MidiKeyboardComponent::upDownButtonBackgroundColourId, invisible);
    k.setColour (MidiKeyboardComponent::upDownButtonArrowColourId, invisible);
    k.setColour (MidiKeyboardComponent::shadowColourId, invisible);
}
} // namespace

//==============================================================================
void QvRUNE_ComboBox_MenuItemHandler::addRootNames (ComboBox& box)
{
    static const char* const names[] { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

    // Item IDs are index + 1 because a ComboBox uses ID 0 for no selection; timerCallback
    // subtracts 1 to get back the pitch class.
    for (int i = 0; i < 12; ++i)
        box.addItem (names[i], i + 1);
}

void QvRUNE_ComboBox_MenuItemHandler::addScaleNames (ComboBox& box)
{
    for (int i = 0; i < ScaleMap::numScales; ++i)
        box.addItem (ScaleMap::names[i], i + 1);
}

//==============================================================================
RootScalePanel::RootScalePanel (AudioProcessorValueTreeState& state)
    : keyboard (keyboardState, MidiKeyboardComponent::horizontalKeyboard)
{
    // Notes 0..11 are one octave starting at C, so a pitch class computed in handleAsyncUpdate is
    // directly a key on this keyboard.
    keyboard.setAvailableRange (0, 11);
    keyboard.setScrollButtonsVisible (false);
    keyboard.setBlackNoteLengthProportion (0.65f);
    // The keyboard is display-only, so clicks cannot change the held notes that mark the scale.
    keyboard.setInterceptsMouseClicks (false, false);
    setKeyboardColours (keyboard);
    addAndMakeVisible (keyboard);

    flatComboBoxLaf.setColour (ComboBox::backgroundColourId, Colour (Palette::comboBox));
    flatComboBoxLaf.setColour (ComboBox::textColourId, Colour (Palette::textLight));
    flatComboBoxLaf.setColour (ComboBox::outlineColourId, Colour (Palette::transparent));

    for (auto* box : { &rootBox, &scaleBox })
    {
        box->setName ("Root/Scale");
        box->setLookAndFeel (&flatComboBoxLaf);
        box->setEditableText (false);
        box->setJustificationType (Justification::centredLeft);
        addAndMakeVisible (*box);
    }

    addRootNames (rootBox);
    addScaleNames (scaleBox);
    rootAttachment = std::make_unique<ComboBoxItemIdAttachment> (state, "krt_root", rootBox);
    scaleAttachment = std::make_unique<ComboBoxItemIdAttachment> (state, "krt_scale", scaleBox);

    // The keyboard poll's own timer is stopped; refreshTick runs its timerCallback from the shared
    // refresh instead.
    keyboardStatePoll (keyboard).stopTimer();
    followRefreshTimer();
}

RootScalePanel::~RootScalePanel()
{
    // Refresh and any pending async update are stopped first, so neither the poll nor
    // handleAsyncUpdate runs while members are torn down; the attachments go before the boxes lose
    // their look-and-feel.
    stopFollowingRefreshTimer();
    cancelPendingUpdate();
    rootAttachment.reset();
    scaleAttachment.reset();
    rootBox.setLookAndFeel (nullptr);
    scaleBox.setLookAndFeel (nullptr);
}

void RootScalePanel::timerCallback()
{
    const int rootId = rootBox.getSelectedId();
    const int scaleId = scaleBox.getSelectedId();

    // Because lastRoot and lastScale start at -1, the stored IDs start as 0 and match only an
    // empty selection, so the first poll after a selection posts an update; root D (ID 3) with
    // scale ID 1 stores 2 and 0.
    if (rootId != lastRoot + 1 || scaleId != lastScale + 1)
    {
        lastRoot = rootId - 1;
        lastScale = scaleId - 1;
        triggerAsyncUpdate();
    }
}

void RootScalePanel::handleAsyncUpdate()
{
    // Every key is released first so no pitch class of the previous scale stays lit; with either
    // box empty (stored -1) the keyboard stays blank.
    keyboardState.allNotesOff (1);

    if (lastRoot < 0 || lastScale < 0)
        return;

    // The scale index is clamped to the last row of the table; each of the row's 12 entries is
    // shifted by the root and wrapped into the octave, so with root D (2) an entry of 11 presses
    // (11 + 2) % 12 = 1, C#.
    const auto& row = ScaleMap::rows[jmin (lastScale, ScaleMap::numScales - 1)];

    for (int i = 0; i < 12; ++i)
        keyboardState.noteOn (1, (row[i] + lastRoot) % 12, 1.0f);
}

void RootScalePanel::paint (Graphics& g)
{
    g.fillAll (panelColour);
    g.setColour (outlineColour);
    g.drawRoundedRectangle (getLocalBounds().toFloat(), outlineCornerSize, 1.0f);
}

void RootScalePanel::resized()
{
    const int W = getWidth(), H = getHeight();
    const auto inner = getLocalBounds().reduced (r (0.1 * W), r (0.08 * H));

    // The key width is 11.3% of the panel width, at least 1, and is set only when its whole-pixel
    // value differs, so an unchanged layout leaves the keyboard alone.
    const int k = jmax (1, r (0.113 * W));

    if ((int) keyboard.getKeyWidth() != k)
        keyboard.setKeyWidth ((float) k);

    // Seven white keys of width k plus one pixel for the last separator, centred; at W = 200, k =
    // 23, the width is 162 and x = 100 - 81 = 19.
    const int kbWidth = 7 * k + 1;
    keyboard.setBounds (r (0.5 * W) - kbWidth / 2, inner.getY(), kbWidth, r (0.6 * H));

    const int boxY = inner.getY() + r (0.6 * H) + jmax (2, r (0.04 * H));
    const int boxH = r (0.2 * H);
    const int rootX = jmax (2, r (0.045 * W));
    rootBox.setBounds (rootX, boxY, r (0.26 * W), boxH);

    const int scaleX = rootBox.getRight() + jmax (2, r (0.04 * W));
    // The scale box takes the rest of the row up to a right margin of 4.5% of the width, clamped
    // at zero when the panel is too narrow.
    scaleBox.setBounds (scaleX, boxY, jmax (0, W - r (0.045 * W) - scaleX), boxH);
}
