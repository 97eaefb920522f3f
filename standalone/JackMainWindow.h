#pragma once

#include "TransportStrip.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/** The program's window: the transport strip above the plug-in's editor.
    The editor keeps its own resize corner and aspect ratio, as in a host,
    and the window follows its size. Ctrl+S saves the state; closing the
    window ends the program. */
class JackMainWindow : public juce::DocumentWindow,
                       private juce::KeyListener
{
public:
    JackMainWindow (juce::AudioProcessor&, JackSession&, std::function<juce::String()> saveState);
    ~JackMainWindow() override;

    void closeButtonPressed() override;
    void showMessage (const juce::String& m)             { content.strip.showMessage (m); }

private:
    using juce::DocumentWindow::keyPressed;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;

    struct Content : public juce::Component
    {
        Content (juce::AudioProcessor&, JackSession&);
        ~Content() override;

        void resized() override;
        void childBoundsChanged (juce::Component*) override;

        TransportStrip strip;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        juce::AudioProcessor& processor;
    };

    Content content;
    std::function<juce::String()> save;
};
