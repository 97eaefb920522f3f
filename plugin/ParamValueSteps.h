#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace ParamValueSteps
{
    /** The smallest normalised value whose real value is at least the whole
        number given, so that code truncating the real value finds exactly it. */
    inline float normalisedForWholeValue (const juce::RangedAudioParameter& p, int realValue) noexcept
    {
        float n = juce::jlimit (0.0f, 1.0f, p.convertTo0to1 ((float) realValue));

        while (n < 1.0f && p.convertFrom0to1 (n) < (float) realValue)
            n = std::nextafter (n, 2.0f);

        return n;
    }
}
