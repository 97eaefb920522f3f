#pragma once

#include "gui/lookandfeel/QvLookAndFeels.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

/** Base of every panel of the GUI.

    Bundles the listener interfaces that panels implement (every callback does
    nothing here), owns one object of every control look-and-feel, so that
    each panel instance draws its children with its own set, holds the shared
    colour palette and hosts the snap sliders that turn a drag across a row of
    buttons into a button index.

    The look-and-feel members are declared before any child component of a
    derived panel and therefore outlive the children that use them.
*/
class DaRAR_GuiCommon : public juce::Component,
                        public juce::AsyncUpdater,
                        public juce::Timer,
                        public juce::Slider::Listener,
                        public juce::Button::Listener,
                        public juce::ComboBox::Listener,
                        public juce::MidiKeyboardStateListener,
                        public juce::Value::Listener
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

    //==============================================================================
    // Snap sliders: laid transparently over a row of buttons, they snap the
    // drag position to the index of the button under it. The thresholds are
    // single-precision constants, so the edges fall exactly where they always have.

    class SnapSlider_Pitch : public juce::Slider
    {
    public:
        double snapValue (double attemptedValue, DragMode) override;
    };

    class SnapSlider_Oct : public juce::Slider
    {
    public:
        double snapValue (double attemptedValue, DragMode) override;
    };

    class SnapSlider_Snapshot : public juce::Slider
    {
    public:
        double snapValue (double attemptedValue, DragMode) override;
    };

    class SnapSlider_SeqDir : public juce::Slider
    {
    public:
        double snapValue (double attemptedValue, DragMode) override;
    };

    /** Trigger modes are laid out in reverse: the leftmost button is mode 2. */
    class SnapSlider_TrigMode : public juce::Slider
    {
    public:
        double snapValue (double attemptedValue, DragMode) override;
    };

    class SnapSlider_Goct : public juce::Slider
    {
    public:
        double snapValue (double attemptedValue, DragMode) override;
    };

    class SnapSlider_TargetButton2 : public juce::Slider
    {
    public:
        double snapValue (double attemptedValue, DragMode) override;
    };

    class SnapSlider_BlockChainerSeqDir : public juce::Slider
    {
    public:
        double snapValue (double attemptedValue, DragMode) override;
    };

    class SnapSlider_Grid : public juce::Slider
    {
    public:
        double snapValue (double attemptedValue, DragMode) override;
    };

    class SnapSlider_BlockWndw : public juce::Slider
    {
    public:
        double snapValue (double attemptedValue, DragMode) override;
    };

protected:
    //==============================================================================
    daRAR_CLAF_UniSlider uniSliderLaf;
    daRAR_CLAF_BiSlider biSliderLaf;
    daRAR_NoteDispLabel noteDispLabelLaf;
    daRAR_CLAF_StepOnOffButton stepOnOffButtonLaf;
    daRAR_CLAF_ParamNameLabel paramNameLabelLaf;
    QvRUNE_CLAF_CtrlSlider ctrlSliderLaf;
    DaRAR_CLAF_FlatButton flatButtonLaf;
    QvRUNE_CLAF_FlatComboBox2 flatComboBoxLaf;
    DaRAR_NoOutlineRndRstButton noOutlineRndRstButtonLaf;
    daRAR_CLAF_TabPanel tabPanelLaf;
    daRAR_SettingPanelLabel settingPanelLabelLaf;
    daRAR_CLAF_PanelFlatButton1 panelFlatButtonLaf;
    QvCLAF_GridButton gridButtonLaf;
    QvCLAF_NumbBoxSlider numbBoxSliderLaf;
    DaRAR_CLAF_LogoLabel logoLabelLaf;
    DaRAR_CLAF_MenuButton menuButtonLaf;
    QvCLAF_UndoRedoButton undoRedoButtonLaf;
    QvCLAF_PresetNameLabel presetNameLabelLaf;
    QvCLAF_GroupComponent groupComponentLaf;
    QvCLAF_PushButton pushButtonLaf;
    QvCLAF_MidiMuteButton midiMuteButtonLaf;
    QvCLAF_MidiChLockButton midiChLockButtonLaf;
    DaRAR_CLAF_OnOffButton onOffButtonLaf;

    //==============================================================================
    // The palette.
    const juce::Colour backgroundColour    { 0xff070707 };
    const juce::Colour panelColour         { 0xff242424 };
    const juce::Colour panelDarkColour     { 0xff1b1b1b };
    const juce::Colour laneColour          { 0xff000000 };
    const juce::Colour outlineColour       { 0xff808080 };
    const juce::Colour pitchColour         { 0xff51a7f9 };
    const juce::Colour octColour           { 0xff4acae9 };
    const juce::Colour veloColour          { 0xff44e973 };
    const juce::Colour gateColour          { 0xfff5e722 };
    const juce::Colour probColour          { 0xfff28007 };
    const juce::Colour auxColour           { 0xffff7378 };
    const juce::Colour buttonOffColour     { 0xff232323 };
    const juce::Colour buttonOnColour      { 0xffcccccc };
    const juce::Colour buttonTextOffColour { 0xffaaaaaa };
    const juce::Colour buttonTextOnColour  { 0xff121212 };
    const float outlineCornerSize = 2.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DaRAR_GuiCommon)
};
