#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** One factory preset as its recipe describes it (presets/factory-presets.txt):

        [Category/Name]
        description = one line saying what it shows
        expect = notes                  (what it plays: notes, trigger, cc1, pitchbend, cc74)
        krt_scale = 1                   (a parameter in its own units, as the editor shows them)
        block1_pitch = 0 4 7 11         (a lane: its steps from step 1 on)
        blockchainer_step = 0 0 1 2     (the chain's positions from position 1 on)

    Settings apply in order to a fresh processor, so a snapshot selector set
    in between makes the following step values go into that snapshot. */
struct FactoryPresetRecipe
{
    /** The attribute holding the description in the preset file; loaders ignore it. */
    static constexpr const char* descriptionAttribute = "presetDescription";

    struct Setting
    {
        juce::String identifier;
        float value = 0.0f;
    };

    juce::String path;   // "Category/Name", the file's place in the bank without extension
    juce::String description;
    juce::StringArray expect;
    std::vector<Setting> settings;

    juce::String getCategory() const   { return path.upToFirstOccurrenceOf ("/", false, false); }
    juce::String getName() const       { return path.fromFirstOccurrenceOf ("/", false, false); }

    /** Reads the recipe file; on a mistake, error names its line. */
    static std::vector<FactoryPresetRecipe> parse (const juce::File& file, juce::String& error);
};
