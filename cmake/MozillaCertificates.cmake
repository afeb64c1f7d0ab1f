# Mozilla's certificate store as Debian's ca-certificates package ships it, for the Windows
# program to embed: the certificates that the package's own file list names in its Mozilla
# folder, and nothing else. The build machine's own roots (/usr/local/share/ca-certificates,
# which update-ca-certificates merges into /etc/ssl/certs) are its administrator's, not Mozilla's,
# and never go into a program that is handed out.
#
#   site_presence_mozilla_certificates(<text variable> <count variable>
#       PACKAGE_LIST <the package's file list> MOZILLA_DIR <its Mozilla folder>
#       LOCAL_DIR <the machine's own roots>)
#
# Sets the PEM text of them all and their number, and adds the files to the configure step's
# dependencies when there is one; stops with an error when the folder does not hold exactly what
# the list names, a file is not one PEM certificate, or a local root is among them.
function(site_presence_mozilla_certificates text_variable count_variable)
    cmake_parse_arguments(PARSE_ARGV 2 ARG "" "PACKAGE_LIST;MOZILLA_DIR;LOCAL_DIR" "")
    if(NOT EXISTS "${ARG_PACKAGE_LIST}")
        message(FATAL_ERROR "${ARG_PACKAGE_LIST} is missing: install ca-certificates")
    endif()
    string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" folder_pattern "${ARG_MOZILLA_DIR}")
    # Certificate names are UTF-8 ("NetLock_Arany_=Class_Gold=_Főtanúsítvány.crt").
    file(STRINGS "${ARG_PACKAGE_LIST}" listed ENCODING UTF-8
         REGEX "^${folder_pattern}/[^/]+\\.crt$")
    list(LENGTH listed count)
    if(count EQUAL 0)
        message(FATAL_ERROR "${ARG_PACKAGE_LIST} names no certificate in ${ARG_MOZILLA_DIR}")
    endif()
    # The folder holds exactly what the package put there: no file added, none removed.
    file(GLOB present "${ARG_MOZILLA_DIR}/*.crt")
    list(SORT listed)
    list(SORT present)
    if(NOT listed STREQUAL present)
        message(FATAL_ERROR "${ARG_MOZILLA_DIR} does not hold what the ca-certificates package "
                            "shipped there; reinstall the package")
    endif()

    set(bundle "")
    foreach(certificate IN LISTS listed)
        file(READ "${certificate}" text)
        string(REGEX MATCHALL "-----BEGIN CERTIFICATE-----" begins "${text}")
        list(LENGTH begins begin_count)
        if(NOT begin_count EQUAL 1 OR text MATCHES "\\)pem\"")
            message(FATAL_ERROR "${certificate} is not one PEM certificate")
        endif()
        string(APPEND bundle "${text}")
    endforeach()
    string(REGEX MATCHALL "-----BEGIN CERTIFICATE-----" begins "${bundle}")
    list(LENGTH begins embedded)
    if(NOT embedded EQUAL count)
        message(FATAL_ERROR "${embedded} certificates where the package lists ${count}")
    endif()

    # No local root among them, by content: the base64 lines of each.
    file(GLOB_RECURSE local_roots "${ARG_LOCAL_DIR}/*.crt")
    foreach(local IN LISTS local_roots)
        file(STRINGS "${local}" lines REGEX "^[A-Za-z0-9+/=]+$")
        string(JOIN "\n" body ${lines})
        if(NOT body STREQUAL "")
            string(FIND "${bundle}" "${body}" found)
            if(NOT found EQUAL -1)
                message(FATAL_ERROR "the Mozilla certificates hold the local root ${local}")
            endif()
        endif()
    endforeach()

    if(CMAKE_SCRIPT_MODE_FILE STREQUAL "")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ARG_PACKAGE_LIST}
                                                                       ${listed})
    endif()
    set(${text_variable} "${bundle}" PARENT_SCOPE)
    set(${count_variable} ${count} PARENT_SCOPE)
endfunction()
