#pragma once

#include "gui/DaRAR_GuiCommon.h"
#include "gui/panels/CheckedTextBox.h"

#include <functional>
#include <memory>
#include <optional>

class DararAudioProcessor;

/** The "Export MIDI..." window's content: the clip's length in bars and its
    tempo, "Save..." (a file chooser), and a tile that drags the rendered
    clip out of the plug-in onto a track of the host. Every way out renders
    the current pattern afresh. Drawn with the editor's own look-and-feels,
    it scales with the editor it belongs to. */
class MidiExportPanel : public DaRAR_GuiCommon,
                        private juce::ComponentListener
{
public:
    explicit MidiExportPanel (DararAudioProcessor&);
    ~MidiExportPanel() override;

    int getBars() const;
    void setBars (int bars);
    double getTempo() const noexcept               { return tempo; }
    /** Takes a tempo from minTempo to maxTempo BPM; refuses any other. */
    bool setTempo (double bpm);

    /** The tempo range the engine plays well. */
    static constexpr double minTempo = 20.0, maxTempo = 400.0;
    /** The tempo a typed text names, if it names one in range ("120",
        "97.5", "140 BPM"). */
    static std::optional<double> parseTempo (const juce::String&);
    /** Why a typed tempo is refused (a short hint), or empty. */
    static juce::String tempoRefusalFor (const juce::String&);

    /** Renders the clip into a file; a failure is shown in the window and
        nothing is left half-written. */
    juce::Result saveTo (const juce::File&);

    /** The clip rendered into a fresh file of the temporary folder, for a
        drag; a default-constructed file when that failed. */
    juce::File renderForDrag();
    /** Renders for a drag and starts it; true when a drag began. */
    bool startDrag();

    /** The folder the file chooser opens in: the last one saved to, else
        the user's music folder, else home. */
    juce::File getSaveFolder() const;
    void setSaveFolder (const juce::File& folder)  { saveFolder = folder; }

    juce::String getStatusText() const              { return status.getText(); }
    juce::ComboBox& getLengthBox() noexcept         { return lengthBox; }
    CheckedTextBox& getTempoBox() noexcept          { return tempoBox; }
    juce::Button& getSaveButton() noexcept          { return saveButton; }
    juce::Component& getDragTile() noexcept;
    /** What follows the pointer during a drag from the tile; nullptr when
        no drag is under way. */
    juce::Component* getDragImage() const noexcept;

    /** How the target file is chosen and how a drag is started; tests
        replace them. */
    std::function<void (std::function<void (const juce::File&)>)> chooseFile;
    std::function<bool (const juce::StringArray&)> startExternalDrag;

    /** The window's size for an editor of this size: it grows and shrinks
        with the editor, as everything in it does. */
    static juce::Point<int> sizeForEditor (int editorWidth, int editorHeight);
    /** Takes the size that fits this editor now and whenever it is resized. */
    void followEditor (juce::Component& editor);

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    struct DragTile;
    struct DragImage;

    void showStatus (const juce::String&, bool isError);
    void showTempoHint (const juce::String&);
    void launchFileChooser (std::function<void (const juce::File&)> done);
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void componentBeingDeleted (juce::Component&) override;

    DararAudioProcessor& processor;
    double tempo = 120.0;
    juce::Label lengthCaption, tempoCaption, status;
    juce::ComboBox lengthBox;
    CheckedTextBox tempoBox { "Tempo" };
    juce::TextButton saveButton { "Save..." };
    std::unique_ptr<DragTile> dragTile;
    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::File dragFolder, saveFolder;
    juce::String statusText;
    bool statusIsError = false;
    juce::Component::SafePointer<juce::Component> followedEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiExportPanel)
};
