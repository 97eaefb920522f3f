/*
 * Declares the right-hand settings column, which owns its sub-panels by value together with a tab
 * component, two block window buttons and their slider, and hands each one out by reference so the
 * editor can reach the controls built here. Besides the refresh tick of its base class, it runs
 * two timers of its own through MultiTimer, told apart by TimerId. The constructor takes the
 * editor's slider, button and combo box listeners and the value the chosen tab is kept in.
 */
#pragma once

#include "gui/panels/AuxAssignPanel.h"
#include "gui/panels/BlockChainerPanel.h"
#include "gui/panels/GoctSwingPanel.h"
#include "gui/panels/RndRangePanel.h"
#include "gui/panels/RootScalePanel.h"
#include "gui/panels/SnapshotCopyPastePanel.h"
#include "gui/panels/TranspPanel.h"
#include "gui/panels/TrigModePanel.h"
#include "gui/panels/VariousSettingsPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The right-hand settings column: the play panels, the random ranges and
    the aux assignment above, and below them the tabs "Block Chainer",
    "Copy/Paste" and "Setting". The chosen tab is kept in a value that the
    processor holds, so an editor opened again on the same instance starts
    on the same tab.
*/
class SettingPanel_Main : public DaRAR_GuiCommon,
                          public juce::MultiTimer
{
public:
    /* The ids given to MultiTimer and received back in timerCallback (int); each id is its own
       independent timer. */
    enum TimerId { windowTimer = 0, tabTimer = 1 };

    /* numTabs is a count, not a tab: the valid tab indexes are 0 to 2. */
    enum Tab { blockChainerTab = 0, copyPasteTab = 1, settingTab = 2, numTabs = 3 };

    SettingPanel_Main (juce::AudioProcessorValueTreeState&,
                       juce::Slider::Listener* blockWindowListener,
                       juce::Button::Listener* editorButtonListener,
                       juce::ComboBox::Listener* editorComboBoxListener,
                       DisplayIntSource currentChainStep,
                       const juce::Value& tabIndex,
                       int transpositionCentreKey,
                       int baseNote);
    ~SettingPanel_Main() override;

    juce::TabbedComponent& getTabs() noexcept                   { return tabs; }
    BlockChainerPanel& getBlockChainerPanel() noexcept          { return blockChainerPanel; }
    SnapshotCopyPastePanel& getCopyPastePanel() noexcept        { return copyPastePanel; }
    VariousSettingsPanel& getVariousSettingsPanel() noexcept    { return variousSettingsPanel; }
    RootScalePanel& getRootScalePanel() noexcept                { return rootScalePanel; }
    TrigModePanel& getTrigModePanel() noexcept                  { return trigModePanel; }
    GoctSwingPanel& getGoctSwingPanel() noexcept                { return goctSwingPanel; }
    TranspPanel& getTranspPanel() noexcept                      { return transpPanel; }
    RndRangePanel& getRndRangePanel() noexcept                  { return rndRangePanel; }
    AuxAssignPanel& getAuxAssignPanel() noexcept                { return auxAssignPanel; }
    juce::Slider& getBlockWindowSlider() noexcept               { return blockWindowSlider; }
    /* The index is not checked, and blockWindowButtons holds only indexes 0 and 1. */
    juce::TextButton& getBlockWindowButton (int index)          { return blockWindowButtons[(size_t) index]; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void handleAsyncUpdate() override;
    void timerCallback (int timerId) override;
    using DaRAR_GuiCommon::timerCallback;
    bool refreshTick() override;

private:
    /* Members are built in the order declared and destroyed in reverse, so these sub-panels are
       built before tabs and the block window controls declared after them, and outlive them. */
    RootScalePanel rootScalePanel;
    TrigModePanel trigModePanel;
    GoctSwingPanel goctSwingPanel;
    TranspPanel transpPanel;
    RndRangePanel rndRangePanel;
    AuxAssignPanel auxAssignPanel;
    BlockChainerPanel blockChainerPanel;
    VariousSettingsPanel variousSettingsPanel;
    SnapshotCopyPastePanel copyPastePanel;

    juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtBottom };

    std::array<juce::TextButton, 2> blockWindowButtons;
    SnapSlider_BlockWndw blockWindowSlider;
    /* Declared after blockWindowSlider, so it is destroyed before the slider it is bound to. */
    ParamFollowingAttachments blockWindowAttachment;
    /* Not owned; it may be null, which is its default. */
    juce::Slider::Listener* blockWindowListener = nullptr;

    juce::Value tabIndexValue;
    /* Starts at -1, which no tab index equals, so the first comparison with a real tab index
       always differs. */
    int lastStoredTab = -1;
    bool lastShownWindow = false, windowShown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingPanel_Main)
};
