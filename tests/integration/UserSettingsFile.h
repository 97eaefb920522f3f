#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace qvtest
{
    /** Writes the per-user settings file that every plug-in instance reads
        when it is created, in the test run's own home, and puts back what
        was there before (or removes it) when it goes out of scope. */
    class ScopedUserSettings
    {
    public:
        ScopedUserSettings (int transpositionCentreKey, int baseNote = 48);
        ~ScopedUserSettings();

        static juce::File location();

        bool writtenOk() const noexcept     { return written; }

    private:
        std::optional<juce::MemoryBlock> previous;
        bool written = false;

        JUCE_DECLARE_NON_COPYABLE (ScopedUserSettings)
    };
}
