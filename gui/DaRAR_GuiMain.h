#pragma once

#include "DaRAR_GuiCommon.h"
#include "MidiInputIndicator.h"
#include "panels/ParamRow_RndRstButton.h"
#include "panels/SeqBlock.h"
#include "panels/SettingPanel_Main.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

class DararAudioProcessor;

/** The component that fills the editor window: the places of the three block
    panels, the settings column and the parameter-row buttons, the logo, the
    MIDI input light and the bottom bar with the menu, preset, undo, redo and
    mute buttons. Everything is laid out as fixed fractions of its own size,
    so the whole GUI scales with the window.
*/
class DaRAR_GuiMain : public DaRAR_GuiCommon
{
public:
    static constexpr int numBlockPanels = 3;
    static constexpr int numParamRows = 7;

    /** Where everything goes at a given size. */
    struct Layout
    {
        juce::Rectangle<int> settingsPanel;
        std::array<juce::Rectangle<int>, numBlockPanels> blockPanels;
        std::array<juce::Rectangle<int>, numParamRows> paramRowButtons;
        juce::Rectangle<int> midiIndicator;
        juce::Rectangle<int> bottomBar;
        juce::Rectangle<int> freeVersion, menu, preset, presetLeft, presetRight;
        juce::Rectangle<int> undo, redo, mute;
        std::array<juce::Rectangle<int>, 3> logoLabels;   // product, maker, version

        static Layout compute (int width, int height);
    };

    /** The engine's display state (chain position, playing block and step)
        is polled through the processor's getters; the audio thread writes
        it and nothing here ever waits for it. */
    DaRAR_GuiMain (juce::AudioProcessorValueTreeState& valueTreeState,
                   juce::Button::Listener* editorButtonListener,
                   juce::ComboBox::Listener* editorComboBoxListener,
                   const DararAudioProcessor& displaySource,
                   const juce::Value& tabIndex,
                   const juce::Value& midiActivitySource,
                   const juce::Value& presetName,
                   const juce::String& versionText,
                   int transpositionCentreKey,
                   int baseNote,
                   const juce::Value& rootValue,
                   const juce::Value& scaleValue,
                   const juce::Value& transpositionValue);
    ~DaRAR_GuiMain() override;

    /** Lets every block panel redraw its step lights and refresh itself after
        a preset load. */
    void refreshBlockPanels();

    void setUndoAvailable (bool available);
    void setRedoAvailable (bool available);

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void handleAsyncUpdate() override;
    void timerCallback() override;
    bool refreshTick() override;
    void sliderValueChanged (juce::Slider*) override;

    const Layout& getLayout() const noexcept              { return layout; }
    int getBlockWindow() const noexcept                   { return blockWindow; }
    const MidiInputIndicator& getMidiIndicator() const    { return midiInputIndicator; }

    enum MenuButtonIndex { freeVersionButton, menuButton, presetButton, presetLeftButton, presetRightButton, numMenuButtons };
    juce::TextButton* getMenuButton (int index) const     { return menuButtons[(size_t) index].get(); }
    juce::TextButton* getUndoButton() const noexcept      { return undoButton.get(); }
    juce::TextButton* getRedoButton() const noexcept      { return redoButton.get(); }
    juce::TextButton* getMuteButton() const noexcept      { return muteButton.get(); }
    juce::Label& getPresetNameLabel() noexcept            { return presetNameLabel; }
    SeqBlock* getBlockPanel (int index) const noexcept    { return blockPanels[(size_t) index].get(); }
    SettingPanel_Main* getSettingsPanel() const noexcept  { return settingsPanel.get(); }
    ParamRow_RndRstButton* getParamRowButton (int row) const { return paramRowButtons[(size_t) row].get(); }

    static constexpr juce::uint32 disabledTextArgb = Palette::textInactive;
    static constexpr juce::uint32 enabledTextArgb = Palette::text;

private:
    static void setAvailable (juce::TextButton*, bool available);

    const DararAudioProcessor& displaySource;
    juce::Value tabIndexValue, rootValue, scaleValue, transpositionValue;
    int transpositionCentreKey = 0, baseNote = 0;

    std::array<std::unique_ptr<SeqBlock>, numBlockPanels> blockPanels;
    std::unique_ptr<SettingPanel_Main> settingsPanel;
    std::array<std::unique_ptr<ParamRow_RndRstButton>, numParamRows> paramRowButtons;

    std::array<juce::Label, 3> logoLabels;
    juce::Label presetNameLabel;
    int blockWindow = 0;
    MidiInputIndicator midiInputIndicator;
    juce::Value midiActivity;
    std::array<std::unique_ptr<juce::TextButton>, numMenuButtons> menuButtons;
    std::unique_ptr<juce::TextButton> undoButton, redoButton;
    std::unique_ptr<juce::TextButton> muteButton;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> muteAttachment;

    Layout layout;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DaRAR_GuiMain)
};
