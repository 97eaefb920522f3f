#pragma once

#include "RaderiVettingState.h"

/** The processor's runtime state beside its parameters. */
class AudioStateManager : public RaderiVettingState
{
public:
    const juce::String& getVersionString() const noexcept   { return versionString; }

protected:
    juce::String versionString;
};
