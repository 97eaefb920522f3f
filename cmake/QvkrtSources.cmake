# Sources of the plug-in library, shared by every plug-in format, the tests,
# the headless host and the benchmarks.
set(QVKRT_SOURCES
    engine/BlockChainer.cpp
    engine/ScaleMap.cpp
    engine/SeqBlockHandler.cpp
    engine/SequencerEngine.cpp
    plugin/DararAudioProcessor.cpp
    plugin/ParamLayoutTable.cpp
    plugin/QvParamBase.cpp
    plugin/TransportTracker.cpp
    state/DararProcessorState.cpp
)
list(TRANSFORM QVKRT_SOURCES PREPEND "${CMAKE_CURRENT_LIST_DIR}/../")
