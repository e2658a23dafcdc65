# Installing and the Debian package (scripts/package): the program in bin/ with its
# lower-case command beside it, its desktop entry, icon and AppStream metadata under the
# application id, its manual page, and the package's copyright file and changelog. The
# package's library dependencies are read from the program's shared libraries by
# dpkg-shlibdeps.

include(GNUInstallDirs)

set(ORVELLE_APP_ID app.orvelle.Orvelle)
set(ORVELLE_PACKAGE_MAINTAINER "Orvelle developers <maintainers@orvelle.app>"
    CACHE STRING "The Debian package's maintainer, as \"Name <address>\"")
# Installed folders are rwxr-xr-x whatever the build's umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Files made for installing: compressed the way Debian wants them (no name or time stamp
# inside, so the same sources give the same bytes), and the links.
set(ORVELLE_PACKAGE_FILES "${CMAKE_BINARY_DIR}/package-files")
set(ORVELLE_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/orvelle)
file(MAKE_DIRECTORY "${ORVELLE_PACKAGE_FILES}")
set(orvelle_gzipped)
foreach(source IN ITEMS resources/man/orvelle.1 resources/package/changelog.Debian)
  get_filename_component(name "${source}" NAME)
  add_custom_command(OUTPUT "${ORVELLE_PACKAGE_FILES}/${name}.gz"
    COMMAND sh -c "gzip -9 -n -c \"$1\" > \"$2\"" gzip "${CMAKE_SOURCE_DIR}/${source}" "${ORVELLE_PACKAGE_FILES}/${name}.gz"
    DEPENDS "${CMAKE_SOURCE_DIR}/${source}"
    VERBATIM)
  list(APPEND orvelle_gzipped "${ORVELLE_PACKAGE_FILES}/${name}.gz")
endforeach()
add_custom_target(orvelle_package_files ALL DEPENDS ${orvelle_gzipped})
add_dependencies(orvelle orvelle_package_files)
file(CREATE_LINK Orvelle "${ORVELLE_PACKAGE_FILES}/orvelle" SYMBOLIC)
file(CREATE_LINK orvelle.1.gz "${ORVELLE_PACKAGE_FILES}/Orvelle.1.gz" SYMBOLIC)

install(TARGETS orvelle RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES "${ORVELLE_PACKAGE_FILES}/orvelle" DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES "${ORVELLE_PACKAGE_FILES}/orvelle.1.gz" "${ORVELLE_PACKAGE_FILES}/Orvelle.1.gz"
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES "${CMAKE_SOURCE_DIR}/resources/desktop/${ORVELLE_APP_ID}.desktop"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES "${CMAKE_SOURCE_DIR}/resources/metainfo/${ORVELLE_APP_ID}.metainfo.xml"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 48 128 256)
  install(FILES "${CMAKE_SOURCE_DIR}/resources/icons/orvelle-${size}.png"
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${ORVELLE_APP_ID}.png)
endforeach()
install(FILES "${CMAKE_SOURCE_DIR}/resources/package/copyright" "${ORVELLE_PACKAGE_FILES}/changelog.Debian.gz"
        DESTINATION ${ORVELLE_DOC_DIR})
install(FILES "${CMAKE_SOURCE_DIR}/resources/package/lintian-overrides"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME orvelle)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvelle)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The packaging's own revision of that version ("0.1.1-1"): resources/package/changelog.Debian
# names the two together, and a new package of the same program version counts it up.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Keeps the last minute of system audio ready to save")
set(CPACK_PACKAGE_DESCRIPTION
    "Orvelle keeps the last sixty seconds of the computer's sound output in memory.\nSelect a sound on the live waveform, preview it, normalise it and save it as\na 48 kHz 24-bit WAV, by dialog or by dragging it out of the window.")
set(CPACK_PACKAGE_CONTACT "${ORVELLE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ORVELLE_PACKAGE_MAINTAINER}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The X libraries the windowing code opens at run time, a sound server to capture from,
# and fonts for the menus and labels.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libxcursor1, libxinerama1, libxrandr2, libxrender1, fonts-dejavu-core, fonts-wqy-microhei | fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pipewire-pulse | pulseaudio")
include(CPack)
