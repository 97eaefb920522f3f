# Installation and the Debian package.
#
# `cmake --install` puts the three formats where Linux hosts look for them
# under the prefix (lib/vst, lib/vst3, lib/lv2); the manual (cmake/Manual.cmake)
# and the licence go to share/doc/qv-krt-free. Always lib/, never the
# multiarch library folder: that is where hosts look under /usr and
# /usr/local.
set(QVKRT_VST2_INSTALL_DIR lib/vst)
set(QVKRT_VST3_INSTALL_DIR lib/vst3)
set(QVKRT_LV2_INSTALL_DIR lib/lv2)

set(QVKRT_ARTEFACTS_DIR "${CMAKE_CURRENT_BINARY_DIR}/QVKRT_free_artefacts/$<CONFIG>")

install(FILES "$<TARGET_FILE:QVKRT_free_VST>"
        DESTINATION "${QVKRT_VST2_INSTALL_DIR}"
        RENAME "QV-KRT_free.so"
        COMPONENT plugins)
install(DIRECTORY "${QVKRT_ARTEFACTS_DIR}/VST3/QV-KRT_free.vst3"
        DESTINATION "${QVKRT_VST3_INSTALL_DIR}"
        USE_SOURCE_PERMISSIONS
        COMPONENT plugins)
install(DIRECTORY "${QVKRT_ARTEFACTS_DIR}/LV2/QV-KRT_free.lv2"
        DESTINATION "${QVKRT_LV2_INSTALL_DIR}"
        USE_SOURCE_PERMISSIONS
        COMPONENT plugins)
# `cmake --install --strip` and the package strip the plug-ins' symbol
# tables (their exported entry points stay).
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        foreach(plugin
                \"${QVKRT_VST2_INSTALL_DIR}/QV-KRT_free.so\"
                \"${QVKRT_VST3_INSTALL_DIR}/QV-KRT_free.vst3/Contents/x86_64-linux/QV-KRT_free.so\"
                \"${QVKRT_LV2_INSTALL_DIR}/QV-KRT_free.lv2/libQV-KRT_free.so\")
            execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded
                                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${plugin}\"
                            COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
    endif()"
    COMPONENT plugins)

# The licence, as Debian's copyright file (it points to the GPL-3 text in
# /usr/share/common-licenses), and a changelog for the package.
install(FILES "${CMAKE_CURRENT_SOURCE_DIR}/cmake/debian/copyright"
        DESTINATION "${QVKRT_DOC_DIR}"
        COMPONENT manual)

if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(QVKRT_PACKAGE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
    string(TIMESTAMP QVKRT_PACKAGE_DATE_EPOCH "%s" UTC)
endif()
execute_process(COMMAND date -u -R -d "@${QVKRT_PACKAGE_DATE_EPOCH}"
                OUTPUT_VARIABLE QVKRT_PACKAGE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE)
set(QVKRT_CHANGELOG "${CMAKE_CURRENT_BINARY_DIR}/debian/changelog")
file(WRITE "${QVKRT_CHANGELOG}"
     "qv-krt-free (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
     "  * QV-KRT_free ${PROJECT_VERSION}, packaged with CPack.\n\n"
     " -- ZO-Revirid <plugins@zo-revirid.invalid>  ${QVKRT_PACKAGE_DATE}\n")
execute_process(COMMAND gzip -9nf "${QVKRT_CHANGELOG}" COMMAND_ERROR_IS_FATAL ANY)
install(FILES "${QVKRT_CHANGELOG}.gz"
        DESTINATION "${QVKRT_DOC_DIR}"
        COMPONENT manual)

# Installing (and cpack) takes what is built and builds nothing itself: the
# package test and scripts/package build the formats first, and the test
# suites need not be built to install the plug-ins.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# scripts/package: `cpack -G DEB` makes qv-krt-free_<version>_amd64.deb from
# these rules, installed under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qv-krt-free)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "ZO-Revirid")
set(CPACK_PACKAGE_CONTACT "ZO-Revirid <plugins@zo-revirid.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "MIDI step-sequencer plug-in (VST 2, VST3, LV2)")
set(CPACK_PACKAGE_DESCRIPTION
    "QV-KRT_free plays three one-beat step blocks of up to eight steps, chained
beat by beat by a block chainer, as MIDI notes and controller messages that
follow the host's transport. Scales, swing, transposition from incoming MIDI
notes, trigger modes and an auxiliary lane for note delays, the mod wheel,
pitch bend or any controller. Its audio output is silent: route its MIDI
output to an instrument.
.
Formats: VST 2 (/usr/lib/vst), VST3 (/usr/lib/vst3) and LV2 (/usr/lib/lv2),
and qv-krt-free, a JACK program that follows or leads the JACK transport.")

set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://zo-revirid.invalid/plugins/qv-krt-free")
# Depends: the shared libraries the binaries link, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)

include(CPack)
