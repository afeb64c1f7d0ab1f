# The Windows DLLs that a program links, turned into delay-loaded ones: Windows' loader maps none
# of them as the process starts, before any code of the program has run, when it would look for a
# DLL that is not one of Windows' KnownDLLs in the program's own folder first. Calls go through the
# mingw-w64 runtime's delay-load helper, which loads the DLL by name at the first call into it, by
# then from System32 alone (window/platform/windows/system_dlls_only_windows.cpp); the DLLs that
# only a query needs (WinHTTP, Secur32) are not mapped at every start at all.
#
#   site_presence_delay_load_imports(<target> <library>...)
#
# For each <library> (a name that the target or what it links links as -l<library>, "dwmapi"),
# makes at configure time a delay-import library of that name from the compiler's import library
# (cmake/delay_import_library.py), in a folder that comes first in <target>'s library search
# path: every -l<library> of the link finds it there. tests/scripts/windows_executables_test.py
# checks that the program imports nothing else directly but Windows' KnownDLLs.

function(site_presence_delay_load_imports target)
    foreach(tool IN ITEMS CMAKE_NM CMAKE_DLLTOOL CMAKE_AR)
        if(NOT ${tool})
            message(FATAL_ERROR "${tool} is not set: the compiler's binary tools were not found")
        endif()
    endforeach()
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    set(script "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/delay_import_library.py")
    set(folder "${CMAKE_BINARY_DIR}/delay-loaded")
    file(MAKE_DIRECTORY "${folder}")
    foreach(library IN LISTS ARGN)
        find_library(import_library_${library} NAMES ${library} NO_CACHE REQUIRED)
        set(output "${folder}/lib${library}.a")
        execute_process(COMMAND "${Python3_EXECUTABLE}" "${script}" "${CMAKE_NM}" "${CMAKE_DLLTOOL}"
                                "${CMAKE_AR}" "${import_library_${library}}" "${output}"
                        RESULT_VARIABLE status ERROR_VARIABLE error)
        if(NOT status EQUAL 0)
            message(FATAL_ERROR "No delay-import library for ${library}: ${error}")
        endif()
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                     "${import_library_${library}}" "${script}")
        # The link names the library by -l only: it is linked again when the library changes.
        set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${output}")
    endforeach()
    target_link_directories(${target} BEFORE PRIVATE "${folder}")
endfunction()
