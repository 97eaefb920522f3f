# JUCE 7.0.5's VST3 wrapper calls the host's restartComponent() from inside
# the host's setComponentState() call. A host that holds a lock around that
# call which its restartComponent() takes again (Ardour 7.3 loading a preset)
# then waits for itself for ever. The build compiles a copy of the wrapper
# from the build folder in which the edit controller tells the host that the
# parameter values changed from the message thread's next turn instead; until
# then the controller already answers with the new values. Everything else in
# the wrapper stays as the library has it.
#
# The copy is made at configure time from the installed library's file; a
# library whose text differs from what the edit expects stops the configure
# step, so the edit is looked at again rather than silently lost. To drop it
# (a library that defers the call itself), delete this file and its include()
# in the top-level CMakeLists.txt.

get_target_property(qvkrt_juce_modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
set(qvkrt_client_dir "${qvkrt_juce_modules}/juce_audio_plugin_client")
set(qvkrt_wrapper_in "${qvkrt_client_dir}/VST3/juce_VST3_Wrapper.cpp")
set(qvkrt_wrapper_out "${CMAKE_BINARY_DIR}/juce_vst3_wrapper/juce_VST3_Wrapper.cpp")

if(NOT EXISTS "${qvkrt_wrapper_in}")
    message(FATAL_ERROR "JUCE's VST3 wrapper is not at ${qvkrt_wrapper_in}: "
                        "see cmake/Vst3WrapperDeferredRestart.cmake")
endif()

file(READ "${qvkrt_wrapper_in}" qvkrt_wrapper_text)
string(REPLACE "\r\n" "\n" qvkrt_wrapper_text "${qvkrt_wrapper_text}")

# Replaces `before` by `after` in the wrapper's text; exactly one occurrence
# of `before` must be there.
function(qvkrt_edit_wrapper what before after)
    string(FIND "${qvkrt_wrapper_text}" "${before}" first)
    string(FIND "${qvkrt_wrapper_text}" "${before}" last REVERSE)
    if(first EQUAL -1 OR NOT first EQUAL last)
        message(FATAL_ERROR "JUCE's VST3 wrapper (${qvkrt_wrapper_in}) no longer has the text "
                            "this build edits (${what}). If the library now defers the host's "
                            "restartComponent() after setComponentState() itself, drop "
                            "cmake/Vst3WrapperDeferredRestart.cmake; otherwise update the edit.")
    endif()
    string(REPLACE "${before}" "${after}" edited "${qvkrt_wrapper_text}")
    set(qvkrt_wrapper_text "${edited}" PARENT_SCOPE)
endfunction()

# 1. setComponentState() leaves the report to the message thread.
qvkrt_edit_wrapper("the restart in setComponentState"
[=[
        if (auto* handler = getComponentHandler())
            handler->restartComponent (Vst::kParamValuesChanged);

        return Vst::EditController::setComponentState (stream);
]=]
[=[
        // (QV-KRT_free build) Not from inside the host's call: a host may
        // hold a lock around it that its restartComponent() takes again.
        deferredParamValuesRestart.triggerAsyncUpdate();

        return Vst::EditController::setComponentState (stream);
]=])

# 2. What makes the report: an AsyncUpdater of the controller, so a pending
# report dies with the controller.
qvkrt_edit_wrapper("the controller's restarter member"
[=[
    ComponentRestarter componentRestarter { *this };
]=]
[=[
    ComponentRestarter componentRestarter { *this };

    // (QV-KRT_free build) The report of setComponentState(), on the message thread.
    struct DeferredParamValuesRestart final : public AsyncUpdater
    {
        explicit DeferredParamValuesRestart (JuceVST3EditController& c) : controller (c) {}
        ~DeferredParamValuesRestart() override  { cancelPendingUpdate(); }
        void handleAsyncUpdate() override       { controller.restartComponentOnMessageThread (Vst::kParamValuesChanged); }
        JuceVST3EditController& controller;
    };

    DeferredParamValuesRestart deferredParamValuesRestart { *this };
]=])

# The copy lives elsewhere: its includes of the module's own files name them
# by absolute path (any relative one left stops the configure step).
string(REPLACE "#include \"../utility/" "#include \"${qvkrt_client_dir}/utility/"
       qvkrt_wrapper_text "${qvkrt_wrapper_text}")
string(FIND "${qvkrt_wrapper_text}" "#include \"../" qvkrt_relative_include)
if(NOT qvkrt_relative_include EQUAL -1)
    message(FATAL_ERROR "JUCE's VST3 wrapper includes a relative path this build does not map: "
                        "see cmake/Vst3WrapperDeferredRestart.cmake")
endif()

# Written only when it changes, so a new configure step recompiles nothing.
file(WRITE "${qvkrt_wrapper_out}.new" "${qvkrt_wrapper_text}")
configure_file("${qvkrt_wrapper_out}.new" "${qvkrt_wrapper_out}" COPYONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${qvkrt_wrapper_in}")

# The VST3 format's wrapper unit (which only includes the wrapper) becomes the copy.
get_target_property(qvkrt_vst3_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
list(FIND qvkrt_vst3_sources "${qvkrt_client_dir}/juce_audio_plugin_client_VST3.cpp" qvkrt_unit)
if(qvkrt_unit EQUAL -1)
    message(FATAL_ERROR "JUCE's VST3 format no longer compiles juce_audio_plugin_client_VST3.cpp: "
                        "see cmake/Vst3WrapperDeferredRestart.cmake")
endif()
list(REMOVE_AT qvkrt_vst3_sources ${qvkrt_unit})
list(INSERT qvkrt_vst3_sources ${qvkrt_unit} "${qvkrt_wrapper_out}")
set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES "${qvkrt_vst3_sources}")
