# The factory preset bank (presets/<Category>/<Name>.qvpreset, made by
# tools/factory_presets from the plug-in's own state): installed read-only
# under the prefix's share/qv-krt-free/presets, where the editor's preset
# menu finds it (after the per-user copy that scripts/demo installs).
include(GNUInstallDirs)

set(QVKRT_FACTORY_PRESET_INSTALL_DIR "${CMAKE_INSTALL_DATAROOTDIR}/qv-krt-free/presets")
set(QVKRT_FACTORY_PRESET_DIR "${CMAKE_INSTALL_FULL_DATAROOTDIR}/qv-krt-free/presets")

set_property(SOURCE "${CMAKE_CURRENT_SOURCE_DIR}/state/FactoryPresetFolder.cpp"
             APPEND PROPERTY COMPILE_DEFINITIONS "QVKRT_FACTORY_PRESET_DIR=\"${QVKRT_FACTORY_PRESET_DIR}\"")

install(DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/presets/"
        DESTINATION "${QVKRT_FACTORY_PRESET_INSTALL_DIR}"
        COMPONENT presets
        FILES_MATCHING PATTERN "*.qvpreset")
