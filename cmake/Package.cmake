# Who and what the package is. The source package's control file (debian/control) is the one
# place of the facts a Debian package states: its maintainer, home page, summary and description,
# read here for the AppStream metadata, the manual page and the Windows files. The version is
# project(VERSION), which cmake/ProjectVersion.cmake holds to the top entry of debian/changelog.

# The project's own name: the reverse-DNS id (AppStream, the desktop entry's file name) on the
# project's domain.
set(SITE_PRESENCE_APP_ID org.example.sitepresence)

file(READ ${PROJECT_SOURCE_DIR}/debian/control _sp_control)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/debian/control ${PROJECT_SOURCE_DIR}/debian/changelog)
# One field of the control file's first paragraph that holds it, continuation lines included.
function(_site_presence_control_field out name)
    if(NOT _sp_control MATCHES "(^|\n)${name}:[ \t]*([^\n]*(\n[ \t][^\n]*)*)")
        message(FATAL_ERROR "debian/control has no field ${name}")
    endif()
    set(${out} "${CMAKE_MATCH_2}" PARENT_SCOPE)
endfunction()

_site_presence_control_field(SITE_PRESENCE_CONTACT Maintainer)
_site_presence_control_field(SITE_PRESENCE_HOMEPAGE Homepage)
if(NOT SITE_PRESENCE_CONTACT MATCHES "^(.+) <([^>]+)>$")
    message(FATAL_ERROR "debian/control: Maintainer is not \"name <address>\"")
endif()
set(SITE_PRESENCE_CONTACT_NAME "${CMAKE_MATCH_1}")
set(SITE_PRESENCE_CONTACT_EMAIL "${CMAKE_MATCH_2}")
# The description: its first line is the summary; the rest, one space in, are paragraphs that a
# line holding only " ." separates.
_site_presence_control_field(_sp_description Description)
string(FIND "${_sp_description}" "\n" _sp_end)
string(SUBSTRING "${_sp_description}" 0 ${_sp_end} SITE_PRESENCE_SUMMARY)
math(EXPR _sp_end "${_sp_end} + 1")
string(SUBSTRING "${_sp_description}" ${_sp_end} -1 _sp_description)
string(REGEX REPLACE "(^|\n) \\.(\n|$)" "\\1\\2" _sp_description "${_sp_description}")
string(REGEX REPLACE "(^|\n) " "\\1" SITE_PRESENCE_DESCRIPTION "${_sp_description}")

# The publisher that the Windows files name: the program's and the installer's version resources
# and the entry in Windows' installed programs. The package's maintainer unless the build names
# another.
set(SITE_PRESENCE_COMPANY_NAME "${SITE_PRESENCE_CONTACT_NAME}" CACHE STRING
    "The publisher named in the Windows files' version resources and in the installed programs")
