#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class DararAudioProcessor;

/** The "Export MIDI..." window's content: the clip's length in bars and its
    tempo, "Save..." (a file chooser), and a tile that drags the rendered
    clip out of the plug-in onto a track of the host. Every way out renders
    the current pattern afresh. */
class MidiExportPanel : public juce::Component
{
public:
    explicit MidiExportPanel (DararAudioProcessor&);
    ~MidiExportPanel() override;

    int getBars() const;
    void setBars (int bars);
    double getTempo() const noexcept               { return tempo; }
    void setTempo (double bpm);

    /** Renders the clip into a file; a failure is shown in the window and
        nothing is left half-written. */
    juce::Result saveTo (const juce::File&);

    /** The clip rendered into a fresh file of the temporary folder, for a
        drag; a default-constructed file when that failed. */
    juce::File renderForDrag();
    /** Renders for a drag and starts it. */
    void startDrag();

    juce::String getStatusText() const              { return status.getText(); }
    juce::ComboBox& getLengthBox() noexcept         { return lengthBox; }
    juce::Label& getTempoBox() noexcept             { return tempoBox; }
    juce::Button& getSaveButton() noexcept          { return saveButton; }
    juce::Component& getDragTile() noexcept;

    /** How the target file is chosen and how a drag is started; tests
        replace them. */
    std::function<void (std::function<void (const juce::File&)>)> chooseFile;
    std::function<bool (const juce::StringArray&)> startExternalDrag;

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int defaultWidth = 380, defaultHeight = 200;

private:
    struct DragTile;

    void showStatus (const juce::String&, bool isError);

    DararAudioProcessor& processor;
    double tempo = 120.0;
    juce::Label lengthCaption, tempoCaption, tempoBox, status;
    juce::ComboBox lengthBox;
    struct SaveButton : juce::Button
    {
        SaveButton() : juce::Button ("Save...") {}
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    } saveButton;
    std::unique_ptr<DragTile> dragTile;
    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::File dragFolder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiExportPanel)
};
