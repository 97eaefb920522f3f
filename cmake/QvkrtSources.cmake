# Sources of the plug-in library, shared by every plug-in format, the tests,
# the headless host and the benchmarks.
set(QVKRT_SOURCES
    engine/BlockChainer.cpp
    engine/ScaleMap.cpp
    engine/SeqBlockHandler.cpp
    engine/SequencerEngine.cpp
    plugin/DararAudioProcessor.cpp
    plugin/MessageWorkWatcher.cpp
    plugin/ParamLayoutTable.cpp
    plugin/QvParamBase.cpp
    plugin/TransportTracker.cpp
    plugin/TransportDecisions.cpp
    plugin/MidiClipExport.cpp
    plugin/MidiLearn.cpp
    plugin/StepRecorder.cpp
    state/DararProcessorState.cpp
    state/FactoryPresetFolder.cpp
    state/PatternHistory.cpp
    state/PresetFileActions.cpp
    state/QvParamSnapshots.cpp
    state/QvRUNE_PluginMenuPresetHandler.cpp
    state/RaderiVettingState.cpp
    state/SnapshotTrees.cpp
    state/StateXml.cpp
    gui/lookandfeel/QvCLAF_Base.cpp
    gui/lookandfeel/daRAR_CLAF_Main.cpp
    gui/lookandfeel/QvRUNE_CLAF_FlatComboBox2.cpp
    gui/lookandfeel/LabelLookAndFeels.cpp
    gui/lookandfeel/SliderLookAndFeels.cpp
    gui/lookandfeel/daRAR_CLAF_TabPanel.cpp
    gui/lookandfeel/QvCLAF_GroupComponent.cpp
    gui/lookandfeel/BarButtonLookAndFeels.cpp
    gui/lookandfeel/PanelButtonLookAndFeels.cpp
    gui/lookandfeel/QvCLAF_TextBox.cpp
    gui/lookandfeel/ControlLookAndFeels.cpp
    gui/EditorRefreshTimer.cpp
    gui/DaRAR_GuiCommon.cpp
    gui/DaRAR_GuiCommonSnapSliders.cpp
    gui/MidiInputIndicator.cpp
    gui/MidiExportPanel.cpp
    gui/DaRAR_GuiMain.cpp
    gui/DararAudioProcessorEditor.cpp
    gui/DararAudioProcessorEditorMenus.cpp
    gui/MidiLearnMouseCatcher.cpp
    plugin/QvParamLaneOps.cpp
)
list(TRANSFORM QVKRT_SOURCES PREPEND "${CMAKE_CURRENT_LIST_DIR}/../")

# The panels of the editor: one class family per file pair in gui/panels.
file(GLOB QVKRT_PANEL_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/../gui/panels/*.cpp")
list(SORT QVKRT_PANEL_SOURCES)
list(APPEND QVKRT_SOURCES ${QVKRT_PANEL_SOURCES})
