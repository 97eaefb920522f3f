#pragma once

#include <juce_core/juce_core.h>

/** The 216 host parameters: identifier, display name, linear range from 0
    and default, in table order. The order is part of every saved host
    project and must never change. */
class ParamLayoutTable
{
public:
    struct Range
    {
        float start = 0.0f, end = 1.0f, interval = 0.0f;
    };

    ParamLayoutTable();

    int size() const noexcept                              { return identifiers.size(); }
    const juce::String& getIdentifier (int i) const        { return identifiers.getReference (i); }
    const juce::String& getDisplayName (int i) const       { return displayNames.getReference (i); }
    Range getRange (int i) const                           { return ranges[(size_t) i]; }
    float getDefault (int i) const                         { return defaults[(size_t) i]; }

    /** Index of an identifier, or -1. */
    int indexOf (const juce::String& identifier) const     { return identifiers.indexOf (identifier); }

    /** The names of the 23 scales of "krt_scale". */
    static const juce::StringArray& getScaleNames();

private:
    void add (const juce::String& identifier, const juce::String& displayName,
              float end, float defaultValue, float interval = 0.0f);

    juce::StringArray identifiers, displayNames;
    std::vector<Range> ranges;
    std::vector<float> defaults;
};
