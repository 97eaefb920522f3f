#pragma once

#include "gui/panels/MultiSlider_MouseCover.h"
#include "gui/panels/ParamFollowingAttachments.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

/** One chain step of the block chainer grid: a column of eight cells over a
    slider bound to the step's parameter. The column takes no mouse input
    itself; the grid draws into its slider. Values 0, 1 and 2 light the
    bottom, second and third cell from the bottom; the larger values that the
    parameter can hold play block 3 and light the third cell as well.
*/
class GridSlider : public DaRAR_GuiCommon
{
public:
    static constexpr int numCells = 8;

    /** stepIndex 0..15 binds "blockchainer_step" stepIndex + 1; beat columns draw brighter frames. */
    GridSlider (juce::AudioProcessorValueTreeState&, int stepIndex, bool isBeatColumn);
    ~GridSlider() override;

    /** Sets the step value as a drag on the grid does: the parameter follows asynchronously. */
    void setStepValue (int value);

    /** The cell (0 = top) that is lit, or -1. */
    int getLitCell() const;

    juce::Slider& getSlider() noexcept                  { return slider; }
    juce::TextButton& getCell (int index)               { return cells[(size_t) index]; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void sliderValueChanged (juce::Slider*) override;
    void handleAsyncUpdate() override;

private:
    std::array<juce::TextButton, numCells> cells;
    SnapSlider_Grid slider;
    ParamFollowingAttachments attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GridSlider)
};

//==============================================================================
/** The translucent highlight over the chain step that is playing. */
class BlockChainer_StepLed : public DaRAR_GuiCommon
{
public:
    static constexpr int numColumns = 16;
    static constexpr juce::uint32 highlightArgb = 0x45ff9999;

    BlockChainer_StepLed();

    /** -1 (or any index outside the grid) shows nothing. */
    void setLitStep (int step) noexcept     { litStep = step; }
    int getLitStep() const noexcept         { return litStep; }

    /** The area that the highlight fills for a step, in grid units. */
    static juce::Rectangle<int> columnArea (int step);

    void paint (juce::Graphics&) override;
    void resized() override {}

private:
    int litStep = -1;
    static constexpr std::array<int, numColumns> columnX { 4, 76, 150, 223, 298, 369, 442, 512,
                                                           586, 658, 728, 800, 874, 940, 1014, 1085 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BlockChainer_StepLed)
};

//==============================================================================
/** The block chainer's grid: 16 columns, one per chain step. Pressing or
    dragging anywhere over it sets the column under the pointer to the block
    given by the height, so a drag draws a chain. It works in its own units
    (1170 x 600) and is scaled by its owner.
*/
class GridPanel : public MultiSlider_MouseCover
{
public:
    static constexpr int numSteps = 16;
    static constexpr int refreshMs = 33;

    GridPanel (juce::AudioProcessorValueTreeState&, DisplayIntSource currentChainStep);
    ~GridPanel() override;

    /** The step value that a press at this point of the grid sets: {column, value}. */
    static std::pair<int, int> valueAt (juce::Point<int> position, int width, int height);

    void handleCoverMouse (const juce::MouseEvent&) override;

    GridSlider& getColumn (int index)                   { return *columns[(size_t) index]; }
    BlockChainer_StepLed& getHighlight() noexcept       { return highlight; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;
    bool refreshTick() override   { const int before = lastShownStep; timerCallback(); return lastShownStep != before; }

private:
    std::array<std::unique_ptr<GridSlider>, numSteps> columns;
    BlockChainer_StepLed highlight;
    DisplayIntSource currentChainStep;
    int lastShownStep = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GridPanel)
};
