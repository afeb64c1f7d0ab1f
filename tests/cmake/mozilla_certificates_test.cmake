# The check of the Windows program's embedded store (cmake/MozillaCertificates.cmake) on a package
# file list, a Mozilla folder and a folder of local roots made here: the package's certificates
# pass; a local root anywhere among them, a file added to or missing from the folder, or a file
# that is no single certificate stops the configure step. Each case in a cmake process of its own.
# Usage: cmake -DMODULE=<cmake/MozillaCertificates.cmake> -DWORK=<a scratch folder> -P <this file>
if(DEFINED CASE_ROOT)
    include(${MODULE})
    site_presence_mozilla_certificates(text count PACKAGE_LIST ${CASE_ROOT}/package.list
        MOZILLA_DIR ${CASE_ROOT}/mozilla LOCAL_DIR ${CASE_ROOT}/local)
    message(STATUS "count=${count}")
    return()
endif()

function(certificate path body)
    file(WRITE ${path} "-----BEGIN CERTIFICATE-----\n${body}\n-----END CERTIFICATE-----\n")
endfunction()

# A case: its own copy of the package's files, then its change (a CMake snippet run on it).
set(cases good local_root_copied_in file_added file_missing two_in_one_file)
set(change_good "")
set(change_local_root_copied_in
    "file(COPY \${root}/local/company.crt DESTINATION \${root}/mozilla)
     file(APPEND \${root}/package.list \"\${root}/mozilla/company.crt\\n\")")
set(change_file_added "certificate(\${root}/mozilla/Extra.crt QUJD)")
set(change_file_missing "file(REMOVE \${root}/mozilla/Second.crt)")
set(change_two_in_one_file "file(APPEND \${root}/mozilla/First.crt \"\${second}\")")

set(failures "")
foreach(name IN LISTS cases)
    set(root ${WORK}/${name})
    file(REMOVE_RECURSE ${root})
    certificate(${root}/mozilla/First.crt TW96aWxsYSBvbmU=)
    certificate(${root}/mozilla/Second.crt TW96aWxsYSB0d28=)
    certificate("${root}/mozilla/Főtanúsítvány.crt" TW96aWxsYSB0aHJlZQ==)
    certificate(${root}/local/company.crt Q29tcGFueSByb290)
    file(READ ${root}/mozilla/Second.crt second)
    file(WRITE ${root}/package.list
         "/.\n${root}/mozilla\n${root}/mozilla/First.crt\n${root}/mozilla/Second.crt\n"
         "${root}/mozilla/Főtanúsítvány.crt\n${root}/doc/README\n")
    cmake_language(EVAL CODE "${change_${name}}")
    execute_process(COMMAND ${CMAKE_COMMAND} -DMODULE=${MODULE} -DCASE_ROOT=${root}
                            -P ${CMAKE_CURRENT_LIST_FILE}
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error)
    if(name STREQUAL "good")
        if(NOT result EQUAL 0 OR NOT output MATCHES "count=3")
            string(APPEND failures "${name}: the package's three were not taken: ${output}${error}\n")
        endif()
    elseif(result EQUAL 0)
        string(APPEND failures "${name}: accepted\n")
    endif()
endforeach()
if(failures)
    message(FATAL_ERROR "${failures}")
endif()
message(STATUS "every case as expected")
