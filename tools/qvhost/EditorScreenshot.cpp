/*
 * Parses the screenshot options, opens the editor through EditorWindowSupport, snapshots it and
 * writes the image as PNG. The snapshot is taken while the editor is still on the desktop. Both
 * the editor and the instance are released before the file is written.
 */
#include "EditorScreenshot.h"

#include "EditorWindowSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <iostream>
#include <string>

using EditorWindowSupport::fail;

namespace EditorScreenshot
{
bool isRequested (const juce::StringArray& args)
{
    return args.contains ("--screenshot");
}

juce::String helpText()
{
    return "  --screenshot FILE.png    open the plug-in's editor in a window,\n"
           "                           let it paint and save it as PNG; with\n"
           "  --size WxH               the editor's size (default 954x702) and\n"
           "  --settle MS              how long it may paint first (default 500)\n";
}

int run (const juce::StringArray& args)
{
    juce::File output;
    int width = 954, height = 702, settleMs = 500;

    // Unlike interaction mode, any other argument is an error.
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        const bool hasValue = i + 1 < args.size();

        if (arg == "--screenshot" && hasValue)
            output = juce::File::getCurrentWorkingDirectory().getChildFile (args[++i]);
        else if (arg == "--size" && hasValue)
        {
            if (! EditorWindowSupport::parseSize (args[++i], width, height))
                return fail ("--size needs WxH", 1);
        }
        else if (arg == "--settle" && hasValue)
            settleMs = args[++i].getIntValue();
        else
            return fail ("screenshot mode: unexpected argument " + arg, 1);
    }

    if (output == juce::File() || width <= 0 || height <= 0 || settleMs < 0)
        return fail ("screenshot mode needs --screenshot FILE.png and a size WxH", 1);

    EditorWindowSupport::EditorWindow window;
    const auto error = EditorWindowSupport::openEditorWindow (window, width, height, settleMs);

    if (error.isNotEmpty())
        return fail ("screenshot mode: " + error, 2);

    auto& editor = window.editor;

    // The snapshot includes child components at scale 1, so its pixel size matches the editor's
    // bounds.
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    editor->removeFromDesktop();
    editor.reset();
    window.instance.reset();

    // An editor that keeps its own size, say 800 x 600 when 954 x 702 was asked, fails here with
    // status 2 and no image is saved.
    if (image.getWidth() != width || image.getHeight() != height)
        return fail ("the editor is " + juce::String (image.getWidth()) + " x " + juce::String (image.getHeight())
                     + ", not the size asked for", 2);

    output.getParentDirectory().createDirectory();
    // JUCE's FileOutputStream appends to an existing file, so the old file is deleted first.
    output.deleteFile();
    juce::FileOutputStream stream (output);
    juce::PNGImageFormat png;

    if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
        return fail ("cannot write " + output.getFullPathName(), 2);

    std::cout << "saved " << width << " x " << height << " editor to " << output.getFullPathName() << std::endl;
    return 0;
}
} // namespace EditorScreenshot
