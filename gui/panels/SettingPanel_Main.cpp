/*
 * Assembles the settings page: six sub-panels stacked in the upper area and a tabbed area below
 * for the block chainer, copy/paste and other settings. The selected tab is read from a shared
 * Value at construction and written back by the tab poll. A block-window slider bound to
 * "krt_blockwndw" sets two display-only toggle buttons in handleAsyncUpdate. refreshTick runs both
 * polls on the editor's shared timer, and timerCallback handles the MultiTimer IDs windowTimer and
 * tabTimer, which the destructor stops.
 */
#include "SettingPanel_Main.h"

using namespace juce;

namespace
{
int r (double x)   { return roundToInt (x); }
} // namespace

SettingPanel_Main::SettingPanel_Main (AudioProcessorValueTreeState& state,
                                      Slider::Listener* windowListener,
                                      Button::Listener* editorButtonListener,
                                      ComboBox::Listener* editorComboBoxListener,
                                      DisplayIntSource currentChainStep,
                                      const Value& tabIndex,
                                      int transpositionCentreKey,
                                      int baseNote)
    : rootScalePanel (state),
      trigModePanel (state),
      goctSwingPanel (state),
      transpPanel (state, editorComboBoxListener, transpositionCentreKey),
      rndRangePanel (state),
      auxAssignPanel (state),
      blockChainerPanel (state, editorButtonListener, std::move (currentChainStep)),
      variousSettingsPanel (state, editorComboBoxListener, baseNote),
      copyPastePanel (editorButtonListener, editorComboBoxListener),
      blockWindowAttachment (state, 1),
      blockWindowListener (windowListener)
{
    // Each panel is cast to Component* so the initializer list has a single element type.
    for (auto* panel : { static_cast<Component*> (&rootScalePanel), static_cast<Component*> (&trigModePanel),
                         static_cast<Component*> (&goctSwingPanel), static_cast<Component*> (&transpPanel),
                         static_cast<Component*> (&rndRangePanel), static_cast<Component*> (&auxAssignPanel) })
        addAndMakeVisible (*panel);

    // referTo shares the underlying value, so writing tabIndexValue in timerCallback changes the
    // caller's Value as well.
    tabIndexValue.referTo (tabIndex);

    tabs.setLookAndFeel (&tabPanelLaf);
    const Colour tabColour (Palette::buttonOn);
    // false: the tabs do not own their content, which are members of this panel; the destructor
    // clears the tabs before those members go.
    tabs.addTab ("Block Chainer", tabColour, &blockChainerPanel, false);
    tabs.addTab ("Copy/Paste", tabColour, &copyPastePanel, false);
    tabs.addTab ("Setting", tabColour, &variousSettingsPanel, false);

    // A stored index that names no tab would leave the tab area empty.
    const int storedTab = (int) tabIndexValue.getValue();
    tabs.setCurrentTabIndex (isPositiveAndBelow (storedTab, (int) numTabs) ? storedTab : (int) blockChainerTab);
    addAndMakeVisible (tabs);

    // The block window selector is kept for the state it binds; it gets no
    // place in the layout.
    static const char* const windowTexts[] { "Block 1-4", "Block 5-8" };

    for (size_t i = 0; i < blockWindowButtons.size(); ++i)
    {
        auto& button = blockWindowButtons[i];
        button.setName ("SeqBlockWindowButton");
        button.setButtonText (windowTexts[i]);
        button.setLookAndFeel (&panelFlatButtonLaf);
        // The buttons only display the window; clicks do not reach them, and their toggle state is
        // set from the slider in handleAsyncUpdate.
        button.setInterceptsMouseClicks (false, false);
        button.setClickingTogglesState (true);
        addAndMakeVisible (button);
    }

    blockWindowSlider.setName ("Seq Block Window");
    blockWindowSlider.setComponentID ("blockwndw");
    blockWindowSlider.setLookAndFeel (&ctrlSliderLaf);

    if (blockWindowListener != nullptr)
        blockWindowSlider.addListener (blockWindowListener);

    blockWindowSlider.setSliderStyle (Slider::LinearHorizontal);
    blockWindowSlider.setTextBoxStyle (Slider::NoTextBox, true, 20, 20);
    addAndMakeVisible (blockWindowSlider);
    blockWindowAttachment.attach ("krt_blockwndw", blockWindowSlider);

    setOpaque (true);
    // An initial update sets the buttons from the slider value straight away instead of waiting
    // for the first tick.
    triggerAsyncUpdate();
    followRefreshTimer();
}

SettingPanel_Main::~SettingPanel_Main()
{
    // Timers and any pending update are stopped first; the attachment and listener leave the
    // slider before it loses its look-and-feel, then the tabs are cleared and the Value detached.
    stopFollowingRefreshTimer();
    MultiTimer::stopTimer (windowTimer);
    MultiTimer::stopTimer (tabTimer);
    cancelPendingUpdate();

    blockWindowAttachment.clear();

    if (blockWindowListener != nullptr)
        blockWindowSlider.removeListener (blockWindowListener);

    blockWindowSlider.setLookAndFeel (nullptr);

    for (auto& button : blockWindowButtons)
        button.setLookAndFeel (nullptr);

    tabs.clearTabs();
    tabs.setLookAndFeel (nullptr);
    tabIndexValue.referTo (Value());
}

//==============================================================================
void SettingPanel_Main::timerCallback (int timerId)
{
    if (timerId == windowTimer)
    {
        triggerAsyncUpdate();
    }
    else if (timerId == tabTimer)
    {
        const int current = tabs.getCurrentTabIndex();

        // The Value is written only when the tab has changed, so a tick with no change sends no
        // Value notification.
        if (current != lastStoredTab)
        {
            lastStoredTab = current;
            tabIndexValue = current;
        }
    }
}

bool SettingPanel_Main::refreshTick()
{
    // Both polls on the editor's shared timer; the window buttons directly,
    // without a message of their own.
    handleAsyncUpdate();
    timerCallback (tabTimer);
    return false;
}

void SettingPanel_Main::handleAsyncUpdate()
{
    // Any positive slider value selects the second window, "Block 5-8".
    const bool secondWindow = blockWindowSlider.getValue() > 0.0;

    // windowShown makes the first call always write both toggles; later calls write only when the
    // window has changed.
    if (windowShown && secondWindow == lastShownWindow)
        return;

    blockWindowButtons[0].setToggleState (! secondWindow, dontSendNotification);
    blockWindowButtons[1].setToggleState (secondWindow, dontSendNotification);
    lastShownWindow = secondWindow;
    windowShown = true;
}

//==============================================================================
void SettingPanel_Main::paint (Graphics& g)
{
    const int W = getWidth();
    const int H = getHeight();

    g.fillAll (backgroundColour);

    auto upper = getLocalBounds();
    // The upper panel leaves the bottom 37% free for the tab area, which starts at 63.8%; at H =
    // 1000 it spans 0..630 and the tabs 638..998.
    upper.removeFromBottom (r (0.37 * H));
    g.setColour (panelColour);
    g.fillRoundedRectangle (upper.toFloat(), 2.0f);
    g.setColour (Colour (Palette::border));
    g.drawRoundedRectangle (upper.toFloat(), 2.0f, 1.0f);

    auto title = getLocalBounds().reduced (r (0.05 * W), r (0.008 * H));
    title.setHeight (r (0.0283 * H));
    title.removeFromRight (r (0.5 * W));

    g.setColour (Colour (0xff878787));
    g.setFont (Font ("Montserrat Bold", (float) (int) ((float) title.getHeight() * 0.95f), Font::bold));
    g.drawFittedText ("Settings", title, Justification::centredLeft, 1, 0.5f);
}

void SettingPanel_Main::resized()
{
    const int W = getWidth();
    const int H = getHeight();

    const int L = r (0.025 * W);
    const int e = r (0.045 * H);
    const int c = r (0.14 * H);
    const int g = jmax (2, r (0.008 * H));
    const int right = r (0.975 * W);
    const int A = right - L;
    const int m = r (0.09 * H);
    const int rr = r (0.13 * H);
    // o is the transpose panel's top: top margin, root/scale height, two gaps and one m-high row;
    // at H = 1000 it is 45 + 140 + 16 + 90 = 291, giving transpose 291..421, random range 429..519
    // and aux 527..617.
    const int o = e + c + 2 * g + m;

    rootScalePanel.setBounds (L, e, r (0.58 * W), c);

    // The trigger panel sits right of the root/scale panel, clamped to the right edge, with its
    // width never negative.
    const int trigX = jmin (right, rootScalePanel.getRight() + jmax (2, r (0.023 * W)));
    trigModePanel.setBounds (trigX, e, jmax (0, right - trigX), c);

    goctSwingPanel.setBounds (L, e + c + g, A, m);
    transpPanel.setBounds (L, o, A, rr);
    rndRangePanel.setBounds (L, o + rr + g, A, m);
    auxAssignPanel.setBounds (L, e + c + rr + 2 * m + 4 * g, A, m);

    const int depth = r (0.033 * H);

    // The tab bar depth is set only when it changes, so an unchanged layout leaves the tabs alone.
    if (tabs.getTabBarDepth() != depth)
        tabs.setTabBarDepth (depth);

    // For a non-negative height, jmin picks 0.638 * H; the tabs fill from there to 0.998 * H,
    // 638..998 at H = 1000.
    const int top = jmin (r (0.638 * H), r (0.998 * H));
    tabs.setBounds (0, top, W, r (0.998 * H) - top);
}
