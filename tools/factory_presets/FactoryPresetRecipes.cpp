/*
 * Turns a recipe text into a list of presets: a line in brackets opens a preset, and the KEY =
 * VALUE lines after it set its description, its expected output or numeric settings, with "#"
 * starting a comment. Keys naming a row of steps spread their space-separated values over numbered
 * step identifiers. Parsing stops at the first mistake, recorded in error with the file name and
 * line, but the recipes read so far are still returned, so callers must check error before using
 * them.
 */
#include "FactoryPresetRecipes.h"

namespace
{
    /** "block2_velo" and "blockchainer_step" name a row of steps: their
        values go to step 1, 2, ... in turn. */
    juce::String stepIdentifier (const juce::String& key, int step)
    {
        // block2_velo at step 3 gives "block2_velo_step3", while blockchainer_step at step 3 gives
        // "blockchainer_step3".
        return key == "blockchainer_step" ? key + juce::String (step) : key + "_step" + juce::String (step);
    }

    bool isStepRow (const juce::String& key)
    {
        if (key == "blockchainer_step")
            return true;

        // The chain row plus seven lanes in each of blocks 1 to 3 make 22 step-row keys.
        for (const auto* lane : { "pitch", "onoff", "oct", "velo", "gate", "prob", "aux" })
            for (int b = 1; b <= 3; ++b)
                if (key == "block" + juce::String (b) + "_" + lane)
                    return true;

        return false;
    }

    bool parseNumber (const juce::String& text, float& value)
    {
        // Only digits, minus and dot pass, so "1e3", "+1" or "1,5" are refused.
        if (text.isEmpty() || ! text.containsOnly ("-0123456789."))
            return false;

        value = text.getFloatValue();
        return true;
    }
}

std::vector<FactoryPresetRecipe> FactoryPresetRecipe::parse (const juce::File& file, juce::String& error)
{
    std::vector<FactoryPresetRecipe> recipes;
    juce::StringArray lines;
    file.readLines (lines);

    // An empty file and an unreadable one both set error, so the loop below does not run.
    if (lines.isEmpty())
        error = "cannot read " + file.getFullPathName();

    for (int n = 0; n < lines.size() && error.isEmpty(); ++n)
    {
        // Everything from the first "#" on is dropped, so no value can contain "#".
        const auto line = lines[n].upToFirstOccurrenceOf ("#", false, false).trim();
        const auto where = file.getFileName() + ":" + juce::String (n + 1) + ": ";

        if (line.isEmpty())
            continue;

        if (line.startsWithChar ('['))
        {
            FactoryPresetRecipe r;
            r.path = line.substring (1).upToLastOccurrenceOf ("]", false, false).trim();

            if (! line.endsWithChar (']') || r.getCategory().isEmpty() || r.getName().isEmpty()
                || r.getName().containsAnyOf ("/\\:*?\"<>|"))
                error = where + "a preset starts with [Category/Name]";

            recipes.push_back (r);
            continue;
        }

        const auto key = line.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto value = line.fromFirstOccurrenceOf ("=", false, false).trim();

        // A key line before any header, without "=", or with nothing before "=" is refused.
        if (recipes.empty() || ! line.containsChar ('=') || key.isEmpty())
        {
            error = where + "expected [Category/Name] or KEY = VALUE";
            break;
        }

        auto& r = recipes.back();

        if (key == "description")
        {
            r.description = value;
            continue;
        }

        if (key == "expect")
        {
            r.expect.addTokens (value, " ", {});
            r.expect.removeEmptyStrings();
            continue;
        }

        auto numbers = juce::StringArray::fromTokens (value, " ", {});
        numbers.removeEmptyStrings();

        if (numbers.size() != 1 && ! isStepRow (key))
            error = where + key + " takes one value";

        for (int i = 0; i < numbers.size() && error.isEmpty(); ++i)
        {
            Setting s;
            // "block1_pitch = 0 4 7 11" yields four settings, block1_pitch_step1 to
            // block1_pitch_step4, holding 0, 4, 7 and 11.
            s.identifier = isStepRow (key) ? stepIdentifier (key, i + 1) : key;

            if (! parseNumber (numbers[i], s.value))
                error = where + "not a number: " + numbers[i];

            r.settings.push_back (s);
        }
    }

    // Runs only when nothing failed earlier and reports the first preset lacking a description or
    // an expect line.
    for (const auto& r : recipes)
        if (error.isEmpty() && (r.description.isEmpty() || r.expect.isEmpty()))
            error = r.path + ": every preset needs a description and an expect line";

    return recipes;
}
