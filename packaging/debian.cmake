# A Debian package of whatever is installed: cpack -G DEB in the build tree gives
# brisolva_<version>_<arch>.deb, installed with `sudo apt install ./brisolva_…deb`.
include(GNUInstallDirs)

# Debian wants "Name <address>"; a packager sets their own.
set(BRISOLVA_PACKAGE_MAINTAINER "Brisolva developers <brisolva@example.org>"
    CACHE STRING "The Maintainer of the Debian package, as \"Name <address>\"")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brisolva)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# Short lines, as Debian's control file wants them.
set(CPACK_PACKAGE_DESCRIPTION
    "Runs two independent hourly switching schedules (channels) for
remote-controlled mains switches: pumps, fans, lamps. Each channel
switches its device on at second 00 of a chosen minute past every full
hour, counts the on-time down in its window and switches the device off.

It comes with its own device library, which switches MQTT smart plugs
and relays listed in a devices file, or offers simulated demo devices.
brisolva --headless runs the same schedules without a window, as a
systemd user service.")
set(CPACK_PACKAGE_CONTACT "${BRISOLVA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${BRISOLVA_PACKAGE_MAINTAINER}")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# Library dependencies come from the binaries (dpkg-shlibdeps, in dpkg-dev), by a script of our
# own rather than CPACK_DEBIAN_PACKAGE_SHLIBDEPS, which would add needless ldconfig calls.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/dependencies.cmake)
# Qt's platform plugins are only recommended by its libraries, but the window needs them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# Qt's own texts in Swedish; without them the program still runs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")

# Debian's copyright file and changelog (a package built from its own tree is a native one),
# installed by cmake --install too.
if(UNIX AND NOT APPLE)
    set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/brisolva)
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${doc_dir})
    # CMake takes SOURCE_DATE_EPOCH for the time when it is set.
    string(TIMESTAMP BRISOLVA_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog
                   @ONLY)
    find_program(GZIP_PROGRAM gzip REQUIRED)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
        COMMAND ${GZIP_PROGRAM} -9nkf ${CMAKE_BINARY_DIR}/packaging/changelog
        DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog VERBATIM)
    add_custom_target(package_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
    add_dependencies(brisolva package_changelog)
    install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION ${doc_dir})
endif()

include(CPack)
