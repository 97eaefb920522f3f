#pragma once

#include "gui/DaRAR_GuiCommon.h"

#include <array>

/** The translucent column over a block's lanes that marks the playing step.
    Its columns follow the pitch lane's bars, whose width and positions it
    reads; it takes no clicks itself. */
class SeqBlock_StepLed : public DaRAR_GuiCommon
{
public:
    static constexpr int numSteps = 8;
    static constexpr juce::uint32 columnArgb = 0x30ff9999;

    explicit SeqBlock_StepLed (int blockIndex);

    /** The pitch lane's bar width and bar positions (lane coordinates, which
        are this component's: both span the same columns of the panel). */
    void setGeometrySources (const int* barWidthSource, const std::array<int, numSteps>* positionSource);

    /** -1 lights nothing. The owner repaints. */
    void setLitStep (int step) noexcept     { litStep = step; }
    int getLitStep() const noexcept         { return litStep; }

    /** The step recording writes next, framed in red; -1 shows none. Repaints. */
    void setCursorStep (int step);
    int getCursorStep() const noexcept      { return cursorStep; }
    static constexpr juce::uint32 cursorArgb = 0xdde23a3a;

    /** Stores a new step count, recomputes the columns and repaints; nothing if unchanged. */
    void setStepCount (int n);
    int getStepCount() const noexcept       { return stepCount; }

    /** Columns are computed from the pitch lane once it has been laid out;
        before that a stand-in geometry is used and a reset stays pending. */
    void recomputeColumns();
    bool isResetPending() const noexcept    { return resetPending; }
    void clearResetPending() noexcept       { resetPending = false; }

    int getColumnX (int step) const noexcept   { return columnX[(size_t) step]; }
    int getColumnWidth() const noexcept        { return columnWidth; }
    int getBlockIndex() const noexcept         { return blockIndex; }

    /** The area that paint fills, empty when nothing is lit. */
    juce::Rectangle<int> getLitArea() const;
    /** The column of a step (0..7), empty for any other. */
    juce::Rectangle<int> getColumnArea (int step) const;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    int stepCount = 4;
    int litStep = -1;
    int cursorStep = -1;
    const int blockIndex;
    std::array<int, numSteps> columnX {};
    int columnWidth = 0, columnHeight = 0;
    const int* barWidthSource = nullptr;
    const std::array<int, numSteps>* positionSource = nullptr;
    bool resetPending = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SeqBlock_StepLed)
};
