/*
 * Builds, lays out and owns the editor's main view: a settings column, a row of block panels, one
 * button per parameter row, a MIDI input light and a bottom bar of menu, preset, undo/redo and
 * mute controls. Layout::compute derives every rectangle from the window's width and height alone,
 * and resized applies it, leaving the bottom bar unplaced until all its buttons exist. Block
 * panels read the current step and block, and the settings column reads the chain position,
 * through lambdas over the processor. The MIDI light follows the shared refresh timer: an activity
 * value of 1 lights it, and the value is then set back to 0.
 */
#include "DaRAR_GuiMain.h"
#include "gui/MidiLearnMouseCatcher.h"

#include "plugin/DararAudioProcessor.h"

using namespace juce;

namespace
{
// r rounds to the nearest integer and t truncates toward zero; they differ once the fraction
// reaches a half, so with H = 650, 0.03 * H = 19.5 becomes 19 under t and 20 under r.
int r (double x)   { return roundToInt (x); }
int t (double x)   { return (int) x; }
} // namespace

//==============================================================================
DaRAR_GuiMain::Layout DaRAR_GuiMain::Layout::compute (int W, int H)
{
    Layout l;
    const Rectangle<int> local (0, 0, W, H);

    // The content area loses a 0.9% top margin and the bottom 6.1% of the height; the settings
    // column and every block panel take its full height.
    auto content = local;
    content.removeFromTop (r (0.009 * H));
    content.removeFromBottom (r (0.061 * H));

    // The left margin never drops below 2 px, however narrow the window.
    l.settingsPanel = { jmax (2, r (0.005 * W)), content.getY(), r (0.264 * W), content.getHeight() };

    // Panels sit side by side from 30% of the width, each 23% wide, with a gap of at least 2 px; W
    // = 1000 gives bw 230, gap 2 and x0 300, so panel 1 starts at 532.
    const int bw = r (0.23 * W);
    const int gap = jmax (2, r (0.0021 * W));
    const int x0 = jmax (2, r (0.3 * W));

    for (int i = 0; i < numBlockPanels; ++i)
        l.blockPanels[(size_t) i] = { x0 + i * (bw + gap), content.getY(), bw, content.getHeight() };

    // Top of each parameter-row button as a fraction of the height; the buttons share one column
    // from 27.5% to 29.5% of the width, just left of the first block panel.
    static constexpr double rowY[numParamRows] { 0.18, 0.265, 0.35, 0.443, 0.57, 0.7, 0.83 };

    for (int j = 0; j < numParamRows; ++j)
        l.paramRowButtons[(size_t) j] = { r (0.275 * W), r (rowY[j] * H), r (0.02 * W), r (0.055 * H) };

    const int side = r (0.024 * H);
    l.midiIndicator = { r (0.276 * W), r (0.02 * H), side, side };

    // The bar runs from 95.9% of the height down to 0.88% above the bottom and is inset 30% of the
    // width on each side; W = 1000, H = 650 gives x 300, y 623, width 400, height 21.
    auto bar = local;
    bar.removeFromTop (r (0.959 * H));
    bar.removeFromBottom (r (0.0088 * H));
    bar.removeFromLeft (r (0.3 * W));
    bar.removeFromRight (r (0.3 * W));
    l.bottomBar = bar;

    // These widths are fractions of the bar's width, truncated: a 400 px bar gives wide 88, preset
    // 220 and step 24.
    const int wide = t (0.22 * bar.getWidth());
    const int preset = t (0.55 * bar.getWidth());
    const int step = t (0.06 * bar.getWidth());
    const int buttonGap = r (0.005 * W);

    // The row starts at 24% of the window width, not at the bar's left edge. Each next() call
    // returns the area at x and then moves x past it and the gap, so the call order below fixes
    // the left-to-right order; with W = 1000 the buttons start at 240, 333, 426, 651 and 680.
    int x = r (0.24 * W);
    auto next = [&] (int width)
    {
        Rectangle<int> area (x, bar.getY(), width, bar.getHeight());
        x += width + buttonGap;
        return area;
    };

    l.freeVersion = next (wide);
    l.menu = next (wide);
    l.preset = next (preset);
    l.presetLeft = next (step);
    l.presetRight = next (step);

    const int uw = r (0.045 * W);
    const int uh = t (0.03 * H);
    // Undo and redo are centred on the bar's height. Undo starts 3.7% of the width past
    // presetRight's right edge: 680 + 24 + 37 = 741 for W = 1000, redo then at 792 and mute at
    // 857.
    const int undoY = bar.getY() + bar.getHeight() / 2 - uh / 2;
    const int undoX = l.presetRight.getX() + step + r (0.037 * W);
    const int redoX = undoX + uw + r (0.006 * W);
    l.undo = { undoX, undoY, uw, uh };
    l.redo = { redoX, undoY, uw, uh };
    l.mute = { redoX + uw + jmax (2, r (0.02 * W)), bar.getY(), r (0.05 * W), bar.getHeight() };

    const int logoHeight = r (0.037 * H);
    l.logoLabels[0] = { jmax (1, r (0.01 * W)), bar.getY() + bar.getHeight() / 2 - logoHeight / 2, r (0.1 * W), logoHeight };

    // A pair of labels, each half of v high, centred together on the bar: index 2 (the version
    // text) above and index 1 below, both at 11.7% of the width.
    const int v = r (0.04 * H);
    const int lh = t (0.5 * v);
    const int y0 = bar.getY() + bar.getHeight() / 2 - v / 2;
    l.logoLabels[2] = { r (0.117 * W), y0, r (0.068 * W), lh };
    l.logoLabels[1] = { r (0.117 * W), y0 + lh, r (0.068 * W), lh };

    return l;
}

//==============================================================================
DaRAR_GuiMain::DaRAR_GuiMain (AudioProcessorValueTreeState& valueTreeState,
                              Button::Listener* editorButtonListener,
                              ComboBox::Listener* editorComboBoxListener,
                              const DararAudioProcessor& display,
                              const Value& tabIndex,
                              const Value& midiActivitySource,
                              const Value& presetName,
                              const String& versionText,
                              int centreKey,
                              int baseNoteToShow,
                              const Value& root,
                              const Value& scale,
                              const Value& transposition)
    : displaySource (display),
      transpositionCentreKey (centreKey),
      baseNote (baseNoteToShow)
{
    // Each local Value now shares the passed value's underlying data, so the block panels built
    // with them see changes made anywhere else.
    tabIndexValue.referTo (tabIndex);
    rootValue.referTo (root);
    scaleValue.referTo (scale);
    transpositionValue.referTo (transposition);

    // The block panels, the parameter-row buttons and the settings column
    // take the places that resized() computes for them.

    for (int i = 0; i < numBlockPanels; ++i)
    {
        // The lambdas hold the processor's address and read it on every call, so the processor
        // must outlive these panels.
        blockPanels[(size_t) i] = std::make_unique<SeqBlock> (valueTreeState, editorButtonListener, i,
                                                              [source = &display] { return source->getCurrentStep(); },
                                                              [source = &display] { return source->getCurrentBlockIndex(); },
                                                              rootValue, scaleValue, transpositionValue);
        addAndMakeVisible (*blockPanels[(size_t) i]);
    }

    for (int row = 0; row < numParamRows; ++row)
    {
        paramRowButtons[(size_t) row] = std::make_unique<ParamRow_RndRstButton> (editorButtonListener, row);
        addAndMakeVisible (*paramRowButtons[(size_t) row]);
    }

    settingsPanel = std::make_unique<SettingPanel_Main> (valueTreeState, this, editorButtonListener, editorComboBoxListener,
                                                         [source = &display] { return source->getChainPosition(); },
                                                         tabIndex, centreKey, baseNoteToShow);
    addAndMakeVisible (*settingsPanel);

    static const char* const logoTexts[] { "QV-KRT", "by ZO-Revirid", nullptr };

    for (size_t i = 0; i < logoLabels.size(); ++i)
    {
        auto& label = logoLabels[i];
        label.setLookAndFeel (&logoLabelLaf);
        label.setEditable (false);
        label.setInterceptsMouseClicks (false, false);
        label.setColour (Label::textColourId, Colour (Palette::textDim));
        label.setText (i < 2 ? String (logoTexts[i]) : "ver " + versionText, dontSendNotification);
        label.setJustificationType (i == 0 ? Justification::centred : Justification::left);
        addAndMakeVisible (label);
    }

    addAndMakeVisible (midiInputIndicator);

    // Indexed by the button constants. The preset button has no text because presetNameLabel is
    // laid over it, and the free-version button ignores clicks, so it only shows its text.
    static const char* const menuTexts[numMenuButtons] { "Free version", "Menu", "", "R", "Q" };
    static const char* const menuIds[numMenuButtons] { "", "plugin_menu", "button_preset", "button_preset_left", "button_preset_right" };

    for (int i = 0; i < numMenuButtons; ++i)
    {
        auto button = std::make_unique<TextButton> ("Menu Buttons");
        button->setLookAndFeel (&menuButtonLaf);
        button->addListener (editorButtonListener);
        button->setClickingTogglesState (false);
        button->setButtonText (menuTexts[i]);
        button->setComponentID (menuIds[i]);

        if (i == freeVersionButton)
            button->setInterceptsMouseClicks (false, false);

        addAndMakeVisible (*button);
        menuButtons[(size_t) i] = std::move (button);
    }

    presetNameLabel.setLookAndFeel (&presetNameLabelLaf);
    presetNameLabel.setJustificationType (Justification::centred);
    presetNameLabel.setColour (Label::textColourId, Colour (Palette::textBright));
    presetNameLabel.getTextValue().referTo (presetName);
    // The label is added after the preset button and so lies on top of it; ignoring clicks lets
    // them through to the button beneath.
    presetNameLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (presetNameLabel);

    muteButton = std::make_unique<IgnoresPopupClicks<TextButton>> ("Mute");   // a right-click is left to the MIDI learn menu
    muteButton->setLookAndFeel (&midiMuteButtonLaf);
    muteButton->setClickingTogglesState (true);
    addAndMakeVisible (*muteButton);
    // Binds the toggle state to the midioutmute parameter, and markControl registers the same ID
    // for MIDI learn. The attachment refers to the button, so the destructor resets it first.
    muteAttachment = std::make_unique<AudioProcessorValueTreeState::ButtonAttachment> (valueTreeState, "midioutmute", *muteButton);
    MidiLearnMouseCatcher::markControl (*muteButton, "midioutmute");

    auto makeUndoRedo = [&] (const char* id, const char* text)
    {
        auto button = std::make_unique<TextButton> ("Undo/Redo Buttons");
        button->setLookAndFeel (&undoRedoButtonLaf);
        button->addListener (editorButtonListener);
        button->setColour (TextButton::buttonColourId, Colour (0xffffffff));
        button->setComponentID (id);
        button->setButtonText (text);
        button->setTooltip (text);
        addAndMakeVisible (*button);
        return button;
    };

    undoButton = makeUndoRedo ("undo", "Undo");
    redoButton = makeUndoRedo ("redo", "Redo");

    // Greyed out from the start (never the black of an unset colour) until
    // the editor reports what can be undone.
    setUndoAvailable (false);
    setRedoAvailable (false);

    // Shared with the caller's value, which polling reads as 1 to mean input activity and this
    // panel sets back to 0.
    midiActivity.referTo (midiActivitySource);
    blockWindow = 0;

    setOpaque (true);
    // Starts refreshTick polling; the destructor removes this panel before anything else is torn
    // down.
    followRefreshTimer();
}

DaRAR_GuiMain::~DaRAR_GuiMain()
{
    // Polling and queued updates stop first, so no callback reaches members that are about to be
    // destroyed.
    stopFollowingRefreshTimer();
    cancelPendingUpdate();
    stopTimer();

    for (auto& panel : blockPanels)
        panel.reset();

    for (auto& row : paramRowButtons)
        row.reset();

    settingsPanel.reset();

    // Detaches each local Value and the label's text from the shared sources before the members
    // go.
    tabIndexValue.referTo (Value());
    rootValue.referTo (Value());
    scaleValue.referTo (Value());
    transpositionValue.referTo (Value());
    midiActivity.referTo (Value());
    presetNameLabel.getTextValue().referTo (Value());

    muteAttachment.reset();
    muteButton.reset();
    undoButton.reset();
    redoButton.reset();

    for (auto& button : menuButtons)
        button.reset();

    // Clears the labels' look-and-feel pointers before they are destroyed.
    presetNameLabel.setLookAndFeel (nullptr);

    for (auto& label : logoLabels)
        label.setLookAndFeel (nullptr);
}

//==============================================================================
void DaRAR_GuiMain::refreshBlockPanels()
{
    // After a preset load: the step lights take the lanes' geometry again and
    // every panel re-applies its step size.
    for (auto& panel : blockPanels)
    {
        if (panel == nullptr)
            continue;

        // A pending reset recomputes the light's columns from the lanes' geometry; the repaint
        // that follows happens either way.
        auto& led = panel->getStepLed();

        if (led.isResetPending())
        {
            led.clearResetPending();
            led.recomputeColumns();
            led.repaint();
        }

        led.repaint();
        // Replaces any queued update with a fresh one, so each panel re-applies its step size
        // once.
        panel->cancelPendingUpdate();
        panel->triggerAsyncUpdate();
    }
}

void DaRAR_GuiMain::setAvailable (TextButton* button, bool available)
{
    // Null until the constructor has built the button.
    if (button == nullptr)
        return;

    // The text colour changes as well as the enabled state, so a disabled button shows its own
    // greyed text.
    button->setColour (TextButton::textColourOffId, Colour (available ? enabledTextArgb : disabledTextArgb));
    button->setEnabled (available);
}

void DaRAR_GuiMain::setUndoAvailable (bool available)   { setAvailable (undoButton.get(), available); }
void DaRAR_GuiMain::setRedoAvailable (bool available)   { setAvailable (redoButton.get(), available); }

//==============================================================================
void DaRAR_GuiMain::paint (Graphics& g)
{
    g.fillAll (backgroundColour);

    // The strip from 95% of the height to the bottom gets one colour, with a one-pixel line of a
    // second colour along its top edge.
    auto strip = getLocalBounds();
    strip.removeFromTop (r (0.95 * getHeight()));
    g.setColour (Colour (0xff414141));
    g.fillRect (strip);
    g.setColour (Colour (0xff5f5f5f));
    g.fillRect (strip.withHeight (1));
}

void DaRAR_GuiMain::resized()
{
    // The layout is kept, so later code can reuse the same rectangles.
    layout = Layout::compute (getWidth(), getHeight());

    for (size_t i = 0; i < blockPanels.size(); ++i)
        if (blockPanels[i] != nullptr)
            blockPanels[i]->setBounds (layout.blockPanels[i]);

    if (settingsPanel != nullptr)
        settingsPanel->setBounds (layout.settingsPanel);

    for (size_t row = 0; row < paramRowButtons.size(); ++row)
        if (paramRowButtons[row] != nullptr)
            paramRowButtons[row]->setBounds (layout.paramRowButtons[row]);

    midiInputIndicator.setBounds (layout.midiIndicator);

    // The settings column is built before the bottom bar, and its block
    // window slider reports its first value (and so calls this) at once.
    const auto isBuilt = [] (const auto& button) { return button != nullptr; };

    // resized can run while the settings column is still being built, before the bottom bar's
    // buttons exist; their places are then set on a later call.
    if (! std::all_of (menuButtons.begin(), menuButtons.end(), isBuilt)
        || ! isBuilt (undoButton) || ! isBuilt (redoButton) || ! isBuilt (muteButton))
        return;

    menuButtons[freeVersionButton]->setBounds (layout.freeVersion);
    menuButtons[menuButton]->setBounds (layout.menu);
    menuButtons[presetButton]->setBounds (layout.preset);
    presetNameLabel.setBounds (layout.preset);
    menuButtons[presetLeftButton]->setBounds (layout.presetLeft);
    menuButtons[presetRightButton]->setBounds (layout.presetRight);

    undoButton->setBounds (layout.undo);
    redoButton->setBounds (layout.redo);
    muteButton->setBounds (layout.mute);

    for (size_t i = 0; i < logoLabels.size(); ++i)
        logoLabels[i].setBounds (layout.logoLabels[i]);
}

//==============================================================================
void DaRAR_GuiMain::timerCallback()
{
    // The light itself comes in handleAsyncUpdate; a queued update is replaced rather than added
    // to.
    if ((int) midiActivity.getValue() == 1)
    {
        cancelPendingUpdate();
        triggerAsyncUpdate();
    }
}

bool DaRAR_GuiMain::refreshTick()
{
    // The MIDI input light, polled on the editor's shared timer: lit at once,
    // without a message of its own.
    if ((int) midiActivity.getValue() != 1)
        return false;

    // Runs the update at once on the polling thread instead of queueing it; returning true reports
    // a change to the shared timer.
    cancelPendingUpdate();
    handleAsyncUpdate();
    return true;
}

void DaRAR_GuiMain::handleAsyncUpdate()
{
    midiInputIndicator.light();
    // Back to 0, so later polls skip the light until new activity sets the value to 1 again.
    midiActivity = 0;
}

void DaRAR_GuiMain::sliderValueChanged (Slider* slider)
{
    // Only the settings column's block window slider, by its component ID, is handled here.
    if (slider == nullptr || slider->getComponentID() != "blockwndw")
        return;

    const auto value = (int) slider->getValue();

    // The value is truncated to a whole index, and resized runs again only when that index
    // changes.
    if (value != blockWindow)
    {
        blockWindow = value;
        resized();
    }
}
