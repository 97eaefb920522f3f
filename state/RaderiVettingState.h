#pragma once

#include "engine/RelaxedAtomic.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <optional>

/** Per-user settings of the plug-in, kept in one small XML file shared by
    every instance ("QV-KRT_free.settings" in the "ZO-Revirid" folder of the
    user's application-data folder), plus the current preset's name and path.

    Threads: the base note and the transposition centre key are read by the
    audio thread and are single words; everything else, and every file
    access after construction, belongs to the message thread. */
class RaderiVettingState
{
public:
    static constexpr int defaultWindowWidth = 954;
    static constexpr int defaultWindowHeight = 702;
    static constexpr int defaultBaseNote = 48;
    static constexpr int defaultOutputChannelChoice = 1;
    static constexpr int numTranspositionSteps = 25;

    RaderiVettingState();
    virtual ~RaderiVettingState() = default;

    //==============================================================================
    /** Reads the settings file (creating it when missing); run once when a
        processor is constructed. */
    void loadSettings();
    /** Writes the six settings into the file, keeping anything else it holds. */
    void saveSettings();

    /** The folder holding the settings file; tests point it elsewhere. */
    void setSettingsFolder (const juce::File& folder)   { settingsFolder = folder; }
    juce::File getSettingsFile() const;
    static juce::File getDefaultSettingsFolder();
    /** Documents folder / "ZO-Revirid/QV-KRT_free"; named, never created. */
    static juce::File getDefaultPresetFolder();

    //==============================================================================
    // Setters of the editor, each followed by a write of the file.

    /** Base note := item ID × 12. */
    void setBaseNoteFromItemId (int itemId);
    /** Output channel choice := item ID. */
    void setOutputChannelChoice (int itemId);
    /** Item 1 switches MIDI-input transposition off; item n sets the centre key to n × 12 − 12. */
    void setCentreKeyFromItemId (int itemId);
    /** The editor's current size. */
    void setWindowSize (int width, int height);
    /** A folder chosen for the presets. */
    void setPresetFolder (const juce::File& folder);

    //==============================================================================
    /** Centre key of MIDI-input transposition; 0 switches it off. */
    void setTranspositionCentreKey (int note) noexcept
    {
        transpositionCentreKey = juce::jlimit (0, 127, note);
        transpositionEnabled = transpositionCentreKey.get() != 0;
    }
    int getTranspositionCentreKey() const noexcept  { return transpositionCentreKey; }
    bool isTranspositionEnabled() const noexcept    { return transpositionEnabled; }
    /** Normalised "krt_transp" value of transposition step 0..24. */
    float getTranspositionStepValue (int step) const noexcept
    {
        return transpositionStepTable[(size_t) juce::jlimit (0, numTranspositionSteps - 1, step)];
    }

    /** MIDI note of pitch 0 / octave 0 in every block. */
    void setBaseNote (int note) noexcept            { baseNote = juce::jlimit (0, 127, note); }
    int getBaseNote() const noexcept                { return baseNote; }

    int getOutputChannelChoice() const noexcept     { return outputChannelChoice; }
    int getWindowWidth() const noexcept             { return windowWidth; }
    int getWindowHeight() const noexcept            { return windowHeight; }

    juce::String getPresetFolder() const            { return presetFolder.toString(); }

    juce::String getPresetName() const              { return presetName.toString(); }
    void setPresetName (const juce::String& name)   { presetName = name; }
    juce::Value& getPresetNameValue() noexcept      { return presetName; }

    /** Full path of the preset last loaded or saved; not kept in the file. */
    const juce::String& getCurrentPresetPath() const noexcept  { return currentPresetPath; }
    void setCurrentPresetPath (const juce::String& path)       { currentPresetPath = path; }
    /** Folder of the preset last saved with "Save as..."; not kept in the file. */
    const juce::String& getLastSaveFolder() const noexcept     { return lastSaveFolder; }
    void setLastSaveFolder (const juce::String& path)          { lastSaveFolder = path; }

    /** The factory preset bank listed first in the preset menu: where it is
        installed (FactoryPresetFolder::find), unless a folder was given;
        none when it is not installed. */
    juce::File getFactoryPresetFolder() const;
    /** Uses this folder as the factory bank (tests); an empty file means none. */
    void setFactoryPresetFolder (const juce::File& folder)     { factoryFolderOverride = folder; }

private:
    std::unique_ptr<juce::XmlElement> createNewSettingsElement (const juce::String& folderPath) const;
    bool writeSettings (const juce::XmlElement&) const;
    void keepUnreadableCopy() const;

    juce::String currentPresetPath;
    juce::String lastSaveFolder;
    juce::Value presetName { juce::var ("Preset") };
    juce::Value presetFolder { juce::var (juce::String()) };

protected:
    int windowWidth = defaultWindowWidth, windowHeight = defaultWindowHeight;
    RelaxedAtomic<int> transpositionCentreKey { 0 };
    std::array<float, numTranspositionSteps> transpositionStepTable {};
    RelaxedAtomic<bool> transpositionEnabled { false };
    RelaxedAtomic<int> baseNote { defaultBaseNote };
    int outputChannelChoice = defaultOutputChannelChoice;

private:
    juce::File settingsFolder;
    std::optional<juce::File> factoryFolderOverride;
};
