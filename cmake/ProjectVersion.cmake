# The version of the top entry of debian/changelog, "site-presence (1.2.3) ...", as
# SITE_PRESENCE_VERSION, for project(VERSION): the changelog is the one place it is written.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../debian/changelog _sp_top LIMIT_COUNT 1)
if(NOT _sp_top MATCHES "^site-presence \\(([0-9]+\\.[0-9]+\\.[0-9]+)\\) ")
    message(FATAL_ERROR "debian/changelog: the top entry's version is not of the form 1.2.3")
endif()
set(SITE_PRESENCE_VERSION ${CMAKE_MATCH_1})
