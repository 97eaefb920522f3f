#pragma once

#include "gui/DaRAR_GuiCommon.h"
#include "gui/panels/NumbBox.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

/** Five number boxes with the depths at which the lane random buttons change
    the pitch, velocity, gate, probability and aux steps. */
class RndRangePanel : public DaRAR_GuiCommon
{
public:
    explicit RndRangePanel (juce::AudioProcessorValueTreeState& state);
    ~RndRangePanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int numBoxes = 5;
    NumbBox& getBox (int i) noexcept    { return *boxes[(size_t) i]; }

private:
    juce::Label caption;
    std::array<std::unique_ptr<NumbBox>, numBoxes> boxes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RndRangePanel)
};
