# The user manual: installed with the plug-ins; the editor's "Go to Manual
# Page" and "Bug Report" open it from its installed place, per user
# (~/.local/share/doc/QV-KRT_free, as scripts/demo installs it) or system-wide
# (the install prefix's share/doc/qv-krt-free, where the Debian package puts
# it).
include(GNUInstallDirs)

set(QVKRT_DOC_DIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/qv-krt-free")
set(QVKRT_MANUAL_FILE "${CMAKE_INSTALL_FULL_DATAROOTDIR}/doc/qv-krt-free/manual.html")

set_property(SOURCE "${CMAKE_CURRENT_SOURCE_DIR}/gui/DararAudioProcessorEditorMenus.cpp"
             APPEND PROPERTY COMPILE_DEFINITIONS "QVKRT_MANUAL_FILE=\"${QVKRT_MANUAL_FILE}\"")

install(DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/docs/manual/"
        DESTINATION "${QVKRT_DOC_DIR}"
        COMPONENT manual)
