#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class DararAudioProcessor;

/** MIDI learn in the editor. An invisible layer over the whole editor that
    takes a right-click (and only that) on any control bound to a parameter
    and offers "MIDI Learn" and "Forget MIDI" for that parameter; other
    mouse events pass through to the controls below. Controls name their
    parameter in the component property "qvParamId"; the bound ones get
    the controller and channel in their tooltips. */
class MidiLearnMouseCatcher : public juce::Component,
                              private juce::Timer
{
public:
    enum MenuItem { itemLearn = 1, itemForget = 2 };

    /** content: the components searched for controls; showMenu shows a
        menu the editor's way and reports the chosen item (0: none). */
    MidiLearnMouseCatcher (DararAudioProcessor&, juce::Component& content,
                           std::function<void (const juce::PopupMenu&, juce::Component* target, std::function<void (int)>)> showMenu);
    ~MidiLearnMouseCatcher() override;

    /** The parameter index of the control at a point of this layer, or -1. */
    int findParameterAt (juce::Point<int>) const;
    /** The menu for a parameter, as the right-click shows it. */
    juce::PopupMenu buildMenu (int parameterIndex) const;
    /** Acts on a chosen item for a parameter. */
    void perform (int item, int parameterIndex);

    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent&) override;

    /** Refreshes the tooltips of the bound controls when the bindings changed. */
    void refreshTooltips();

private:
    void timerCallback() override;
    juce::Component* findControlAt (juce::Point<int>) const;

    DararAudioProcessor& processor;
    juce::Component& content;
    std::function<void (const juce::PopupMenu&, juce::Component*, std::function<void (int)>)> showMenu;
    juce::uint32 shownGeneration = 0;
    int shownLearnTarget = -2;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiLearnMouseCatcher)
};
