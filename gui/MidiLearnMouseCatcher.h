#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class DararAudioProcessor;

/** MIDI learn in the editor: listens to the mouse over all of the editor's
    content, and a right-click on any control bound to a parameter offers
    "MIDI Learn" and "Forget MIDI" for that parameter. Controls name their
    parameter in the component property "qvParamId"; the bound ones get the
    controller and channel in their tooltips. */
class MidiLearnMouseCatcher : public juce::MouseListener,
                              private juce::Timer
{
public:
    enum MenuItem { itemLearn = 1, itemForget = 2 };

    /** content: the components searched for controls; showMenu shows a
        menu the editor's way and reports the chosen item (0: none). */
    MidiLearnMouseCatcher (DararAudioProcessor&, juce::Component& content,
                           std::function<void (const juce::PopupMenu&, juce::Component* target, std::function<void (int)>)> showMenu);
    ~MidiLearnMouseCatcher() override;

    /** Names the parameter a control is bound to, so that a right-click on
        it finds the parameter (the component property "qvParamId"). */
    static void markControl (juce::Component& control, const juce::String& parameterId);

    /** The parameter index of the control at a point of the content, or -1. */
    int findParameterAt (juce::Point<int>) const;
    /** The menu for a parameter, as the right-click shows it. */
    juce::PopupMenu buildMenu (int parameterIndex) const;
    /** Acts on a chosen item for a parameter. */
    void perform (int item, int parameterIndex);

    void mouseDown (const juce::MouseEvent&) override;

    /** Refreshes the tooltips of the bound controls when the bindings changed. */
    void refreshTooltips();

private:
    void timerCallback() override;
    juce::Component* findControlAt (juce::Point<int>) const;
    /** The parameter index a control names, or -1 (also for none). */
    int parameterOf (const juce::Component* control) const;

    DararAudioProcessor& processor;
    juce::Component& content;
    std::function<void (const juce::PopupMenu&, juce::Component*, std::function<void (int)>)> showMenu;
    std::shared_ptr<bool> aliveToken = std::make_shared<bool> (true);
    juce::uint32 shownGeneration = 0;
    int shownLearnTarget = -2;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiLearnMouseCatcher)
};
