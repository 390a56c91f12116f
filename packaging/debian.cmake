# A Debian package of whatever is installed: cpack -G DEB in the build tree gives
# brisolva_<version>_<arch>.deb, installed with `sudo apt install ./brisolva_…deb`.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brisolva)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "Runs two independent hourly switching schedules for remote-controlled mains switches, with \
the built-in device library for MQTT smart plugs and simulated demo devices.")
set(CPACK_PACKAGE_CONTACT "Brisolva developers")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# Library dependencies come from the binaries (dpkg-shlibdeps, in dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's platform plugins are only recommended by its libraries, but the window needs them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# Qt's own texts in Swedish; without them the program still runs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")

include(CPack)
