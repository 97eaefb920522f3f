/*
 * Defines a row of display-only buttons under a transparent snap slider bound to a choice
 * parameter. The refresh timer lights the button whose index equals the slider's integer value.
 * Two instantiations, six chain directions and eight snapshots, each lay out their buttons in
 * equal slots. A separate pair of random and reset buttons passes clicks to a listener supplied by
 * the editor, which can tell them apart by component ID.
 */
#include "BlockChainerControls.h"

using namespace juce;

//==============================================================================
template <typename SnapSliderType, int numButtons>
BlockChainerButtonRow<SnapSliderType, numButtons>::BlockChainerButtonRow (AudioProcessorValueTreeState& state,
                                                                          const String& parameterId,
                                                                          const StringArray& texts,
                                                                          const String& sliderName,
                                                                          int refreshMs)
    : attachment (state, 1)
{
    // texts supplies one label per button, in index order, matching the slider's values 0 ..
    // numButtons - 1.
    for (int i = 0; i < numButtons; ++i)
    {
        auto& button = buttons[(size_t) i];
        button.setName ("SeqDirButton");
        button.setButtonText (texts[i]);
        button.setLookAndFeel (&this->panelFlatButtonLaf);
        // Clicks never reach these buttons, so their toggle state changes only through
        // timerCallback.
        button.setClickingTogglesState (true);
        button.setInterceptsMouseClicks (false, false);
        this->addAndMakeVisible (button);
    }

    // Added last, so that it lies over the buttons and takes every press.
    slider.setName (sliderName);
    slider.setLookAndFeel (&this->ctrlSliderLaf);
    slider.setSliderStyle (Slider::LinearHorizontal);
    slider.setTextBoxStyle (Slider::NoTextBox, true, 20, 20);
    this->addAndMakeVisible (slider);
    attachment.attach (parameterId, slider);

    // refreshTick runs timerCallback and reports whether the lit button changed.
    this->followRefreshTimer();
}

template <typename SnapSliderType, int numButtons>
BlockChainerButtonRow<SnapSliderType, numButtons>::~BlockChainerButtonRow()
{
    this->stopFollowingRefreshTimer();
    attachment.clear();
    slider.setLookAndFeel (nullptr);

    for (auto& button : buttons)
        button.setLookAndFeel (nullptr);
}

template <typename SnapSliderType, int numButtons>
int BlockChainerButtonRow<SnapSliderType, numButtons>::getLitButton() const
{
    // Returns the first lit button. It returns -1 before the first tick and whenever the value
    // lies outside the button range.
    for (int i = 0; i < numButtons; ++i)
        if (buttons[(size_t) i].getToggleState())
            return i;

    return -1;
}

template <typename SnapSliderType, int numButtons>
void BlockChainerButtonRow<SnapSliderType, numButtons>::timerCallback()
{
    // The cast truncates the value; lastShown starts at -1, so the first call always sets the
    // toggles.
    const int value = (int) slider.getValue();

    if (value == lastShown)
        return;

    lastShown = value;

    for (int i = 0; i < numButtons; ++i)
        buttons[(size_t) i].setToggleState (i == value, dontSendNotification);
}

// Because the template is defined here, only these two combinations of slider type and button
// count are generated; any other combination used elsewhere would fail to link.
template class BlockChainerButtonRow<DaRAR_GuiCommon::SnapSlider_BlockChainerSeqDir, 6>;
template class BlockChainerButtonRow<DaRAR_GuiCommon::SnapSlider_Snapshot, 8>;

//==============================================================================
BlockChainerSeqDirButton::BlockChainerSeqDirButton (AudioProcessorValueTreeState& state)
    : BlockChainerButtonRow (state, "blockchainer_seqdir", { ">", "<", "><1", "><2", "R1", "R2" }, "SeqDir", refreshMs)
{
}

void BlockChainerSeqDirButton::resized()
{
    const int W = getWidth();
    const int gap = jmax (1, roundToInt (0.01 * W));
    // Six slots with five gaps and a 1-pixel left margin. Example with W = 600: gap = 6 and w =
    // (int) (569 / 6) = 94. The buttons start at 1, 101, ..., 501, and the last one ends at 595.
    const int w = (int) ((float) (W - 5 * gap - 1) * 0.16666666f);

    for (int i = 0; i < 6; ++i)
        buttons[(size_t) i].setBounds (1 + i * (w + gap), 0, w, getHeight());

    slider.setBounds (getLocalBounds());
}

//==============================================================================
BlockChainerSnapshotButton::BlockChainerSnapshotButton (AudioProcessorValueTreeState& state)
    : BlockChainerButtonRow (state, "blockchainer_snapshot", { "1", "2", "3", "4", "5", "6", "7", "8" },
                             "Snapshot", refreshMs)
{
}

void BlockChainerSnapshotButton::resized()
{
    const int W = getWidth();
    // Unlike the direction row, the gap here has no minimum and can be 0 on a narrow row.
    const int gap = roundToInt (0.015 * W);
    // Example with W = 400: gap = 6 and w = (int) (357 * 0.125) = 44. The last button starts at
    // 351 and ends at 395.
    const int w = (int) ((float) (W - 7 * gap - 1) * 0.125f);

    for (int i = 0; i < 8; ++i)
        buttons[(size_t) i].setBounds (1 + i * (w + gap), 0, w, getHeight());

    slider.setBounds (getLocalBounds());
}

//==============================================================================
HorizontalRndRstButton::HorizontalRndRstButton (Button::Listener* editorButtonListener)
    : listener (editorButtonListener)
{
    // The texts and ids arrays run parallel, one entry per button.
    static const char* const texts[] { "R", "C" };
    static const char* const ids[] { "rnd_blockchainer", "rst_blockchainer" };

    for (size_t i = 0; i < buttons.size(); ++i)
    {
        auto& button = buttons[i];
        button.setName ("RndRst Button");
        button.setButtonText (texts[i]);
        // The component ID is how the editor's shared listener tells the random button from the
        // reset button.
        button.setComponentID (ids[i]);
        button.setLookAndFeel (&noOutlineRndRstButtonLaf);
        button.setColour (TextButton::buttonColourId, Colour (Palette::flatButton));
        button.setColour (TextButton::buttonOnColourId, Colour (Palette::buttonOn));
        button.setColour (TextButton::textColourOffId, Colour (Palette::text));
        button.setColour (TextButton::textColourOnId, Colour (Palette::buttonTextOn));

        // With a null listener, the buttons are still shown but nothing acts on their clicks.
        if (listener != nullptr)
            button.addListener (listener);

        addAndMakeVisible (button);
    }
}

HorizontalRndRstButton::~HorizontalRndRstButton()
{
    for (auto& button : buttons)
    {
        // Removes the same listener pointer that the constructor added, under the same null check.
        if (listener != nullptr)
            button.removeListener (listener);

        button.setLookAndFeel (nullptr);
    }
}

void HorizontalRndRstButton::paint (Graphics& g)
{
    g.fillAll (panelColour);
}

void HorizontalRndRstButton::resized()
{
    const int gap = jmax (2, roundToInt (0.01 * getHeight()));
    // Example with W = 100 and H = 20: gap = 2 and w = 48, so the buttons occupy 1..49 and 51..99.
    const int w = (int) ((getWidth() - gap - 2) * 0.5);

    buttons[0].setBounds (1, 0, w, getHeight());
    buttons[1].setBounds (w + gap + 1, 0, w, getHeight());
}
