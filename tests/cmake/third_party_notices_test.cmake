# The Windows program's third-party notice (cmake/ThirdPartyNotices.cmake) on a small project of
# one component, the package dpkg of this machine, against the record of sources that the Windows
# libraries' prefix holds: a component is named by its source package and source version with
# that version's date; a library built from another version of the source than the package whose
# copyright file is quoted, or a prefix that records no sources, stops the configure step. Each
# case in a cmake process of its own.
# Usage: cmake -DMODULE=<cmake/ThirdPartyNotices.cmake> -DWORK=<a scratch folder> -P <this file>
cmake_minimum_required(VERSION 3.25)
if(DEFINED CASE_ROOT)
    set(PROJECT_SOURCE_DIR ${CASE_ROOT}/project)
    set(PROJECT_VERSION 1.2.3)
    set(SITE_PRESENCE_HOMEPAGE https://example.org/site-presence)
    set(SITE_PRESENCE_WINDOWS_PREFIX ${CASE_ROOT}/prefix)
    include(${MODULE})
    site_presence_write_third_party_notices(OUTPUT ${CASE_ROOT}/notice.txt NAME "Test Program")
    return()
endif()

execute_process(COMMAND dpkg-query -W "-f=\${source:Package} \${source:Version}" dpkg
                OUTPUT_VARIABLE installed RESULT_VARIABLE status ERROR_QUIET)
set(changelog /usr/share/doc/dpkg/changelog.gz)
if(NOT status EQUAL 0 OR NOT EXISTS /usr/share/doc/dpkg/copyright OR NOT EXISTS ${changelog})
    message("Cannot set up: dpkg's copyright file and changelog are not installed here")
    return()
endif()
execute_process(COMMAND dpkg-parsechangelog -l ${changelog} -S Timestamp
                OUTPUT_VARIABLE timestamp OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND date -u -d @${timestamp} +%Y-%m-%d OUTPUT_VARIABLE date
                OUTPUT_STRIP_TRAILING_WHITESPACE)

# Each case: the prefix's record of sources ("none": no record), and what must follow: the line
# the notice names the component with, or the error's words.
set(cases same_version other_version other_sources_only no_record)
set(record_same_version "zlib 1:1.2.13.dfsg-1+deb12u1\n${installed}\n")
set(expect_same_version "  Source: Debian's ${installed}, of ${date}\n")
set(record_other_version "dpkg 1.0.0-1\n")
set(expect_other_version "built from dpkg 1.0.0-1, but dpkg here is of ${installed}")
set(record_other_sources_only "brotli 1.0.9-2+deb12u1\n")
set(expect_other_sources_only "${expect_same_version}")
set(record_no_record none)
set(expect_no_record "say not which sources they were built from")
set(stops other_version no_record)

set(failures "")
foreach(name IN LISTS cases)
    set(root ${WORK}/${name})
    file(REMOVE_RECURSE ${root})
    file(WRITE ${root}/project/debian/copyright
         "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n\n"
         "Files: *\nCopyright: 2024 A Developer\nLicense: MIT\n")
    file(WRITE ${root}/project/packaging/third-party-components.txt
         "# one component\nThe package manager | dpkg | GPL-2+\n")
    if(NOT record_${name} STREQUAL "none")
        file(WRITE ${root}/prefix/share/site-presence/sources.txt "${record_${name}}")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -DCASE_ROOT=${root} -DMODULE=${MODULE}
                            -P ${CMAKE_CURRENT_LIST_FILE}
                    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
    string(REGEX REPLACE "[ \t\r\n]+" " " said "${err}")
    string(REGEX REPLACE "[ \t\r\n]+" " " expected_words "${expect_${name}}")
    if(name IN_LIST stops)
        string(FIND "${said}" "${expected_words}" found)
        if(result EQUAL 0 OR found EQUAL -1 OR EXISTS ${root}/notice.txt)
            list(APPEND failures "${name}: went on, or stopped without \"${expect_${name}}\": ${err}")
        endif()
    else()
        set(notice "")
        if(EXISTS ${root}/notice.txt)
            file(READ ${root}/notice.txt notice)
        endif()
        string(FIND "${notice}" "${expect_${name}}" found)
        if(NOT result EQUAL 0 OR found EQUAL -1)
            list(APPEND failures "${name}: no \"${expect_${name}}\" in the notice: ${err}")
        endif()
    endif()
endforeach()

if(failures)
    list(JOIN failures "\n" text)
    message(FATAL_ERROR "${text}")
endif()
message(STATUS "all cases as expected")
