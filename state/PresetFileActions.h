#pragma once

#include "QvRUNE_PluginMenuPresetHandler.h"

#include <juce_core/juce_core.h>

class DararAudioProcessor;

/** Preset files: the processor's state element as a UTF-8 XML document with
    the extension ".qvpreset". Loading and saving run on the message thread;
    the file and folder choosers are the editor's. */
class PresetFileActions
{
public:
    explicit PresetFileActions (DararAudioProcessor& processorToUse) noexcept : processor (processorToUse) {}

    /** "Save": writes the state over the current preset. Returns false, and
        writes nothing, when no preset is current yet or the current one is
        a factory preset: the editor then goes on with "Save as...". */
    bool saveCurrentPreset();

    /** The folder "Save as..." starts in: the last save folder, else the
        user's preset folder (the default one when none is set). Never a
        folder of the factory bank. */
    juce::File getSaveAsStartFolder() const;
    /** The same folder, made when missing, so that the chooser opens there
        on a first run too. */
    juce::File makeSaveAsStartFolder() const;
    /** The user's preset folder: the one set, else the default one. */
    juce::File getUserPresetFolder() const;

    /** "Save as..." once a file has been chosen: the extension is added when
        missing, the preset becomes the current one and takes the file's name.
        A file chosen inside the factory bank goes into the user's preset
        folder under the same name instead. */
    bool savePresetAs (const juce::File& chosenFile);

    /** Loads the preset of a preset-menu item ID from the handler's last built list. */
    void loadPresetById (const QvRUNE_PluginMenuPresetHandler& handler, int itemId);

    /** Loads a preset file into the processor; a file that is missing or not
        XML changes nothing. */
    void loadPresetFile (const juce::File& file);

    /** Writes the processor's state to a file. The new content goes to a
        temporary file beside it and replaces the old file only when that
        write succeeded. */
    static bool writePresetFile (DararAudioProcessor& processor, const juce::File& file);

private:
    DararAudioProcessor& processor;
};
