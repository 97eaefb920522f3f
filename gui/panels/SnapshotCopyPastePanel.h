#pragma once

#include "gui/DaRAR_GuiCommon.h"

#include <array>
#include <memory>

/** The "Copy/Paste" tab: source and target boxes and an execute button for
    the block snapshots and for the chain snapshots. The editor listens to the
    boxes and buttons by component ID; after every execution this panel
    returns all six boxes to "--". */
class SnapshotCopyPastePanel : public DaRAR_GuiCommon
{
public:
    SnapshotCopyPastePanel (juce::Button::Listener* buttonListener,
                            juce::ComboBox::Listener* comboListener);
    ~SnapshotCopyPastePanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void handleAsyncUpdate() override;
    void timerCallback() override;
    void buttonClicked (juce::Button*) override;

    static constexpr int numBoxes = 6;
    static constexpr int numCaptions = 7;

    juce::ComboBox& getBox (int i) noexcept                 { return *boxes[(size_t) i]; }
    juce::TextButton& getBlockPasteButton() noexcept        { return blockPasteButton; }
    juce::TextButton& getChainPasteButton() noexcept        { return chainPasteButton; }

private:
    juce::GroupComponent blockGroup, chainGroup;
    std::array<juce::Label, numCaptions> captions;
    std::array<std::unique_ptr<juce::ComboBox>, numBoxes> boxes;
    juce::TextButton blockPasteButton, chainPasteButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SnapshotCopyPastePanel)
};
