# Installing and the Debian package (scripts/package): the program in bin/, its desktop
# entry and its icon in the freedesktop icon theme. The package's library dependencies are
# read from the program's shared libraries by dpkg-shlibdeps.

include(GNUInstallDirs)

install(TARGETS orvelle RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES "${CMAKE_SOURCE_DIR}/resources/desktop/orvelle.desktop"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 48 128 256)
  install(FILES "${CMAKE_SOURCE_DIR}/resources/icons/orvelle-${size}.png"
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME orvelle.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvelle)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Keeps the last minute of system audio ready to save")
set(CPACK_PACKAGE_DESCRIPTION
    "Orvelle keeps the last sixty seconds of the computer's sound output in memory. Select a sound on the live waveform, preview it, normalise it and save it as a 48 kHz 24-bit WAV, by dialog or by dragging it out of the window.")
set(CPACK_PACKAGE_CONTACT "Orvelle developers <orvelle@localhost>")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The X libraries the windowing code opens at run time, a sound server to capture from,
# and fonts for the menus and labels.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libxcursor1, libxinerama1, libxrandr2, libxrender1, fonts-dejavu-core, fonts-wqy-microhei | fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pipewire-pulse | pulseaudio")
include(CPack)
