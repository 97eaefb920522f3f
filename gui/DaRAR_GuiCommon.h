#pragma once

#include "gui/Palette.h"
#include "gui/EditorRefreshTimer.h"
#include "gui/IgnoresPopupClicks.h"
#include "gui/lookandfeel/ControlLookAndFeels.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

/** Base of every panel of the GUI.

    Bundles the listener interfaces that panels implement (every callback does
    nothing here), refers to the shared set of control look-and-feels, holds
    the shared colour palette, links panels to the editor's shared refresh
    timer and hosts the snap sliders that turn a drag across a row of buttons
    into a button index.

    The look-and-feel set is held before any child component of a derived
    panel and therefore outlives the children that use it.
*/
class DaRAR_GuiCommon : public juce::Component,
                        public juce::AsyncUpdater,
                        public juce::Timer,
                        public juce::Slider::Listener,
                        public juce::Button::Listener,
                        public juce::ComboBox::Listener,
                        public juce::MidiKeyboardStateListener,
                        public juce::Value::Listener,
                        public EditorRefreshTimer::Client
{
public:
    DaRAR_GuiCommon();
    ~DaRAR_GuiCommon() override;

    void handleAsyncUpdate() override {}
    void timerCallback() override {}
    void sliderValueChanged (juce::Slider*) override {}
    void buttonClicked (juce::Button*) override {}
    void buttonStateChanged (juce::Button*) override {}
    void comboBoxChanged (juce::ComboBox*) override {}
    void handleNoteOn (juce::MidiKeyboardState*, int, int, float) override {}
    void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override {}
    void valueChanged (juce::Value&) override {}
    /** One poll of the editor's shared refresh timer, for panels that
        follow it (followRefreshTimer); true when something changed. */
    bool refreshTick() override { return false; }

    /** The colours of a pop-up menu and its combo box, alike everywhere but
        for the item and box texts. */
    static void setMenuColours (juce::LookAndFeel& laf, juce::Colour menuTextColour, juce::Colour boxTextColour);

    //==============================================================================
    // Snap sliders: laid transparently over a row of buttons, they snap the
    // drag position to the index of the button under it. The thresholds are
    // single-precision constants, so the edges fall exactly where they always have.
    // A right-click picks no button: it is left to the MIDI learn menu.

    using SnapSliderBase = IgnoresPopupClicks<juce::Slider>;

    class SnapSlider_Pitch : public SnapSliderBase
    {
    public:
        double snapValue (double attemptedValue, DragMode) override;
    };

    class SnapSlider_Oct : public SnapSliderBase
    {
    public:
        double snapValue (double attemptedValue, DragMode) override;
    };

    class SnapSlider_Snapshot : public SnapSliderBase
    {
    public:
        double snapValue (double attemptedValue, DragMode) override;
    };

    class SnapSlider_SeqDir : public SnapSliderBase
    {
    public:
        double snapValue (double attemptedValue, DragMode) override;
    };

    /** Trigger modes are laid out in reverse: the leftmost button is mode 2. */
    class SnapSlider_TrigMode : public SnapSliderBase
    {
    public:
        double snapValue (double attemptedValue, DragMode) override;
    };

    class SnapSlider_Goct : public SnapSliderBase
    {
    public:
        double snapValue (double attemptedValue, DragMode) override;
    };

    class SnapSlider_TargetButton2 : public SnapSliderBase
    {
    public:
        double snapValue (double attemptedValue, DragMode) override;
    };

    class SnapSlider_BlockChainerSeqDir : public SnapSliderBase
    {
    public:
        double snapValue (double attemptedValue, DragMode) override;
    };

    class SnapSlider_Grid : public SnapSliderBase
    {
    public:
        double snapValue (double attemptedValue, DragMode) override;
    };

    class SnapSlider_BlockWndw : public SnapSliderBase
    {
    public:
        double snapValue (double attemptedValue, DragMode) override;
    };

protected:
    /** Polls refreshTick() on every tick of the editor's shared refresh timer. */
    void followRefreshTimer()              { refreshTimer->add (*this); }
    void stopFollowingRefreshTimer()       { refreshTimer->remove (*this); }

    //==============================================================================
    // The control look-and-feels, one set shared by every panel of every
    // open editor (created with the first panel, destroyed with the last):
    // the references keep each panel's own names for them. A panel never
    // changes their colours; where its controls differ, it sets the colour
    // on the controls themselves (the grid's beat columns).
    juce::SharedResourcePointer<ControlLookAndFeels> controlLookAndFeels;
    daRAR_CLAF_UniSlider& uniSliderLaf { controlLookAndFeels->uniSliderLaf };
    daRAR_CLAF_BiSlider& biSliderLaf { controlLookAndFeels->biSliderLaf };
    daRAR_NoteDispLabel& noteDispLabelLaf { controlLookAndFeels->noteDispLabelLaf };
    daRAR_CLAF_StepOnOffButton& stepOnOffButtonLaf { controlLookAndFeels->stepOnOffButtonLaf };
    daRAR_CLAF_ParamNameLabel& paramNameLabelLaf { controlLookAndFeels->paramNameLabelLaf };
    QvRUNE_CLAF_CtrlSlider& ctrlSliderLaf { controlLookAndFeels->ctrlSliderLaf };
    DaRAR_CLAF_FlatButton& flatButtonLaf { controlLookAndFeels->flatButtonLaf };
    // Each panel keeps a flat combo-box look of its own: panels set their
    // own box colours on it, and it sizes a box's text by the box it drew last.
    QvRUNE_CLAF_FlatComboBox2 flatComboBoxLaf;
    DaRAR_NoOutlineRndRstButton& noOutlineRndRstButtonLaf { controlLookAndFeels->noOutlineRndRstButtonLaf };
    daRAR_CLAF_TabPanel& tabPanelLaf { controlLookAndFeels->tabPanelLaf };
    daRAR_SettingPanelLabel& settingPanelLabelLaf { controlLookAndFeels->settingPanelLabelLaf };
    daRAR_CLAF_PanelFlatButton1& panelFlatButtonLaf { controlLookAndFeels->panelFlatButtonLaf };
    QvCLAF_GridButton& gridButtonLaf { controlLookAndFeels->gridButtonLaf };
    QvCLAF_NumbBoxSlider& numbBoxSliderLaf { controlLookAndFeels->numbBoxSliderLaf };
    DaRAR_CLAF_LogoLabel& logoLabelLaf { controlLookAndFeels->logoLabelLaf };
    DaRAR_CLAF_MenuButton& menuButtonLaf { controlLookAndFeels->menuButtonLaf };
    QvCLAF_UndoRedoButton& undoRedoButtonLaf { controlLookAndFeels->undoRedoButtonLaf };
    QvCLAF_PresetNameLabel& presetNameLabelLaf { controlLookAndFeels->presetNameLabelLaf };
    QvCLAF_GroupComponent& groupComponentLaf { controlLookAndFeels->groupComponentLaf };
    QvCLAF_PushButton& pushButtonLaf { controlLookAndFeels->pushButtonLaf };
    QvCLAF_MidiMuteButton& midiMuteButtonLaf { controlLookAndFeels->midiMuteButtonLaf };
    QvCLAF_MidiChLockButton& midiChLockButtonLaf { controlLookAndFeels->midiChLockButtonLaf };
    DaRAR_CLAF_OnOffButton& onOffButtonLaf { controlLookAndFeels->onOffButtonLaf };
    QvCLAF_TextBox& textBoxLaf { controlLookAndFeels->textBoxLaf };

    //==============================================================================
    // The palette.
    const juce::Colour backgroundColour    { Palette::background };
    const juce::Colour panelColour         { Palette::panel };
    const juce::Colour panelDarkColour     { Palette::panelDark };
    const juce::Colour laneColour          { Palette::lane };
    const juce::Colour outlineColour       { Palette::outline };
    const juce::Colour pitchColour         { Palette::pitch };
    const juce::Colour octColour           { Palette::oct };
    const juce::Colour veloColour          { Palette::velo };
    const juce::Colour gateColour          { Palette::gate };
    const juce::Colour probColour          { Palette::prob };
    const juce::Colour auxColour           { Palette::aux };
    const juce::Colour buttonOffColour     { Palette::buttonOff };
    const juce::Colour buttonOnColour      { Palette::buttonOn };
    const juce::Colour buttonTextOffColour { Palette::buttonTextOff };
    const juce::Colour buttonTextOnColour  { Palette::buttonTextOn };
    const float outlineCornerSize = 2.0f;

private:
    juce::SharedResourcePointer<EditorRefreshTimer> refreshTimer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DaRAR_GuiCommon)
};
