/*
 * Builds the aux target selector: a row of four display-only kind buttons covered by a slider
 * bound to "krt_auxassign_target", and a panel that shows the sub-target menu for the chosen kind.
 * The panel is the slider's listener, so a kind change reaches sliderValueChanged, which records
 * the kind and schedules handleAsyncUpdate to show the matching menu. The row's own refresh timer
 * separately lights the button for the slider's value. Each menu is bound through
 * ComboBoxItemIdAttachment, so item ID k stores the plain value k - 1.
 */
#include "AuxAssignPanel.h"

using namespace juce;

namespace
{
// r rounds to the nearest integer and t truncates toward zero; the layout code uses both.
int r (double x)   { return roundToInt (x); }
int t (double x)   { return (int) x; }
} // namespace

//==============================================================================
TargetParamButton2::TargetParamButton2 (AudioProcessorValueTreeState& state, Slider::Listener* kindListener)
    : attachments (state, 1)
{
    // Indexed by kind value: kind 0 ("---") selects no target, and kinds 1..3 select the menus
    // seqMenu..ccMenu, matched through i + 1 in handleAsyncUpdate.
    static const char* const texts[numKinds] { "---", "SEQ", "MIDI", "CC" };

    for (int i = 0; i < numKinds; ++i)
    {
        auto& b = kindButtons[(size_t) i];
        b.setName ("Target Param Button");
        b.setButtonText (texts[i]);
        b.setLookAndFeel (&panelFlatButtonLaf);
        // The buttons only display the choice; the slider laid over them receives every press.
        b.setInterceptsMouseClicks (false, false);
        addAndMakeVisible (b);
    }

    kindSlider.setName ("Aux Assign Target");
    kindSlider.setComponentID ("target_slider");
    kindSlider.setLookAndFeel (&ctrlSliderLaf);
    kindSlider.setSliderStyle (Slider::LinearHorizontal);
    kindSlider.setTextBoxStyle (Slider::NoTextBox, true, 20, 20);

    // The listener is added before the slider is attached, so a value the binding sets on the
    // slider also reaches the listener.
    if (kindListener != nullptr)
        kindSlider.addListener (kindListener);

    attachments.attach ("krt_auxassign_target", kindSlider);
    addAndMakeVisible (kindSlider);

    // Each refresh tick runs timerCallback, which keeps the lit button in step with the parameter.
    followRefreshTimer();
}

TargetParamButton2::~TargetParamButton2()
{
    // The timer is stopped before unbinding, so no tick reads the slider afterwards; the
    // look-and-feel pointers are then reset so no component still refers to the look-and-feel
    // members.
    stopFollowingRefreshTimer();
    attachments.clear();

    for (auto& b : kindButtons)
        b.setLookAndFeel (nullptr);

    kindSlider.setLookAndFeel (nullptr);
}

void TargetParamButton2::timerCallback()
{
    // lastShownKind starts at -1, so the first tick always sets the toggles; later ticks return
    // early while the value is unchanged.
    const int kind = (int) kindSlider.getValue();

    if (kind == lastShownKind)
        return;

    lastShownKind = kind;

    // A kind outside 0..3 lights no button.
    for (int i = 0; i < numKinds; ++i)
        kindButtons[(size_t) i].setToggleState (i == kind, dontSendNotification);
}

void TargetParamButton2::paint (Graphics& g)
{
    g.fillAll (panelColour);
}

void TargetParamButton2::resized()
{
    const int W = getWidth();
    // Example with W = 200: the inset is 2, so the inner width is 196, g = 4 and w = t(188 * 0.25)
    // = 47. The first three buttons start at x = 2, 53 and 104.
    const auto inner = getLocalBounds().reduced (jmax (1, r (0.01 * W)), 1);
    const int g = jmax (2, r (0.02 * W));
    const int w = t ((inner.getWidth() - 2 * g) * 0.25);

    for (int i = 0; i < 3; ++i)
        kindButtons[(size_t) i].setBounds (inner.getX() + i * (w + g), inner.getY(), w, inner.getHeight());

    // The last button takes the remainder up to W - 1. For W = 200, x3 = 155 and its width is 44.
    const int x3 = jmin (W - 1, inner.getX() + 3 * (w + g));
    kindButtons[3].setBounds (x3, inner.getY(), W - 1 - x3, inner.getHeight());

    // The slider covers the whole row, so a press anywhere moves it.
    kindSlider.setBounds (getLocalBounds());
}

//==============================================================================
AuxAssignPanel::AuxAssignPanel (AudioProcessorValueTreeState& state)
    : kindButtons (state, this)
{
    caption.setLookAndFeel (&settingPanelLabelLaf);
    caption.setEditable (false, false, false);
    caption.setWantsKeyboardFocus (false);
    caption.setJustificationType (Justification::centred);
    caption.setText ("Aux Target Param", dontSendNotification);
    addAndMakeVisible (caption);
    addAndMakeVisible (kindButtons);

    flatComboBoxLaf.setColour (ComboBox::backgroundColourId, Colour (Palette::comboBox));
    flatComboBoxLaf.setColour (ComboBox::textColourId, Colour (Palette::textLight));
    flatComboBoxLaf.setColour (ComboBox::outlineColourId, Colour (Palette::transparent));

    for (auto& m : menus)
    {
        m.setName ("panel menu");
        m.setLookAndFeel (&flatComboBoxLaf);
        m.setEditableText (false);
        m.setJustificationType (Justification::centredLeft);
        // Item ID 1 ("---") stores plain value 0 in every menu.
        m.addItem ("---", 1);
    }

    menus[seqMenu].addItem ("Shift", 2);
    menus[midiMenu].addItem ("MW", 2);
    menus[midiMenu].addItem ("PB", 3);

    // "CC n" has ID n + 2 and therefore stores n + 1. For example, CC 0 stores 1 and CC 127 stores
    // 128.
    for (int cc = 0; cc < 128; ++cc)
        menus[ccMenu].addItem ("CC " + String (cc), cc + 2);

    static const char* const ids[numMenus] { "krt_auxassign_targetsub_seq",
                                             "krt_auxassign_targetsub_midi",
                                             "krt_auxassign_targetsub_cc" };

    for (int i = 0; i < numMenus; ++i)
    {
        // The attachments are created after all items exist, so the initial selection can find the
        // item for the stored value.
        menuAttachments[(size_t) i] = std::make_unique<ComboBoxItemIdAttachment> (state, ids[i], menus[(size_t) i]);
        // The menus are added hidden; handleAsyncUpdate makes the one for the current kind
        // visible.
        addChildComponent (menus[(size_t) i]);
    }

    setOpaque (true);
    // Shows the menu for whatever kind was recorded while the row was being built.
    triggerAsyncUpdate();
}

AuxAssignPanel::~AuxAssignPanel()
{
    cancelPendingUpdate();
    // The panel detaches from the slider before the row member is destroyed.
    kindButtons.getKindSlider().removeListener (this);

    for (auto& a : menuAttachments)
        a.reset();

    for (auto& m : menus)
        m.setLookAndFeel (nullptr);

    caption.setLookAndFeel (nullptr);
}

void AuxAssignPanel::sliderValueChanged (Slider* s)
{
    // Filters by the component ID the row gives its slider ("target_slider").
    if (s->getComponentID() != "target_slider")
        return;

    const int kind = (int) s->getValue();

    // Only an actual change schedules an update, and several changes before the update runs
    // produce a single layout pass.
    if (kind != lastShownKind)
    {
        lastShownKind = kind;
        triggerAsyncUpdate();
    }
}

void AuxAssignPanel::handleAsyncUpdate()
{
    // Kind 1 shows the sequencer menu, 2 the MIDI menu and 3 the CC menu; kind 0 or any other
    // value hides all three.
    for (int i = 0; i < numMenus; ++i)
        menus[(size_t) i].setVisible (lastShownKind == i + 1);
}

void AuxAssignPanel::paint (Graphics& g)
{
    g.fillAll (panelColour);
    g.setColour (outlineColour);
    g.drawRoundedRectangle (getLocalBounds().toFloat(), outlineCornerSize, 1.0f);
}

void AuxAssignPanel::resized()
{
    const int W = getWidth(), H = getHeight();

    // Example with W = 300 and H = 100: the reduced rectangle is x 78, y 10, 144 by 80. Removing
    // 52 from the bottom leaves a height of 28, and the caption is then moved to x = 60.
    auto c = getLocalBounds().reduced (jmax (2, r (0.26 * W)), jmax (2, r (0.1 * H)));
    c.removeFromBottom (r (0.52 * H));
    caption.setBounds (c.withX (r (0.2 * W)));

    // Example with W = 300 and H = 100: the reduced rectangle is x 6, y 13, 288 by 74. Removing 40
    // from the top and 114 from the right gives y 53, 174 by 34, with its right edge at 180.
    auto k = getLocalBounds().reduced (jmax (2, r (0.02 * W)), jmax (2, r (0.13 * H)));
    k.removeFromTop (r (0.4 * H));
    k.removeFromRight (r (0.38 * W));
    kindButtons.setBounds (k);

    const int right = r (0.96 * W);
    // x is clamped to right, so the width is never negative. For W = 300, x = 191 and the width is
    // 97. All three menus share these bounds.
    const int x = jmin (right, k.getRight() + jmax (2, r (0.035 * W)));

    for (auto& m : menus)
        m.setBounds (x, k.getY(), right - x, k.getHeight());
}
