# The Windows installer, site-presence-setup-VERSION.exe in the build folder, made by NSIS's
# makensis from packaging/windows/installer.nsi.in:
#   include(cmake/WindowsInstaller.cmake)
#   site_presence_add_windows_installer(site-presence [ICON file.ico])
# after cmake/Package.cmake and the program's target; `cmake --build . --target installer` builds
# it. ICON, the installer's and the uninstaller's icon, is best the program's own icon with all
# its sizes; assets/app-icon.ico without it. Its version is project(VERSION); its names are the package's and the desktop entry's.
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/ThirdPartyNotices.cmake)
if(NOT DEFINED SITE_PRESENCE_APP_ID)
    message(FATAL_ERROR "Include cmake/Package.cmake before cmake/WindowsInstaller.cmake")
endif()

set(SITE_PRESENCE_SIGN_COMMAND "" CACHE STRING
    "A command that signs the Windows file whose path it is given as its last argument, in place \
(packaging/windows/sign-file.sh with the publisher's certificate); empty: nothing is signed")

# A value as an NSIS string literal holds it: $ and " escaped. The version resource's texts are
# taken as they stand but for the quote: NAME_VERBATIM.
function(_site_presence_nsis_quote out value)
    string(REPLACE "\"" "$\\\"" verbatim "${value}")
    set(${out}_VERBATIM "${verbatim}" PARENT_SCOPE)
    string(REPLACE "$" "$$" value "${value}")
    string(REPLACE "\"" "$\\\"" value "${value}")
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

# The value of KEY in the desktop entry, so that Windows names the program as the desktop does:
# the product's name, and in Chinese for what the user sees (Start menu, installed programs).
function(_site_presence_desktop_entry_value out key)
    file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/site-presence.desktop lines ENCODING UTF-8)
    foreach(line IN LISTS lines)
        string(FIND "${line}" "${key}=" at)
        if(at EQUAL 0)
            string(LENGTH "${key}=" skip)
            string(SUBSTRING "${line}" ${skip} -1 value)
            set(${out} "${value}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
    message(FATAL_ERROR "packaging/site-presence.desktop has no ${key}")
endfunction()

function(site_presence_add_windows_installer target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "ICON" "")
    if(NOT arg_ICON)
        set(arg_ICON ${PROJECT_SOURCE_DIR}/assets/app-icon.ico)
    endif()
    find_program(SITE_PRESENCE_MAKENSIS makensis)
    if(NOT SITE_PRESENCE_MAKENSIS)
        message(FATAL_ERROR "The Windows installer needs NSIS: apt-get install nsis")
    endif()
    set(source ${PROJECT_SOURCE_DIR}/packaging/windows)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/windows-installer)
    set(installer_name site-presence-setup-${PROJECT_VERSION}.exe)
    set(installer ${CMAKE_BINARY_DIR}/${installer_name})

    # Windows' four-part version number; parts the project leaves out are 0.
    set(quad)
    foreach(part MAJOR MINOR PATCH TWEAK)
        set(number "${PROJECT_VERSION_${part}}")
        if(number STREQUAL "")
            set(number 0)
        endif()
        list(APPEND quad ${number})
    endforeach()
    list(JOIN quad "." SITE_PRESENCE_VERSION_QUAD)

    _site_presence_desktop_entry_value(product_name "Name")
    _site_presence_desktop_entry_value(display_name "Name[zh_CN]")
    _site_presence_desktop_entry_value(comment "Comment[zh_CN]")
    # The licence text beside the program, as the Debian package carries it.
    configure_file(${PROJECT_SOURCE_DIR}/debian/copyright ${out}/copyright.txt COPYONLY)
    # The third-party notice, installed beside it and put beside the portable program.
    site_presence_write_third_party_notices(OUTPUT ${out}/third-party-notices.txt
                                            NAME "${product_name}")
    get_target_property(program_dir ${target} BINARY_DIR)
    configure_file(${out}/third-party-notices.txt ${program_dir}/third-party-notices.txt COPYONLY)
    foreach(pair "PRODUCT_NAME;${product_name}" "DISPLAY_NAME;${display_name}"
                 "SHORTCUT_COMMENT;${comment}" "COMPANY_NAME;${SITE_PRESENCE_COMPANY_NAME}"
                 "HOMEPAGE;${SITE_PRESENCE_HOMEPAGE}" "APP_ID;${SITE_PRESENCE_APP_ID}"
                 "OUTFILE;${installer}" "OUTFILE_NAME;${installer_name}"
                 "ICON;${arg_ICON}"
                 "TEXTS;${source}/texts-zh_CN.nsh" "LICENSE;${out}/copyright.txt"
                 "NOTICES;${out}/third-party-notices.txt")
        list(GET pair 0 key)
        list(GET pair 1 value)
        _site_presence_nsis_quote(NSIS_${key} "${value}")
    endforeach()

    set(NSIS_SIGN_LINES "")
    if(SITE_PRESENCE_SIGN_COMMAND)
        # makensis runs these through the shell once each file is written; a failure stops it.
        _site_presence_nsis_quote(sign "${SITE_PRESENCE_SIGN_COMMAND}")
        set(NSIS_SIGN_LINES "!uninstfinalize `${sign} \"%1\"` = 0\n!finalize `${sign} \"%1\"` = 0")
        # The program is signed as it is linked, so that the portable .exe and the installed one
        # are the same signed file; nothing may change it afterwards.
        separate_arguments(sign_command UNIX_COMMAND "${SITE_PRESENCE_SIGN_COMMAND}")
        add_custom_command(TARGET ${target} POST_BUILD
                           COMMAND ${sign_command} $<TARGET_FILE:${target}> VERBATIM)
    endif()
    configure_file(${source}/installer.nsi.in ${out}/installer.nsi @ONLY)

    add_custom_command(OUTPUT ${installer}
                       COMMAND ${SITE_PRESENCE_MAKENSIS} -V2 -WX -INPUTCHARSET UTF8
                               -DSITE_PRESENCE_EXE=$<TARGET_FILE:${target}> ${out}/installer.nsi
                       DEPENDS ${target} ${out}/installer.nsi ${source}/texts-zh_CN.nsh
                               ${out}/copyright.txt ${out}/third-party-notices.txt ${arg_ICON}
                       COMMENT "Packing ${installer_name}" VERBATIM)
    add_custom_target(installer DEPENDS ${installer})
endfunction()
