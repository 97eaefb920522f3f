#pragma once

#include <juce_core/juce_core.h>

class DararAudioProcessor;

/** The program's whole state in one file: the state element the plug-in
    gives its host (the parameters, the snapshots, the preset name and the
    random seed) as an XML document. Saved atomically: written beside the
    file under a temporary name, then renamed over it. */
class StateFile
{
public:
    explicit StateFile (juce::File file) : location (std::move (file)) {}

    const juce::File& getFile() const noexcept    { return location; }

    enum class LoadResult { loaded, missing, damaged };

    /** Loads the file into the processor (message thread). A damaged file
        leaves the processor at its defaults and is never saved over. A
        loaded file whose values had to be corrected says so in message. */
    LoadResult load (DararAudioProcessor&, juce::String& message);

    /** Saves the processor's state (message thread); false with a message
        when it could not. A file that was damaged at start is kept as it
        was: the state then goes to a new file beside it (savedTo). */
    bool save (DararAudioProcessor&, juce::String& message);

    bool isProtected() const noexcept             { return keepDamagedFile; }
    /** Where save() writes: the file, or the one beside a damaged file. */
    const juce::File& savedTo() const noexcept    { return target; }

private:
    juce::File location, target { location };
    bool keepDamagedFile = false;
};
