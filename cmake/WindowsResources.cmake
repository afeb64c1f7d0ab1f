# The Windows program's resources: the application icon at every size (assets/app-icon-*.png in
# one icon file, tools/make_ico.py) and the version information, from project(VERSION) and the
# settings below.
include(${CMAKE_CURRENT_LIST_DIR}/AppIcon.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/ThirdPartyNotices.cmake)

# The publisher (CompanyName) is the setting SITE_PRESENCE_COMPANY_NAME of cmake/Package.cmake,
# the one the installer names too.
if(NOT DEFINED SITE_PRESENCE_COMPANY_NAME)
    message(FATAL_ERROR "Include cmake/Package.cmake before cmake/WindowsResources.cmake")
endif()
set(SITE_PRESENCE_PRODUCT_NAME "Site Presence")
set(SITE_PRESENCE_FILE_DESCRIPTION "Site Presence 网站收录与反链查询")
# LegalCopyright: the program's licence, and where the third-party notice is.
site_presence_licence_summary(SITE_PRESENCE_LEGAL_COPYRIGHT)

function(site_presence_add_windows_resources target)
    foreach(value IN ITEMS SITE_PRESENCE_COMPANY_NAME SITE_PRESENCE_LEGAL_COPYRIGHT)
        if(${value} MATCHES "[\"\\\\]" OR ${value} STREQUAL "")
            message(FATAL_ERROR "${value} is empty or holds a quote or a backslash")
        endif()
    endforeach()
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    set(icon ${CMAKE_CURRENT_BINARY_DIR}/site-presence.ico)
    add_custom_command(OUTPUT ${icon}
        COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/make_ico.py ${icon}
                ${SITE_PRESENCE_APP_ICON_PNGS}
        DEPENDS ${PROJECT_SOURCE_DIR}/tools/make_ico.py ${SITE_PRESENCE_APP_ICON_PNGS}
        COMMENT "Making the program's icon file"
        VERBATIM)
    set(SITE_PRESENCE_RC_ICON ${icon})
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/site-presence.rc)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/site-presence.rc.in ${rc} @ONLY)
    # The resource compiler reads the icon file that the rule above makes.
    set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${icon})
    target_sources(${target} PRIVATE ${rc})
endfunction()
