#pragma once

#include "gui/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** An editable text box whose input is checked where it is typed.

    While the user types, `check` looks at the text: an empty answer accepts
    it, anything else is a short hint saying what the box takes. A refused
    text is never applied: Return keeps the box open on it with the hint
    shown and the box outlined in the hint colour; a click elsewhere, moving
    the focus away or Escape puts back the value it showed before, and only
    Escape takes the hint away. Accepted text is applied as a label's text always is (its
    onTextChange). */
class CheckedTextBox : public juce::Label
{
public:
    explicit CheckedTextBox (const juce::String& name = {});

    /** Empty for a text the box takes, else the hint to show. */
    std::function<juce::String (const juce::String&)> check;
    /** Called whenever the hint changes; an empty hint means none. */
    std::function<void (const juce::String& hint)> onHintChanged;

    const juce::String& getHint() const noexcept    { return hint; }
    /** Shows a hint (or none) as if typed text had caused it. */
    void setHint (const juce::String&);

    void setHintColour (juce::Colour c)             { hintColour = c; }
    juce::Colour getHintColour() const noexcept     { return hintColour; }

    void mouseEnter (const juce::MouseEvent&) override   { repaint(); }
    void mouseExit (const juce::MouseEvent&) override    { repaint(); }

protected:
    juce::TextEditor* createEditorComponent() override;
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void inputAttemptWhenModal() override;

private:
    juce::String checked (const juce::String& text) const;

    juce::String hint;
    juce::Colour hintColour { Palette::error };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CheckedTextBox)
};
