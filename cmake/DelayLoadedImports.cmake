# Windows DLLs that a static library imports but that a program needs only late, if ever: their
# imports are turned into delay-loaded ones, so that Windows' loader maps each DLL (and whatever
# it loads as it starts) at the first call into it, not at every start of the program. Calls go
# through the mingw-w64 runtime's delay-load helper, which loads the DLL and fills the entry on
# first use.
#
#   site_presence_delay_load_imports(<imported target> <library>...)
#
# For each <library> (a name the target links, "winhttp"), builds at configure time a
# delay-import library from the compiler's import library of that name, with every function it
# names, and puts it in the target's link interface in the import library's place. Stops with an
# error when the target does not link the library by that name: a newer Qt that links it another
# way would otherwise load the DLL at start again without a word.

function(_site_presence_delay_import_library nm dlltool import_library dll output)
    execute_process(COMMAND "${nm}" --defined-only "${import_library}"
                    OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${nm} cannot read ${import_library}")
    endif()
    # An import library defines __imp_<name> for each function of the DLL.
    string(REGEX MATCHALL "[0-9a-f]+ I __imp_[A-Za-z0-9_@?$]+" entries "${symbols}")
    set(functions "")
    foreach(entry IN LISTS entries)
        string(REGEX REPLACE ".* I __imp_" "" name "${entry}")
        list(APPEND functions "${name}")
    endforeach()
    list(REMOVE_DUPLICATES functions)
    list(SORT functions)
    if(NOT functions)
        message(FATAL_ERROR "${import_library} names no function")
    endif()
    get_filename_component(folder "${output}" DIRECTORY)
    get_filename_component(stem "${output}" NAME_WE)
    set(definitions "${folder}/${stem}.def")
    list(JOIN functions "\n" lines)
    file(WRITE "${definitions}" "LIBRARY ${dll}\nEXPORTS\n${lines}\n")
    # dlltool writes its objects into the working folder before it packs them, and names the
    # library's own symbols after the output's path as given: the file name alone, so that
    # nothing of the build folder goes into them.
    execute_process(COMMAND "${dlltool}" --input-def "${stem}.def" --dllname "${dll}"
                            --output-delaylib "${stem}.a" --temp-prefix "${stem}"
                    WORKING_DIRECTORY "${folder}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT EXISTS "${output}")
        message(FATAL_ERROR "${dlltool} made no delay-import library for ${dll}")
    endif()
endfunction()

function(site_presence_delay_load_imports target)
    foreach(tool IN ITEMS CMAKE_NM CMAKE_DLLTOOL)
        if(NOT ${tool})
            message(FATAL_ERROR "${tool} is not set: the compiler's binary tools were not found")
        endif()
    endforeach()
    get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
    set(folder "${CMAKE_BINARY_DIR}/delay-loaded")
    file(MAKE_DIRECTORY "${folder}")
    foreach(library IN LISTS ARGN)
        set(item "$<LINK_ONLY:${library}>")
        string(FIND "${interface}" "${item}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "${target} does not link ${library} as ${item}")
        endif()
        find_library(import_library_${library} NAMES ${library} NO_CACHE REQUIRED)
        set(output "${folder}/libdelayed_${library}.a")
        _site_presence_delay_import_library("${CMAKE_NM}" "${CMAKE_DLLTOOL}"
            "${import_library_${library}}" "${library}.dll" "${output}")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                     "${import_library_${library}}")
        string(REPLACE "${item}" "$<LINK_ONLY:${output}>" interface "${interface}")
    endforeach()
    set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${interface}")
endfunction()
