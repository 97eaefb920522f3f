#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** "Random Seed" on the "Setting" tab: a number box for the instance's
    seed of the playback's random draws ("Off" for 0) and a dice button that
    picks a new one. The row shows a Value the processor keeps up to date and
    hands every change to a callback. */
class RandomSeedRow : public juce::Component,
                      private juce::Value::Listener
{
public:
    RandomSeedRow();
    ~RandomSeedRow() override;

    /** The seed to show, and what to call with a seed the user chose. */
    void bind (const juce::Value& seed, std::function<void (juce::int64)> onChosen);

    /** The text the box shows for a seed. */
    static juce::String textFor (juce::int64 seed);
    /** The seed a typed text names: digits up to the largest seed, or "Off"
        and nothing for 0; -1 for anything else. */
    static juce::int64 parse (const juce::String& text);
    /** A new seed from 1 to 999999, never `current`. */
    static juce::int64 pickNewSeed (juce::int64 current, juce::Random&);

    juce::Label& getSeedBox() noexcept          { return seedBox; }
    juce::Button& getDiceButton() noexcept      { return diceButton; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    class DiceButton : public juce::Button
    {
    public:
        DiceButton() : juce::Button ("Dice") {}
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    };

    void valueChanged (juce::Value&) override;
    void choose (juce::int64 seed);

    juce::Label seedBox;
    DiceButton diceButton;
    juce::Value seedValue;
    std::function<void (juce::int64)> chosen;
    juce::Random dice;
    juce::Rectangle<int> captionArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RandomSeedRow)
};
