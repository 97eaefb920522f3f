#pragma once

#include "DaRAR_GuiMain.h"
#include "MidiExportPanel.h"
#include "MidiLearnMouseCatcher.h"
#include "gui/lookandfeel/daRAR_CLAF_Main.h"
#include "state/PresetFileActions.h"
#include "state/QvRUNE_PluginMenuPresetHandler.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

class DararAudioProcessor;

/** The plug-in's window: owns the main look-and-feel (the process default
    while the editor exists) and the main GUI, keeps the window resizable at a
    fixed aspect ratio, remembers its size in the per-user settings, and turns
    the clicks of the command buttons and the choices of a few combo boxes
    into calls on the processor, telling the controls apart by component ID.
*/
class DararAudioProcessorEditor : public juce::AudioProcessorEditor,
                                  public juce::Button::Listener,
                                  public juce::ComboBox::Listener,
                                  public juce::MultiTimer,
                                  public QvRUNE_PluginMenuPresetHandler,
                                  public juce::AsyncUpdater,
                                  private EditorRefreshTimer::Client
{
public:
    enum TimerIds { sizeTimer = 1, undoRedoTimer = 2 };
    static constexpr int sizeTimerMs = 1000;
    static constexpr float baseWidthDefault = 1060.0f, baseHeightDefault = 780.0f;

    /** How pages and folders are opened outside the plug-in. Tests replace it
        so that nothing is launched. */
    struct ExternalLauncher
    {
        std::function<bool (const juce::URL&)> openPage;
        std::function<bool (const juce::File&)> openFolder;
        static ExternalLauncher system();
    };

    explicit DararAudioProcessorEditor (DararAudioProcessor&);
    ~DararAudioProcessorEditor() override;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void timerCallback (int timerID) override;
    void handleAsyncUpdate() override;
    /** On the shared refresh timer: undo and redo on every tick, the window
        size at most once every sizeTimerMs. */
    bool refreshTick() override;

    /** Greys out undo and redo when there is nothing to undo or redo. */
    void refreshUndoRedo();

    //==============================================================================
    // The plug-in menu's commands and the preset files.

    /** Runs a plug-in menu command; any other ID loads the preset with that ID. */
    void performMenuCommand (int itemId);
    void loadPresetById (int itemId);
    /** Asks for a file and saves the preset there. */
    void savePresetAs();
    /** Asks for the preset folder. */
    void choosePresetFolder();
    /** Opens the "Export MIDI..." window, or brings it to the front. */
    void showMidiExport();
    /** The open "Export MIDI..." window's content, or nullptr. */
    MidiExportPanel* getMidiExportPanel() const;

    /** Shows the menus next to their buttons; the choice (0 when dismissed)
        arrives at the callback. */
    void showPluginMenu (int editorWidth, int editorHeight, juce::Button* button, std::function<void (int)> onChosen);
    void showPresetMenu (int editorWidth, int editorHeight, juce::Button* button, const juce::File& folder,
                         std::function<void (int)> onChosen);

    /** Options of the two menus at a given editor size. */
    juce::PopupMenu::Options pluginMenuOptions (int editorWidth, int editorHeight, juce::Button* button);
    juce::PopupMenu::Options presetMenuOptions (int editorWidth, int editorHeight, juce::Button* button);

    /** The installed user manual. */
    static juce::File getManualFile();
    /** The user manual, and its section on reporting a problem. */
    static juce::URL getManualPage();
    static juce::URL getBugReportPage();
    static juce::String getAboutText();

    void setExternalLauncher (ExternalLauncher launcher)   { externalLauncher = std::move (launcher); }

    //==============================================================================
    DaRAR_GuiMain* getMainGui() const noexcept                          { return mainGui.get(); }
    juce::ComponentBoundsConstrainer& getConstrainer() noexcept         { return constrainer; }
    juce::ResizableCornerComponent* getResizer() const noexcept         { return resizer.get(); }
    daRAR_CLAF_Main& getMainLookAndFeel() noexcept                      { return mainLookAndFeel; }
    juce::TooltipWindow& getTooltipWindow() noexcept                    { return tooltipWindow; }
    juce::PopupMenu::LookAndFeelMethods& getMenuLookAndFeel() noexcept  { return menuLookAndFeel; }
    /** The layer that offers MIDI learn on a right-click over a bound control. */
    MidiLearnMouseCatcher& getMidiLearnCatcher() noexcept               { return *midiLearnCatcher; }

    /** Plug-in menu commands of MIDI learn. */
    enum MidiMenuCommand { cmdClearMidiMappings = 100000020, cmdCancelMidiLearn = 100000021 };
    /** The plug-in menu: its fixed items, then those of MIDI learn. */
    juce::PopupMenu buildFullPluginMenu() const;

private:
    void showMenu (const juce::PopupMenu&, const juce::PopupMenu::Options&, std::function<void (int)> onChosen);
    void stepPresetAndLoad (bool forward);
    /** Translates a block panel's row index to the lane number of the row operations. */
    static int laneOfRow (int row) noexcept;
    bool dispatchRowButton (const juce::String& id);

    std::unique_ptr<DaRAR_GuiMain> mainGui;
    std::unique_ptr<MidiLearnMouseCatcher> midiLearnCatcher;
    DararAudioProcessor& processor;
    daRAR_CLAF_Main mainLookAndFeel;
    std::unique_ptr<juce::ResizableCornerComponent> resizer;
    juce::ComponentBoundsConstrainer constrainer;
    juce::TooltipWindow tooltipWindow { nullptr, 700 };
    float baseWidth = baseWidthDefault, baseHeight = baseHeightDefault;

    QvRUNE_CLAF_FlatComboBox2 menuLookAndFeel;
    PresetFileActions presetFiles;
    ExternalLauncher externalLauncher = ExternalLauncher::system();
    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::Component::SafePointer<juce::DialogWindow> midiExportWindow;
    juce::WeakReference<DararAudioProcessorEditor>::Master masterReference;
    friend class juce::WeakReference<DararAudioProcessorEditor>;

    /** Clicks and drags anywhere in the editor make the shared refresh timer
        tick quickly, so what they change shows at once. */
    struct MouseActivity : public juce::MouseListener
    {
        explicit MouseActivity (EditorRefreshTimer& t) : timer (t) {}
        void mouseDown (const juce::MouseEvent&) override   { timer.stayQuick(); }
        void mouseDrag (const juce::MouseEvent&) override   { timer.stayQuick(); }
        void mouseUp (const juce::MouseEvent&) override     { timer.stayQuick(); }
        EditorRefreshTimer& timer;
    };

    juce::SharedResourcePointer<EditorRefreshTimer> refreshTimer;
    MouseActivity mouseActivity { *refreshTimer };
    juce::uint32 lastSizeCheck = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DararAudioProcessorEditor)
};
