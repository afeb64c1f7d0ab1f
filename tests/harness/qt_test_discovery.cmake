# Included by CTest (a TEST_INCLUDE_FILES entry that site_presence_add_test writes for a Qt Test
# executable): lists the executable's test functions and data rows from the executable itself
# (Qt Test's -datatags, through the emulator when cross-compiled), then
#   - registers each function of an EACH_FUNCTION group, or each of its data rows where it has
#     some, as a CTest test of its own: the group's NAME, a dot, the function, ":" and the row;
#   - registers a failing test <executable>.slots_no_test_runs naming every function that no
#     registered test runs (none of the groups takes it, and no test runs the whole executable).
# The listing is kept beside the build and made again when the executable is newer; a listing that
# fails or lists nothing stops CTest with an error, as a GoogleTest binary's does.
#
# Set by the including file:
#   qt_test_target       the executable's target name
#   qt_test_executable   its file
#   qt_test_lister       what runs it to list (the clean session, or the emulator), a list
#   qt_test_listing      the file that keeps the listing
#   qt_test_whole_run    TRUE when a registered test runs the whole executable
#   qt_test_selected     the functions that tests given ARGS run
#   qt_test_groups       the EACH_FUNCTION groups' numbers; for each number N:
#     qt_test_group_N_name, qt_test_group_N_matching (a regular expression; empty takes all),
#     qt_test_group_N_command (native: the command the selector is appended to),
#     qt_test_group_N_emulated (TRUE: run through qt_test_totals_script with the emulator),
#     qt_test_group_N_environment, qt_test_group_N_properties
#   qt_test_emulator, qt_test_totals_script, qt_test_results_dir, qt_test_cmake   (cross builds)

# CTest's include runs without the project's policies (IN_LIST, for one).
cmake_policy(PUSH)
cmake_policy(VERSION 3.25)

if(NOT EXISTS "${qt_test_executable}")
    message(FATAL_ERROR "${qt_test_target} is not built: ${qt_test_executable}")
endif()
if(NOT EXISTS "${qt_test_listing}" OR "${qt_test_executable}" IS_NEWER_THAN "${qt_test_listing}")
    execute_process(COMMAND ${qt_test_lister} "${qt_test_executable}" -datatags
                    RESULT_VARIABLE listed OUTPUT_VARIABLE listing ERROR_VARIABLE errors
                    TIMEOUT 120)
    if(NOT listed STREQUAL "0")
        message(FATAL_ERROR "${qt_test_target} -datatags failed (${listed}): ${listing}${errors}")
    endif()
    string(REPLACE "\r" "" listing "${listing}")
    file(WRITE "${qt_test_listing}" "${listing}")
endif()
file(STRINGS "${qt_test_listing}" lines)

# Each line is "Class function" or "Class function row"; anything else (an emulator's own words)
# is left out. A row under global data (" __global__ ") is run with its function.
set(functions "")
set(selectors "")
foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[A-Za-z_][A-Za-z0-9_:]* ([A-Za-z_][A-Za-z0-9_]*)( (.*))?$")
        continue()
    endif()
    set(function "${CMAKE_MATCH_1}")
    set(row "${CMAKE_MATCH_3}")
    if(NOT function IN_LIST functions)
        list(APPEND functions "${function}")
    endif()
    if(row STREQUAL "" OR row MATCHES "__global__")
        set(selector "${function}")
    else()
        set(selector "${function}:${row}")
    endif()
    if(NOT selector IN_LIST selectors)
        list(APPEND selectors "${selector}")
    endif()
endforeach()
if(NOT functions)
    message(FATAL_ERROR "${qt_test_target} listed no test function")
endif()

set(not_run "")
foreach(function IN LISTS functions)
    set(group "")
    foreach(number IN LISTS qt_test_groups)
        if(function MATCHES "${qt_test_group_${number}_matching}")
            set(group ${number})
            break()
        endif()
    endforeach()
    if(group STREQUAL "")
        if(NOT qt_test_whole_run AND NOT function IN_LIST qt_test_selected)
            list(APPEND not_run "${function}")
        endif()
        continue()
    endif()
    foreach(selector IN LISTS selectors)
        if(NOT (selector STREQUAL function OR selector MATCHES "^${function}:"))
            continue()
        endif()
        set(name "${qt_test_group_${group}_name}.${selector}")
        if(qt_test_group_${group}_emulated)
            string(MAKE_C_IDENTIFIER "${name}" results)
            add_test("${name}" "${qt_test_cmake}"
                     "-DCOMMAND=${qt_test_emulator};${qt_test_executable}" "-DARGS=${selector}"
                     "-DRESULTS=${qt_test_results_dir}/${results}.results.txt"
                     -P "${qt_test_totals_script}")
        else()
            add_test("${name}" ${qt_test_group_${group}_command} "${qt_test_executable}"
                     "${selector}")
        endif()
        if(qt_test_group_${group}_environment)
            set_tests_properties("${name}" PROPERTIES
                                 ENVIRONMENT "${qt_test_group_${group}_environment}")
        endif()
        if(qt_test_group_${group}_properties)
            set_tests_properties("${name}" PROPERTIES ${qt_test_group_${group}_properties})
        endif()
    endforeach()
endforeach()

if(not_run)
    list(JOIN not_run " " not_run)
    set(name "${qt_test_target}.slots_no_test_runs")
    add_test("${name}" "${qt_test_cmake}" -E echo
             "${qt_test_target}: no registered test runs these slots: ${not_run}")
    set_tests_properties("${name}" PROPERTIES FAIL_REGULAR_EXPRESSION "no registered test runs")
endif()

cmake_policy(POP)
