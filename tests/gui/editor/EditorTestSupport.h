#pragma once

#include "gui/DararAudioProcessorEditor.h"
#include "plugin/DararAudioProcessor.h"

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace edtest
{
/** Runs the message loop (timers, async updates, repaints) on this thread for a while. */
void runMessageLoop (int milliseconds);

/** Runs the message loop until the condition holds or the time is up; true when it held. */
bool runMessageLoopUntil (int timeoutMs, const std::function<bool()>& condition);

/** Everything a launcher was asked to open, instead of opening it. */
struct LaunchLog
{
    std::vector<juce::URL> pages;
    std::vector<juce::File> folders;

    DararAudioProcessorEditor::ExternalLauncher launcher();
};

/** A processor and its real editor, optionally in a window on the desktop. */
class EditorFixture : public ::testing::Test
{
protected:
    void TearDown() override;

    /** Creates the editor; with inWindow it is shown on the desktop and
        painted once. */
    void openEditor (bool inWindow);
    void closeEditor();

    /** Skips the test when there is no display to open a window on. */
    bool skipWithoutDisplay();

    DararAudioProcessorEditor& editor()   { return *editorPtr; }
    DaRAR_GuiMain& gui()                  { return *editorPtr->getMainGui(); }

    /** Clicks a button with this component ID through the editor's listener. */
    void click (const juce::String& componentId);
    /** Chooses an item of a combo box with this component ID. */
    void choose (const juce::String& componentId, int itemId);

    /** One pointer event at a point of a component of the editor in its
        window, through the window's peer as the windowing system sends it;
        the message loop then runs for settleMs. */
    void pointer (juce::Component& target, juce::Point<float> local, bool buttonDown, int settleMs = 5);
    /** A move there, a press and a release of the left button, as pointer events. */
    void pressAt (juce::Component& target, juce::Point<float> local, int settleMs = 5);

    float value (int index)   { return processor->getParamValueAt (index); }

    /** Writes the processor's state as a preset whose first pitch step holds
        the given value (0..11), leaving the processor as it was. */
    juce::File writePitchPreset (const juce::File& file, int pitch);
    /** The first pitch step of block 1 (0..11): which preset is loaded. */
    int firstPitch();

    std::unique_ptr<DararAudioProcessor> processor { std::make_unique<DararAudioProcessor>() };
    std::unique_ptr<DararAudioProcessorEditor> editorPtr;
    LaunchLog launched;
};

/** The editor's whole area as it is painted, as an image. */
juce::Image snapshot (juce::Component&);

/** Writes an image as PNG; true on success. */
bool writePng (const juce::Image&, const juce::File&);
} // namespace edtest
