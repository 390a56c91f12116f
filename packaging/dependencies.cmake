# Run by CPack once the package's files are staged (CPACK_PRE_BUILD_SCRIPTS): the library
# dependencies, worked out from what the staged binaries link, by dpkg-shlibdeps (dpkg-dev).
# CPack's own CPACK_DEBIAN_PACKAGE_SHLIBDEPS does the same, but then also adds ldconfig calls to
# the maintainer scripts for any shared object under usr/lib, which the device libraries, private
# in usr/lib/brisolva and loaded by full path, do not need.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
set(binaries "")
foreach(file IN LISTS staged)
    if(NOT IS_SYMLINK "${file}")
        file(READ "${file}" magic LIMIT 4 HEX)
        if(magic STREQUAL "7f454c46")
            list(APPEND binaries -e "${file}")
        endif()
    endif()
endforeach()
if(binaries)
    # dpkg-shlibdeps wants a debian/control where it runs.
    set(work "${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps")
    file(REMOVE_RECURSE "${work}")
    file(WRITE "${work}/debian/control" "")
    execute_process(COMMAND dpkg-shlibdeps -O ${binaries}
        WORKING_DIRECTORY "${work}"
        OUTPUT_VARIABLE substitutions
        RESULT_VARIABLE status
        ERROR_VARIABLE errors)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "dpkg-shlibdeps failed: ${errors}")
    endif()
    if(NOT substitutions MATCHES "shlibs:Depends=([^\n]*)")
        message(FATAL_ERROR "dpkg-shlibdeps gave no dependencies: ${substitutions}")
    endif()
    if(CPACK_DEBIAN_PACKAGE_DEPENDS)
        set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CPACK_DEBIAN_PACKAGE_DEPENDS}, ${CMAKE_MATCH_1}")
    else()
        set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
    endif()
endif()
