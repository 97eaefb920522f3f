#pragma once

#include "gui/panels/MultiSliderLanes.h"
#include "gui/panels/MultiSlider_Pitch.h"
#include "gui/panels/SeqBlock_StepLed.h"
#include "gui/panels/SeqDirButton.h"
#include "gui/panels/SnapshotButton.h"
#include "gui/panels/StepValueRndRstPanel.h"
#include "gui/panels/StepRecBadge.h"
#include "gui/panels/StepValueShiftArrow.h"

#include <array>
#include <memory>

/** The panel of one sequence block: its six step lanes, the highlight of the
    playing step and the block's own controls (direction, step size, step
    rotation, snapshots, per-lane random and reset). Every control is bound to
    a parameter of the block, so the panel keeps no musical state itself. */
class SeqBlock : public DaRAR_GuiCommon
{
public:
    static constexpr int refreshMs = 33;
    static constexpr int numNormalLanes = 4;

    /** Where every child goes at a given panel size. */
    struct Layout
    {
        juce::Rectangle<int> directionButtons, stepSizeBox, shiftArrows, snapshotButtons, rndRstPanel;
        juce::Rectangle<int> pitchLane, octLane;
        std::array<juce::Rectangle<int>, numNormalLanes> normalLanes;   // velocity, gate, probability, aux
        juce::Rectangle<int> stepLed, badge;

        static Layout compute (int width, int height);
    };

    /** playingStep and playingBlock read the engine's current step and the
        chainer's current block (0-based); both are polled by the timer. */
    SeqBlock (juce::AudioProcessorValueTreeState&, juce::Button::Listener* buttonListener, int blockIndex,
              DisplayIntSource playingStep, DisplayIntSource playingBlock,
              const juce::Value& rootValue, const juce::Value& scaleValue, const juce::Value& transpositionValue);
    ~SeqBlock() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void comboBoxChanged (juce::ComboBox*) override;
    void handleAsyncUpdate() override;
    void timerCallback() override;
    bool refreshTick() override   { const int before = lastShownStep; timerCallback(); return lastShownStep != before; }

    int getBlockIndex() const noexcept                  { return blockIndex; }
    SeqDirButton& getDirectionButtons() noexcept        { return *directionButtons; }
    StepValueShiftArrow& getShiftArrows() noexcept      { return *shiftArrows; }
    juce::ComboBox& getStepSizeBox() noexcept           { return *stepSizeBox; }
    SnapshotButton& getSnapshotButtons() noexcept       { return *snapshotButtons; }
    StepValueRndRstPanel& getRndRstPanel() noexcept     { return *rndRstPanel; }
    MultiSlider_Pitch& getPitchLane() noexcept          { return *pitchLane; }
    MultiSlider_Oct& getOctLane() noexcept              { return *octLane; }
    /** Velocity, gate, probability, aux for 0..3. */
    MultiSlider_Normal& getNormalLane (int i)           { return *normalLanes[(size_t) i]; }
    SeqBlock_StepLed& getStepLed() noexcept             { return *stepLed; }
    int getLastShownStep() const noexcept               { return lastShownStep; }

    /** Step recording: which block records (-1: none) and the step it
        writes next, both polled by the timer, and the badge's switch. */
    void setStepRecording (DisplayIntSource recordingBlock, DisplayIntSource cursor, std::function<void (bool)> setRecording);
    StepRecBadge& getStepRecBadge() noexcept            { return *stepRecBadge; }

    /** The badge square that shows the block number. */
    juce::Rectangle<int> getBadgeArea() const    { return Layout::compute (getWidth(), getHeight()).badge; }

private:
    const int blockIndex;
    std::unique_ptr<SeqDirButton> directionButtons;
    std::unique_ptr<StepValueShiftArrow> shiftArrows;
    std::unique_ptr<juce::ComboBox> stepSizeBox;
    std::unique_ptr<ParamFollowingAttachments> stepSizeAttachment;
    std::unique_ptr<SnapshotButton> snapshotButtons;
    std::unique_ptr<StepValueRndRstPanel> rndRstPanel;
    std::unique_ptr<MultiSlider_Pitch> pitchLane;
    std::unique_ptr<MultiSlider_Oct> octLane;
    std::array<std::unique_ptr<MultiSlider_Normal>, numNormalLanes> normalLanes;
    std::unique_ptr<SeqBlock_StepLed> stepLed;
    std::unique_ptr<StepRecBadge> stepRecBadge;

    DisplayIntSource playingStep, playingBlock;
    DisplayIntSource recordingBlock, recordCursor;
    int lastShownStep = -1;
    bool cleared = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SeqBlock)
};
