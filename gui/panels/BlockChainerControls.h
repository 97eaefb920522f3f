#pragma once

#include "gui/DaRAR_GuiCommon.h"
#include "gui/panels/ParamFollowingAttachments.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

/** A row of buttons under a transparent slider bound to a choice parameter:
    a press or drag anywhere on the row moves the slider, which snaps to the
    button under the pointer; a timer lights the button of the current value.
    SnapSliderType is the snap slider that turns the position into an index.
*/
template <typename SnapSliderType, int numButtons>
class BlockChainerButtonRow : public DaRAR_GuiCommon
{
public:
    BlockChainerButtonRow (juce::AudioProcessorValueTreeState&, const juce::String& parameterId,
                           const juce::StringArray& texts, const juce::String& sliderName, int refreshMs);
    ~BlockChainerButtonRow() override;

    /** The button that is lit, or -1. */
    int getLitButton() const;

    juce::Slider& getSlider() noexcept                  { return slider; }
    juce::TextButton& getButton (int index)             { return buttons[(size_t) index]; }

    void timerCallback() override;
    bool refreshTick() override   { const int before = lastShown; timerCallback(); return lastShown != before; }

protected:
    std::array<juce::TextButton, (size_t) numButtons> buttons;
    SnapSliderType slider;

private:
    ParamFollowingAttachments attachment;
    int lastShown = -1;
};

//==============================================================================
/** The six chain directions: ">", "<", "><1", "><2", "R1", "R2". */
class BlockChainerSeqDirButton : public BlockChainerButtonRow<DaRAR_GuiCommon::SnapSlider_BlockChainerSeqDir, 6>
{
public:
    static constexpr int refreshMs = 100;

    explicit BlockChainerSeqDirButton (juce::AudioProcessorValueTreeState&);

    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BlockChainerSeqDirButton)
};

/** The eight chain snapshots "1" .. "8". */
class BlockChainerSnapshotButton : public BlockChainerButtonRow<DaRAR_GuiCommon::SnapSlider_Snapshot, 8>
{
public:
    static constexpr int refreshMs = 33;

    explicit BlockChainerSnapshotButton (juce::AudioProcessorValueTreeState&);

    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BlockChainerSnapshotButton)
};

//==============================================================================
/** The chain's random ("R", "rnd_blockchainer") and reset ("C",
    "rst_blockchainer") buttons, side by side; the editor acts on them.
*/
class HorizontalRndRstButton : public DaRAR_GuiCommon
{
public:
    explicit HorizontalRndRstButton (juce::Button::Listener* editorButtonListener);
    ~HorizontalRndRstButton() override;

    juce::TextButton& getButton (int index)             { return buttons[(size_t) index]; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    std::array<juce::TextButton, 2> buttons;
    juce::Button::Listener* listener = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HorizontalRndRstButton)
};
