/*
 * Builds the standalone program's window. A Content component stacks the transport strip over the
 * processor's editor, takes its size from the editor and follows it whenever the editor resizes
 * itself. The window shows Content without owning it and quits the application when closed. Ctrl+S
 * (Cmd on macOS) calls the save function and shows the text it returns in the strip.
 */
#include "JackMainWindow.h"
#include "gui/Palette.h"

JackMainWindow::Content::Content (juce::AudioProcessor& p, JackSession& session)
    : strip (session), processor (p)
{
    addAndMakeVisible (strip);
    // The processor may give no editor, and then the content is only the strip, 720 pixels wide.
    editor.reset (processor.createEditorIfNeeded());

    if (editor != nullptr)
    {
        addAndMakeVisible (*editor);
        setSize (editor->getWidth(), editor->getHeight() + TransportStrip::height);
    }
    else
    {
        setSize (720, TransportStrip::height);
    }
}

JackMainWindow::Content::~Content()
{
    editor.reset();   // before the strip, while the processor is alive
}

void JackMainWindow::Content::resized()
{
    strip.setBounds (0, 0, getWidth(), TransportStrip::height);

    if (editor != nullptr)
        editor->setTopLeftPosition (0, TransportStrip::height);
}

void JackMainWindow::Content::childBoundsChanged (juce::Component* child)
{
    // The editor's own resize corner sets its size; the window follows.
    if (child == editor.get() && editor != nullptr)
        setSize (editor->getWidth(), editor->getHeight() + TransportStrip::height);
}

//==============================================================================
JackMainWindow::JackMainWindow (juce::AudioProcessor& processor, JackSession& session, std::function<juce::String()> saveState)
    : juce::DocumentWindow ("QV-KRT_free", juce::Colour (Palette::window), juce::DocumentWindow::allButtons),
      content (processor, session),
      save (std::move (saveState))
{
    setUsingNativeTitleBar (true);
    // Content is a member, so the window must not delete it; the destructor detaches it before the
    // member is destroyed.
    setContentNonOwned (&content, true);
    setResizable (false, false);
    addKeyListener (this);
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
}

JackMainWindow::~JackMainWindow()
{
    removeKeyListener (this);
    clearContentComponent();
}

void JackMainWindow::closeButtonPressed()
{
    juce::JUCEApplicationBase::quit();
}

bool JackMainWindow::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // The shortcut is consumed even when no save function was given, so it never reaches other
    // listeners.
    if (key == juce::KeyPress ('s', juce::ModifierKeys::commandModifier, 0))
    {
        if (save)
            showMessage (save());

        return true;
    }

    return false;
}
