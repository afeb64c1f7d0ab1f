# The version of the top entry of debian/changelog, "site-presence (1.2.3) ...", must be
# project(VERSION): the package, the manual page and the metadata take the one, the Windows files
# and the scripts that name them (scripts/build-windows.sh) the other. Included after project().
file(STRINGS ${PROJECT_SOURCE_DIR}/debian/changelog _sp_top LIMIT_COUNT 1)
if(NOT _sp_top MATCHES "^site-presence \\(([0-9]+\\.[0-9]+\\.[0-9]+)\\) ")
    message(FATAL_ERROR "debian/changelog: the top entry's version is not of the form 1.2.3")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "debian/changelog's top entry is version ${CMAKE_MATCH_1}, "
                        "project(VERSION) in CMakeLists.txt ${PROJECT_VERSION}: give both the same")
endif()
