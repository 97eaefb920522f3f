#include "CheckedTextBox.h"

using namespace juce;

CheckedTextBox::CheckedTextBox (const String& name)
    : Label (name)
{
    setEditable (true, true, false);
    setJustificationType (Justification::centred);
    setMouseCursor (MouseCursor::IBeamCursor);
}

String CheckedTextBox::checked (const String& text) const
{
    return check != nullptr ? check (text) : String();
}

void CheckedTextBox::setHint (const String& newHint)
{
    if (newHint == hint)
        return;

    hint = newHint;
    setColour (Label::outlineColourId, hint.isEmpty() ? Colour (Palette::transparent) : hintColour);

    if (auto* ed = getCurrentTextEditor())
    {
        if (hint.isEmpty())
            ed->removeColour (TextEditor::focusedOutlineColourId);
        else
            ed->setColour (TextEditor::focusedOutlineColourId, hintColour);

        ed->repaint();
    }

    repaint();

    if (onHintChanged != nullptr)
        onHintChanged (hint);
}

TextEditor* CheckedTextBox::createEditorComponent()
{
    auto* ed = Label::createEditorComponent();
    ed->setJustification (getJustificationType());
    ed->setIndents (0, 0);
    ed->setBorder ({});
    ed->setScrollbarsShown (false);

    // Only the box's own colours: the look-and-feel gives the rest.
    ed->removeColour (TextEditor::focusedOutlineColourId);
    ed->removeColour (TextEditor::outlineColourId);
    return ed;
}

void CheckedTextBox::textEditorTextChanged (TextEditor& ed)
{
    // Checked as it is typed; the label then also sees a loss of focus here.
    if (ed.hasKeyboardFocus (true))
        setHint (checked (ed.getText()));

    Label::textEditorTextChanged (ed);
}

void CheckedTextBox::textEditorReturnKeyPressed (TextEditor& ed)
{
    const auto refusal = checked (ed.getText());

    if (refusal.isEmpty())
    {
        setHint ({});
        Label::textEditorReturnKeyPressed (ed);
        return;
    }

    setHint (refusal);

    // Return on a refused text keeps it open for mending; when the focus
    // went elsewhere the box shows its value again and keeps the hint.
    if (! ed.hasKeyboardFocus (true))
        Label::textEditorEscapeKeyPressed (ed);
}

void CheckedTextBox::textEditorEscapeKeyPressed (TextEditor& ed)
{
    setHint ({});
    Label::textEditorEscapeKeyPressed (ed);
}

void CheckedTextBox::inputAttemptWhenModal()
{
    // A click outside the open box: a refused text is dropped, its hint stays.
    if (auto* ed = getCurrentTextEditor())
    {
        if (const auto refusal = checked (ed->getText()); refusal.isNotEmpty())
        {
            setHint (refusal);
            Label::textEditorEscapeKeyPressed (*ed);
            return;
        }
    }

    Label::inputAttemptWhenModal();
}
