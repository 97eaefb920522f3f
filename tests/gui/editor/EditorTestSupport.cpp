/*
 * Helpers shared by the editor tests. A message pump runs this thread's queue for a fixed time or
 * until a condition holds. A launcher records URLs and folders instead of opening them. A fixture
 * owns a processor and its editor and drives the editor in one of two ways: through its listener
 * callbacks, using throwaway buttons and combo boxes, or through the window's peer, using real
 * pointer events. pointer and pressAt therefore need openEditor(true) to have put the editor on
 * the desktop first. snapshot and writePng turn what a component paints into PNG files.
 */
#include "EditorTestSupport.h"

#include "GuiTestSupport.h"

#include "engine/ParamIndex.h"
#include "state/PresetFileActions.h"

using namespace juce;

namespace juce
{
// JUCE's own message pump (what runDispatchLoopUntil uses where modal loops are allowed).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace edtest
{
void runMessageLoop (int milliseconds)
{
    runMessageLoopUntil (milliseconds, [] { return false; });
}

// The condition is checked before each message, so a condition that already holds returns at once
// without dispatching anything. When the queue is empty the loop sleeps 1 ms rather than spinning.
// The final check after the deadline lets a message handled in the last pass still count.
bool runMessageLoopUntil (int timeoutMs, const std::function<bool()>& condition)
{
    const auto end = Time::getMillisecondCounterHiRes() + timeoutMs;

    while (Time::getMillisecondCounterHiRes() < end)
    {
        if (condition())
            return true;

        if (! dispatchNextMessageOnSystemQueue (true))
            Thread::sleep (1);
    }

    return condition();
}

DararAudioProcessorEditor::ExternalLauncher LaunchLog::launcher()
{
    // Both lambdas capture this, so the launcher must not outlive the log. Both return true, so
    // the editor carries on as if the page or folder had opened.
    return { [this] (const URL& url) { pages.push_back (url); return true; },
             [this] (const File& folder) { folders.push_back (folder); return true; } };
}

//==============================================================================
void EditorFixture::TearDown()
{
    // The editor refers to the processor, so it is destroyed before the processor is reset.
    closeEditor();
    processor.reset();
}

bool EditorFixture::skipWithoutDisplay()
{
    return ! qvtest::hasDisplay();
}

void EditorFixture::openEditor (bool inWindow)
{
    editorPtr = std::make_unique<DararAudioProcessorEditor> (*processor);
    editorPtr->setExternalLauncher (launched.launcher());

    if (inWindow)
    {
        editorPtr->setOpaque (true);
        editorPtr->addToDesktop (ComponentPeer::windowIsResizable);
        editorPtr->setTopLeftPosition (20, 20);
        editorPtr->setVisible (true);
        runMessageLoop (100);
    }
}

void EditorFixture::closeEditor()
{
    if (editorPtr != nullptr)
    {
        if (editorPtr->isOnDesktop())
            editorPtr->removeFromDesktop();

        editorPtr.reset();
    }
}

File EditorFixture::writePitchPreset (const File& file, int pitch)
{
    // Pitch values are normalised over 0..11. Pitch 3 is stored as 3 / 11 ≈ 0.2727, and firstPitch
    // turns it back into roundToInt (0.2727 * 11) = 3.
    const int i = ParamIndex::stepParam (0, ParamIndex::pitch, 0);
    const auto old = value (i);
    processor->setParamValueAt (i, (float) pitch / 11.0f);
    processor->setPresetName (file.getFileNameWithoutExtension());
    EXPECT_TRUE (PresetFileActions::writePresetFile (*processor, file));
    // Restoring the old value means only the written file carries the pitch, not the live
    // processor.
    processor->setParamValueAt (i, old);
    return file;
}

int EditorFixture::firstPitch()
{
    return roundToInt (value (ParamIndex::stepParam (0, ParamIndex::pitch, 0)) * 11.0f);
}

void EditorFixture::click (const String& componentId)
{
    // Only this temporary button's component ID is set before it reaches buttonClicked, so the ID
    // alone has to select the editor's action.
    TextButton button;
    button.setComponentID (componentId);
    editor().buttonClicked (&button);
}

void EditorFixture::pointer (Component& target, Point<float> local, bool buttonDown, int settleMs)
{
    auto* peer = editor().getPeer();
    ASSERT_NE (peer, nullptr);
    // The peer takes positions relative to its own component, so the point is converted from
    // target's coordinates into the editor's.
    peer->handleMouseEvent (MouseInputSource::InputSourceType::mouse, editor().getLocalPoint (&target, local),
                            buttonDown ? ModifierKeys (ModifierKeys::leftButtonModifier) : ModifierKeys(),
                            MouseInputSource::defaultPressure, MouseInputSource::defaultOrientation,
                            Time::currentTimeMillis());
    runMessageLoop (settleMs);
}

void EditorFixture::pressAt (Component& target, Point<float> local, int settleMs)
{
    // Up, down, up: the first event moves the pointer to the spot with no button held, so the
    // press that follows lands on the component under it.
    for (const bool down : { false, true, false })
        pointer (target, local, down, settleMs);
}

void EditorFixture::choose (const String& componentId, int itemId)
{
    ComboBox box;
    box.setComponentID (componentId);

    for (int i = 1; i <= 16; ++i)
        box.addItem (String (i), i);

    box.setSelectedId (itemId, dontSendNotification);
    editor().comboBoxChanged (&box);
}

//==============================================================================
Image snapshot (Component& c)
{
    // Renders the whole local area at scale 1, children included, so the image has one pixel per
    // component unit.
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

bool writePng (const Image& image, const File& file)
{
    // The parent folder is made first, and any old file is deleted. FileOutputStream appends to an
    // existing file, so without the delete the PNG would follow the old bytes.
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    FileOutputStream out (file);

    if (! out.openedOk())
        return false;

    PNGImageFormat png;
    return png.writeImageToStream (image, out);
}
} // namespace edtest
