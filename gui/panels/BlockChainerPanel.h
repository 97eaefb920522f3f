#pragma once

#include "gui/panels/BlockChainerControls.h"
#include "gui/panels/GridPanel.h"
#include "gui/panels/StepNumberDispPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The "Block Chainer" tab: the chain grid with its step and block numbers,
    the direction buttons, the chain length box, random and reset, and the
    chain snapshots. Everything shows and sets the chainer's parameters.

    The grid and its numbers are laid out in a space 1273 units wide and
    scaled to the panel's width, so the chain keeps its proportions at every
    window size.
*/
class BlockChainerPanel : public DaRAR_GuiCommon
{
public:
    static constexpr float designWidth = 1273.0f;

    BlockChainerPanel (juce::AudioProcessorValueTreeState&, juce::Button::Listener* editorButtonListener,
                       DisplayIntSource currentChainStep);
    ~BlockChainerPanel() override;

    GridPanel& getGrid() noexcept                               { return grid; }
    StepNumberDispPanel& getStepNumbers() noexcept              { return stepNumbers; }
    StepNumberDispPanel& getBlockNumbers() noexcept             { return blockNumbers; }
    BlockChainerSeqDirButton& getDirectionButtons() noexcept    { return directionButtons; }
    juce::ComboBox& getLengthBox() noexcept                     { return lengthBox; }
    HorizontalRndRstButton& getRndRstButtons() noexcept         { return rndRstButtons; }
    juce::Label& getSnapshotCaption() noexcept                  { return snapshotCaption; }
    BlockChainerSnapshotButton& getSnapshotButtons() noexcept   { return snapshotButtons; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    GridPanel grid;
    StepNumberDispPanel stepNumbers { StepNumberDispPanel::row, 16, false };
    StepNumberDispPanel blockNumbers { StepNumberDispPanel::column, 8, true };
    BlockChainerSeqDirButton directionButtons;
    juce::ComboBox lengthBox { "Block Chainer Step Size" };
    ParamFollowingAttachments lengthAttachment;
    HorizontalRndRstButton rndRstButtons;
    juce::Label snapshotCaption;
    BlockChainerSnapshotButton snapshotButtons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BlockChainerPanel)
};
