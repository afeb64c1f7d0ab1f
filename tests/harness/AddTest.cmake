# One way to build and register a test:
#
#   site_presence_add_test(NAME <test> [EXECUTABLE <target>] SOURCES <file>... [LIBS <library>...]
#                          [GTEST] [PLATFORM offscreen[:<options>]|xvfb] [TIMEOUT <seconds>]
#                          [ENVIRONMENT <variable>=<value>...]
#                          [EACH_FUNCTION [MATCHING <regex>] [RESOURCE_LOCK <name>]]
#                          [ARGS <argument>...])
#
# Builds the executable <target> (NAME unless given) from SOURCES, linked with LIBS and with its
# test framework: with GTEST, GoogleTest's main, each of its cases then a CTest test of its own
# (gtest_discover_tests) named "<target>.<suite>.<case>", so that a case leads to its binary and
# the case file it is named for; otherwise Qt Test, the executable one CTest test named NAME. An
# executable that an earlier call built is run again, for a second test under another ENVIRONMENT.
# With EACH_FUNCTION, each test function of a Qt Test executable, and each data row of one that
# has rows, runs in a process (and session) of its own, the CTest test NAME.<function>[:<row>]:
# the functions and rows are listed by the executable itself (-datatags) when CTest runs
# (qt_test_discovery.cmake), so a new slot or row needs no edit here. MATCHING takes only the
# functions whose name matches; calls for one executable are tried in their order, a function
# going to the first that takes it (say, the functions named for KDE under KDE's environment, then
# the rest under GNOME's). RESOURCE_LOCK keeps the functions from running side by side. A function
# that no test of its executable runs (none takes it, and no test runs the whole executable)
# fails the test <target>.slots_no_test_runs.
# PLATFORM is where a window test draws: offscreen sets QT_QPA_PLATFORM to the value given
# ("offscreen" or "offscreen:configfile=..."); xvfb runs the test under with-xvfb.sh, on an X
# server and a session bus of its own. ARGS go to a Qt Test executable (the test functions to run,
# say). On Windows a window test of either draws on the system's own platform, the one that the
# static Qt holds, and the caller supplies the desktop (under Wine, an X server); a function that
# cannot run there skips itself (QSKIP) with its reason.
# Every native test runs in a clean session (clean-session.sh): nothing of the caller's desktop
# session reaches it, and ENVIRONMENT is set inside. A cross-compiled test runs through its
# emulator (Wine), whose session the caller sets up (tests/wine/wine-session.sh); there a Qt Test
# passes only with its totals line (qt_test_totals.cmake), and Qt Test's and GoogleTest's
# listings run through the emulator too, when CTest runs. A GoogleTest binary that lists no case
# stops CTest with an error, as one whose listing fails does; so does a Qt Test one.

# A test whose machine refuses what it needs (a mount namespace, an X server, a session bus, a
# window manager) prints one line "Cannot set up: <what was missing>" before it tries anything and
# counts as skipped; once set up, every failure is a failure. Each test folder's CMakeLists.txt
# ends with site_presence_skip_where_cannot_set_up(), which gives its tests that rule.
# Tests discovered when CTest runs (tests/harness/qt_test_discovery.cmake) get the rule there.
set(SITE_PRESENCE_CANNOT_SET_UP "(^|\n)Cannot set up: ")
function(site_presence_skip_where_cannot_set_up)
    get_property(tests DIRECTORY PROPERTY TESTS)
    if(tests)
        set_tests_properties(${tests} PROPERTIES
                             SKIP_REGULAR_EXPRESSION "${SITE_PRESENCE_CANNOT_SET_UP}")
    endif()
endfunction()

# Runs a command in a clean session (see the script); every test added by hand uses it too.
set(SITE_PRESENCE_CLEAN_SESSION ${CMAKE_CURRENT_LIST_DIR}/clean-session.sh)
# Runs a command in a clean session on an Xvfb and a session bus of its own (see the script); the
# X11 script tests use it too.
set(SITE_PRESENCE_WITH_XVFB ${CMAKE_CURRENT_LIST_DIR}/../window/support/with-xvfb.sh)

# Runs a cross-compiled Qt Test through its emulator, passing only with its totals line; lists a
# Qt Test executable's functions and rows when CTest runs, and registers them.
set(SITE_PRESENCE_QT_TEST_TOTALS ${CMAKE_CURRENT_LIST_DIR}/qt_test_totals.cmake)
set(SITE_PRESENCE_QT_TEST_DISCOVERY ${CMAKE_CURRENT_LIST_DIR}/qt_test_discovery.cmake)

function(site_presence_add_test)
    cmake_parse_arguments(PARSE_ARGV 0 TEST "GTEST;EACH_FUNCTION"
                          "NAME;EXECUTABLE;PLATFORM;TIMEOUT;MATCHING;RESOURCE_LOCK"
                          "SOURCES;LIBS;ENVIRONMENT;ARGS")
    if(NOT TEST_NAME OR TEST_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "site_presence_add_test: NAME missing or unknown arguments "
                            "'${TEST_UNPARSED_ARGUMENTS}'")
    endif()
    if((TEST_MATCHING OR TEST_RESOURCE_LOCK) AND NOT TEST_EACH_FUNCTION)
        message(FATAL_ERROR "site_presence_add_test: MATCHING and RESOURCE_LOCK go with "
                            "EACH_FUNCTION")
    endif()
    if(TEST_EACH_FUNCTION AND (TEST_GTEST OR TEST_ARGS))
        message(FATAL_ERROR "site_presence_add_test: EACH_FUNCTION is for a Qt Test executable, "
                            "without ARGS")
    endif()
    set(target ${TEST_NAME})
    if(TEST_EXECUTABLE)
        set(target ${TEST_EXECUTABLE})
    endif()
    if(NOT TARGET ${target})
        add_executable(${target} ${TEST_SOURCES})
        if(TEST_GTEST)
            target_link_libraries(${target} PRIVATE ${TEST_LIBS} GTest::gtest_main)
        else()
            target_link_libraries(${target} PRIVATE ${TEST_LIBS} Qt6::Test)
        endif()
    endif()

    set(environment ${TEST_ENVIRONMENT})
    # Cross-compiled, the target by its name: CTest runs its file through the emulator (Wine).
    set(command $<TARGET_FILE:${target}>)
    if(CMAKE_CROSSCOMPILING)
        set(command ${target})
    endif()
    set(runner "")
    if(WIN32 AND TEST_PLATFORM MATCHES "^(offscreen|xvfb$)")
        # Nothing to set.
    elseif(TEST_PLATFORM MATCHES "^offscreen")
        list(APPEND environment QT_QPA_PLATFORM=${TEST_PLATFORM})
    elseif(TEST_PLATFORM STREQUAL "xvfb")
        set(runner ${SITE_PRESENCE_WITH_XVFB})
        set(command ${runner} $<TARGET_FILE:${target}>)
    elseif(TEST_PLATFORM)
        message(FATAL_ERROR "site_presence_add_test: PLATFORM is offscreen or xvfb, not "
                            "'${TEST_PLATFORM}'")
    endif()
    if(TEST_GTEST)
        if(TEST_PLATFORM STREQUAL "xvfb" OR environment)
            message(FATAL_ERROR "site_presence_add_test: a GoogleTest binary runs without Xvfb "
                                "and without ENVIRONMENT")
        endif()
        # gtest_discover_tests runs the binary, to list its cases and then each case, through
        # the target's emulator; on a native build that is the clean session.
        if(NOT CMAKE_CROSSCOMPILING)
            set_target_properties(${target} PROPERTIES
                CROSSCOMPILING_EMULATOR ${SITE_PRESENCE_CLEAN_SESSION})
        endif()
        set(properties "")
        if(TEST_TIMEOUT)
            list(APPEND properties TIMEOUT ${TEST_TIMEOUT})
        endif()
        # Cross-compiled, the cases are listed when CTest runs, through the emulator (Wine),
        # rather than at build time; a Wine start on a busy machine of two cores may take longer
        # than the 5 s that GoogleTest's module allows a listing by default.
        set(discovery "")
        if(CMAKE_CROSSCOMPILING)
            set(discovery DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
        endif()
        gtest_discover_tests(${target} TEST_PREFIX ${target}. NO_PRETTY_VALUES ${discovery}
                             PROPERTIES ${properties})
        # A listing that fails stops CTest with an error; one that lists nothing (under Wine, a
        # program that never started) does the same, instead of counting as no tests.
        set(listed ${CMAKE_CURRENT_BINARY_DIR}/${target}_listed.cmake)
        file(WRITE ${listed} "if(NOT ${target}_TESTS)\n"
                             "    message(FATAL_ERROR \"${target} listed no test case\")\n"
                             "endif()\n")
        set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${listed})
        return()
    endif()

    # Qt Test: what this call runs of the executable, for its listing when CTest runs.
    _site_presence_discover_qt_test(${target})
    if(TEST_EACH_FUNCTION)
        get_property(groups TARGET ${target} PROPERTY SITE_PRESENCE_QT_GROUPS)
        list(LENGTH groups group_number)
        set_property(TARGET ${target} APPEND PROPERTY SITE_PRESENCE_QT_GROUPS ${group_number})
        set(properties SKIP_REGULAR_EXPRESSION "${SITE_PRESENCE_CANNOT_SET_UP}")
        if(TEST_TIMEOUT)
            list(APPEND properties TIMEOUT ${TEST_TIMEOUT})
        endif()
        if(TEST_RESOURCE_LOCK)
            list(APPEND properties RESOURCE_LOCK ${TEST_RESOURCE_LOCK})
        endif()
        # Natively the environment is set inside the clean session; through the emulator, by CTest.
        if(CMAKE_CROSSCOMPILING)
            set(emulated TRUE)
            set(native_command "")
        else()
            set(emulated FALSE)
            set(native_command ${SITE_PRESENCE_CLEAN_SESSION} ${environment} ${runner})
            set(environment "")
        endif()
        string(CONCAT group
            "set(qt_test_group_@N@_name [==[${TEST_NAME}]==])\n"
            "set(qt_test_group_@N@_matching [==[${TEST_MATCHING}]==])\n"
            "set(qt_test_group_@N@_command [==[${native_command}]==])\n"
            "set(qt_test_group_@N@_emulated ${emulated})\n"
            "set(qt_test_group_@N@_environment [==[${environment}]==])\n"
            "set(qt_test_group_@N@_properties [==[${properties}]==])\n")
        set_property(TARGET ${target} PROPERTY SITE_PRESENCE_QT_GROUP_${group_number} "${group}")
        return()
    endif()
    if(TEST_ARGS)
        foreach(argument IN LISTS TEST_ARGS)
            if(NOT argument MATCHES "^-")
                string(REGEX REPLACE "[:(].*" "" function "${argument}")
                set_property(TARGET ${target} APPEND PROPERTY SITE_PRESENCE_QT_SELECTED
                             ${function})
            endif()
        endforeach()
    else()
        set_property(TARGET ${target} PROPERTY SITE_PRESENCE_QT_WHOLE_RUN TRUE)
    endif()

    if(CMAKE_CROSSCOMPILING)
        # Through the emulator, with the test's totals line to prove it ran.
        list(JOIN CMAKE_CROSSCOMPILING_EMULATOR "$<SEMICOLON>" emulator)
        list(JOIN TEST_ARGS "$<SEMICOLON>" arguments)
        add_test(NAME ${TEST_NAME}
                 COMMAND ${CMAKE_COMMAND}
                         "-DCOMMAND=${emulator}$<SEMICOLON>$<TARGET_FILE:${target}>"
                         "-DARGS=${arguments}"
                         -DRESULTS=${CMAKE_CURRENT_BINARY_DIR}/${TEST_NAME}.results.txt
                         -P ${SITE_PRESENCE_QT_TEST_TOTALS})
        if(environment)
            set_tests_properties(${TEST_NAME} PROPERTIES ENVIRONMENT "${environment}")
        endif()
    else()
        add_test(NAME ${TEST_NAME}
                 COMMAND ${SITE_PRESENCE_CLEAN_SESSION} ${environment} ${command} ${TEST_ARGS})
    endif()
    if(TEST_TIMEOUT)
        set_tests_properties(${TEST_NAME} PROPERTIES TIMEOUT ${TEST_TIMEOUT})
    endif()
endfunction()

# Once for each Qt Test executable: at the end of its folder's CMakeLists.txt, when every call
# for it is known, the file through which CTest lists it and registers what the calls ask for.
function(_site_presence_discover_qt_test target)
    get_property(deferred TARGET ${target} PROPERTY SITE_PRESENCE_QT_DISCOVERY_DEFERRED)
    if(NOT deferred)
        set_property(TARGET ${target} PROPERTY SITE_PRESENCE_QT_DISCOVERY_DEFERRED TRUE)
        # A deferred call's arguments are read when it runs: the name is written in now.
        cmake_language(EVAL CODE
            "cmake_language(DEFER CALL _site_presence_write_qt_discovery [[${target}]])")
    endif()
endfunction()

function(_site_presence_write_qt_discovery target)
    get_property(groups TARGET ${target} PROPERTY SITE_PRESENCE_QT_GROUPS)
    get_property(selected TARGET ${target} PROPERTY SITE_PRESENCE_QT_SELECTED)
    get_property(whole_run TARGET ${target} PROPERTY SITE_PRESENCE_QT_WHOLE_RUN)
    # A whole run and nothing else: every slot runs, nothing to list.
    if(whole_run AND NOT groups)
        return()
    endif()
    if(whole_run)
        set(whole_run TRUE)
    else()
        set(whole_run FALSE)
    endif()
    # The listing needs no desktop: natively on the offscreen platform in a clean session,
    # cross-compiled through the emulator, in the session the caller set up for CTest.
    if(CMAKE_CROSSCOMPILING)
        set(lister ${CMAKE_CROSSCOMPILING_EMULATOR})
    else()
        set(lister ${SITE_PRESENCE_CLEAN_SESSION} QT_QPA_PLATFORM=offscreen)
    endif()
    string(CONCAT content
        "# Written by site_presence_add_test (tests/harness/AddTest.cmake) for ${target}.\n"
        "set(qt_test_target [==[${target}]==])\n"
        "set(qt_test_executable [==[$<TARGET_FILE:${target}>]==])\n"
        "set(qt_test_lister [==[${lister}]==])\n"
        "set(qt_test_listing [==[${CMAKE_CURRENT_BINARY_DIR}/${target}_datatags.txt]==])\n"
        "set(qt_test_whole_run ${whole_run})\n"
        "set(qt_test_selected [==[${selected}]==])\n"
        "set(qt_test_emulator [==[${CMAKE_CROSSCOMPILING_EMULATOR}]==])\n"
        "set(qt_test_totals_script [==[${SITE_PRESENCE_QT_TEST_TOTALS}]==])\n"
        "set(qt_test_results_dir [==[${CMAKE_CURRENT_BINARY_DIR}]==])\n"
        "set(qt_test_cmake [==[${CMAKE_COMMAND}]==])\n"
        "set(qt_test_groups \"\")\n")
    foreach(number IN LISTS groups)
        get_property(lines TARGET ${target} PROPERTY SITE_PRESENCE_QT_GROUP_${number})
        string(REPLACE "@N@" ${number} lines "${lines}")
        string(APPEND content "${lines}" "list(APPEND qt_test_groups ${number})\n")
    endforeach()
    string(APPEND content "include([==[${SITE_PRESENCE_QT_TEST_DISCOVERY}]==])\n")
    set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_discovery.cmake)
    file(GENERATE OUTPUT ${file} CONTENT "${content}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()
