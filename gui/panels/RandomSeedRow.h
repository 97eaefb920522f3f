#pragma once

#include "gui/DaRAR_GuiCommon.h"
#include "gui/panels/CheckedTextBox.h"

#include <functional>

/** "Random Seed" on the "Setting" tab: a caption, a text box for the
    instance's seed of the playback's random draws ("Off" for 0) and a dice
    button that picks a new one. The row shows a Value the processor keeps
    up to date and hands every change to a callback. A typed text that names
    no seed is refused where it is typed: the caption shows what the box
    takes until the text is mended or dropped. */
class RandomSeedRow : public DaRAR_GuiCommon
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
    /** Why a typed text names no seed (a short hint), or empty when it does. */
    static juce::String refusalFor (const juce::String& text);
    /** A new seed from 1 to 999999, never `current`. */
    static juce::int64 pickNewSeed (juce::int64 current, juce::Random&);

    CheckedTextBox& getSeedBox() noexcept       { return seedBox; }
    juce::Button& getDiceButton() noexcept      { return diceButton; }
    juce::Label& getCaption() noexcept          { return caption; }
    /** The hint the row shows in place of its caption; empty when none. */
    juce::String getHint() const                { return seedBox.getHint(); }

    void paint (juce::Graphics&) override;
    void resized() override;
    void valueChanged (juce::Value&) override;

    /** The dice: a die's face whose pips stay apart at every size (five
        pips when there is room, fewer on a small face). */
    class DiceButton : public juce::Button
    {
    public:
        DiceButton() : juce::Button ("Dice") {}
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;

        /** The pips' squares on a face of this side, whole pixels apart. */
        static juce::Array<juce::Rectangle<int>> pipsFor (int side);
    };

private:
    void choose (juce::int64 seed);
    void showHint (const juce::String&);

    juce::Label caption;
    CheckedTextBox seedBox { "Random Seed" };
    DiceButton diceButton;
    juce::Value seedValue;
    std::function<void (juce::int64)> chosen;
    juce::Random dice;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RandomSeedRow)
};
