#include "EditorScreenshot.h"

#include "EditorWindowSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <iostream>
#include <string>

using EditorWindowSupport::fail;
using EditorWindowSupport::runMessageLoop;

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

    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        return fail ("screenshot mode needs a display (run it under xvfb-run)", 2);

    std::unique_ptr<juce::AudioProcessor> instance (createPluginFilter());

    if (instance == nullptr)
        return fail ("cannot create the plug-in", 2);

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());

    if (editor == nullptr)
        return fail ("the plug-in has no editor", 2);

    editor->setSize (width, height);
    editor->setOpaque (true);
    editor->addToDesktop (juce::ComponentPeer::windowIsResizable);
    editor->setVisible (true);
    runMessageLoop (settleMs);

    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    editor->removeFromDesktop();
    editor.reset();
    instance.reset();

    if (image.getWidth() != width || image.getHeight() != height)
        return fail ("the editor is " + juce::String (image.getWidth()) + " x " + juce::String (image.getHeight())
                     + ", not the size asked for", 2);

    output.getParentDirectory().createDirectory();
    output.deleteFile();
    juce::FileOutputStream stream (output);
    juce::PNGImageFormat png;

    if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
        return fail ("cannot write " + output.getFullPathName(), 2);

    std::cout << "saved " << width << " x " << height << " editor to " << output.getFullPathName() << std::endl;
    return 0;
}
} // namespace EditorScreenshot
