#pragma once

#include "gui/DaRAR_GuiCommon.h"
#include "gui/panels/ComboBoxItemIdAttachment.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include "gui/panels/KeyboardStatePoll.h"

#include <memory>

/** Fills combo boxes with the fixed name lists of the play panels. */
class QvRUNE_ComboBox_MenuItemHandler
{
public:
    virtual ~QvRUNE_ComboBox_MenuItemHandler() = default;

    /** Items 1..12: "C" .. "B". */
    static void addRootNames (juce::ComboBox&);
    /** Items 1..23: the scale names, item k being row k - 1 of the scale table. */
    static void addScaleNames (juce::ComboBox&);
};

/** Root and scale boxes over a one-octave keyboard that shows the pitch
    classes of the chosen scale on the chosen root. */
class RootScalePanel : public DaRAR_GuiCommon,
                       public QvRUNE_ComboBox_MenuItemHandler
{
public:
    explicit RootScalePanel (juce::AudioProcessorValueTreeState& state);
    ~RootScalePanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;
    bool refreshTick() override   { timerCallback(); keyboardStatePoll (keyboard).timerCallback(); return false; }
    void handleAsyncUpdate() override;

    juce::MidiKeyboardState& getKeyboardState() noexcept        { return keyboardState; }
    juce::MidiKeyboardComponent& getKeyboard() noexcept         { return keyboard; }
    juce::ComboBox& getRootBox() noexcept                       { return rootBox; }
    juce::ComboBox& getScaleBox() noexcept                      { return scaleBox; }

private:
    juce::MidiKeyboardState keyboardState;
    juce::MidiKeyboardComponent keyboard;
    juce::ComboBox rootBox, scaleBox;
    std::unique_ptr<ComboBoxItemIdAttachment> rootAttachment, scaleAttachment;
    int lastRoot = -1, lastScale = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RootScalePanel)
};
