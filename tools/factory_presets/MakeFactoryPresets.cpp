// Makes the factory preset bank from its recipes: each preset is the state of
// a fresh processor after the recipe's settings, saved as a preset file is,
// with the recipe's one-line description as an extra attribute that loaders
// ignore. The bank in the repository is this tool's output; a test checks
// that it still is.
//
//   qvkrt_make_factory_presets RECIPES OUTPUT-FOLDER     write the bank
//   qvkrt_make_factory_presets RECIPES --check FOLDER [README]
//                                      compare, exit 1 on a difference (and on
//                                      a preset the README's table lacks)
//   qvkrt_make_factory_presets RECIPES --list            one Markdown table row per preset

#include "FactoryPresetRecipes.h"

#include "plugin/DararAudioProcessor.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>

namespace
{
    int fail (const juce::String& message)
    {
        std::cerr << "qvkrt_make_factory_presets: " << message << std::endl;
        return 2;
    }

    /** The preset's state element, as the plug-in writes it into a preset file. */
    std::unique_ptr<juce::XmlElement> makePresetXml (const FactoryPresetRecipe& recipe, juce::String& error)
    {
        DararAudioProcessor processor;

        for (const auto& setting : recipe.settings)
        {
            const int index = processor.getParamIndexOfName (setting.identifier);
            auto* parameter = processor.getParameterAt (index);

            if (parameter == nullptr)
            {
                error = recipe.path + ": no parameter " + setting.identifier;
                return {};
            }

            const auto range = parameter->getNormalisableRange();

            if (setting.value < range.start || setting.value > range.end)
            {
                error = recipe.path + ": " + setting.identifier + " = " + juce::String (setting.value)
                        + " lies outside " + juce::String (range.start) + ".." + juce::String (range.end);
                return {};
            }

            processor.setParamValueAt (index, parameter->convertTo0to1 (setting.value));
        }

        processor.setPresetName (recipe.getName());
        auto xml = processor.createStateXml();
        xml->setAttribute (FactoryPresetRecipe::descriptionAttribute, recipe.description);
        return xml;
    }
}

int main (int argc, char* argv[])
{
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    const bool check = (args.size() == 3 || args.size() == 4) && args[1] == "--check";
    const bool list = args.size() == 2 && args[1] == "--list";

    if (! check && ! list && args.size() != 2)
    {
        std::cerr << "usage: qvkrt_make_factory_presets RECIPES (OUTPUT-FOLDER | --check FOLDER [README] | --list)" << std::endl;
        return 1;
    }

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    juce::String error;
    const auto recipes = FactoryPresetRecipe::parse (cwd.getChildFile (args[0]), error);

    if (error.isNotEmpty())
        return fail (error);

    auto tableRow = [] (const FactoryPresetRecipe& r)
    {
        return "| " + r.getCategory() + " | " + r.getName() + " | " + r.description + " |";
    };

    if (list)
    {
        for (const auto& r : recipes)
            std::cout << tableRow (r) << "\n";

        return 0;
    }

    // The processor reads and writes the per-user settings file: a folder of
    // its own keeps the user's file out of it.
    const juce::TemporaryFile settingsHome ("qvkrt-factory-presets");
    settingsHome.getFile().createDirectory();
    setenv ("XDG_CONFIG_HOME", settingsHome.getFile().getFullPathName().toRawUTF8(), 1);

    juce::ScopedJuceInitialiser_GUI juce;
    const auto folder = cwd.getChildFile (check ? args[2] : args[1]);
    int differences = 0;

    for (const auto& recipe : recipes)
    {
        const auto xml = makePresetXml (recipe, error);

        if (xml == nullptr)
            return fail (error);

        const auto file = folder.getChildFile (recipe.path + ".qvpreset");

        if (check)
        {
            if (! file.existsAsFile() || file.loadFileAsString() != xml->toString())
            {
                std::cerr << (file.existsAsFile() ? "differs from its recipe: " : "missing: ")
                          << file.getFullPathName() << std::endl;
                ++differences;
            }
        }
        else if (! file.getParentDirectory().createDirectory() || ! xml->writeTo (file))
        {
            return fail ("cannot write " + file.getFullPathName());
        }
    }

    // No preset in the folder without a recipe.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, true, "*.qvpreset"))
    {
        const auto path = file.getRelativePathFrom (folder).upToLastOccurrenceOf (".qvpreset", false, false);

        if (std::none_of (recipes.begin(), recipes.end(), [&] (const auto& r) { return r.path == path; }))
        {
            std::cerr << (check ? "no recipe for: " : "left alone, no recipe for: ") << file.getFullPathName() << std::endl;
            differences += check ? 1 : 0;
        }
    }

    // The README's list of the bank says what the recipes say.
    if (check && args.size() == 4)
    {
        juce::StringArray readme;
        cwd.getChildFile (args[3]).readLines (readme);

        for (const auto& r : recipes)
            if (! readme.contains (tableRow (r)))
            {
                std::cerr << "not in " << args[3] << " as --list writes it: " << tableRow (r) << std::endl;
                ++differences;
            }
    }

    if (check)
        std::cout << recipes.size() << " factory presets checked, " << differences << " differences" << std::endl;
    else
        std::cout << recipes.size() << " factory presets written to " << folder.getFullPathName() << std::endl;

    return differences == 0 ? 0 : 1;
}
