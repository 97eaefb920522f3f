#pragma once

#include "gui/lookandfeel/QvLookAndFeels.h"

/** One object of every control look-and-feel, with the colours that every
    panel's controls share. One set serves every panel of every open editor
    (juce::SharedResourcePointer in the panels' base), instead of a set per
    panel: a panel that needs other colours sets them on its controls. */
struct ControlLookAndFeels
{
    ControlLookAndFeels();

    daRAR_CLAF_UniSlider uniSliderLaf;
    daRAR_CLAF_BiSlider biSliderLaf;
    daRAR_NoteDispLabel noteDispLabelLaf;
    daRAR_CLAF_StepOnOffButton stepOnOffButtonLaf;
    daRAR_CLAF_ParamNameLabel paramNameLabelLaf;
    QvRUNE_CLAF_CtrlSlider ctrlSliderLaf;
    DaRAR_CLAF_FlatButton flatButtonLaf;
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
    QvCLAF_TextBox textBoxLaf;

    JUCE_DECLARE_NON_COPYABLE (ControlLookAndFeels)
};
