# One way to build and register a test:
#
#   site_presence_add_test(NAME <test> [EXECUTABLE <target>] SOURCES <file>... [LIBS <library>...]
#                          [GTEST] [PLATFORM offscreen[:<options>]|xvfb] [TIMEOUT <seconds>]
#                          [ENVIRONMENT <variable>=<value>...] [ARGS <argument>...])
#
# Builds the executable <target> (NAME unless given) from SOURCES, linked with LIBS and with its
# test framework: with GTEST, GoogleTest's main, each of its cases then a CTest test of its own
# (gtest_discover_tests) named "<target>.<suite>.<case>", so that a case leads to its binary and
# the case file it is named for; otherwise Qt Test, the executable one CTest test named NAME. An
# executable that an earlier call built is run again, for a second test under another ENVIRONMENT.
# PLATFORM is where a window test draws: offscreen sets QT_QPA_PLATFORM to the value given
# ("offscreen" or "offscreen:configfile=..."); xvfb runs the test under with-xvfb.sh, on an X
# server and a session bus of its own. ARGS go to a Qt Test executable (the test functions to run,
# say). On Windows a window test of either draws on the system's own platform, the one that the
# static Qt holds, and the caller supplies the desktop (under Wine, an X server).
# Every native test runs in a clean session (clean-session.sh): nothing of the caller's desktop
# session reaches it, and ENVIRONMENT is set inside. A cross-compiled test runs through its
# emulator (Wine), whose session the caller sets up (tests/wine/wine-session.sh); there a Qt Test
# passes only with its totals line (qt_test_totals.cmake). A GoogleTest binary that lists no case
# stops CTest with an error, as one whose listing fails does.

# A test whose machine refuses what it needs (a mount namespace, an X server, a session bus, a
# window manager) prints one line "Cannot set up: <what was missing>" before it tries anything and
# counts as skipped; once set up, every failure is a failure. Each test folder's CMakeLists.txt
# ends with site_presence_skip_where_cannot_set_up(), which gives its tests that rule.
function(site_presence_skip_where_cannot_set_up)
    get_property(tests DIRECTORY PROPERTY TESTS)
    if(tests)
        set_tests_properties(${tests} PROPERTIES SKIP_REGULAR_EXPRESSION "(^|\n)Cannot set up: ")
    endif()
endfunction()

# Runs a command in a clean session (see the script); every test added by hand uses it too.
set(SITE_PRESENCE_CLEAN_SESSION ${CMAKE_CURRENT_LIST_DIR}/clean-session.sh)
# Runs a command in a clean session on an Xvfb and a session bus of its own (see the script); the
# X11 script tests use it too.
set(SITE_PRESENCE_WITH_XVFB ${CMAKE_CURRENT_LIST_DIR}/../window/support/with-xvfb.sh)

function(site_presence_add_test)
    cmake_parse_arguments(PARSE_ARGV 0 TEST "GTEST" "NAME;EXECUTABLE;PLATFORM;TIMEOUT"
                          "SOURCES;LIBS;ENVIRONMENT;ARGS")
    if(NOT TEST_NAME OR TEST_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "site_presence_add_test: NAME missing or unknown arguments "
                            "'${TEST_UNPARSED_ARGUMENTS}'")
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
    if(WIN32 AND TEST_PLATFORM MATCHES "^(offscreen|xvfb$)")
        # Nothing to set.
    elseif(TEST_PLATFORM MATCHES "^offscreen")
        list(APPEND environment QT_QPA_PLATFORM=${TEST_PLATFORM})
    elseif(TEST_PLATFORM STREQUAL "xvfb")
        set(command ${SITE_PRESENCE_WITH_XVFB} $<TARGET_FILE:${target}>)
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
    else()
        if(CMAKE_CROSSCOMPILING)
            # Through the emulator, with the test's totals line to prove it ran.
            list(JOIN CMAKE_CROSSCOMPILING_EMULATOR "$<SEMICOLON>" emulator)
            list(JOIN TEST_ARGS "$<SEMICOLON>" arguments)
            add_test(NAME ${TEST_NAME}
                     COMMAND ${CMAKE_COMMAND}
                             "-DCOMMAND=${emulator}$<SEMICOLON>$<TARGET_FILE:${target}>"
                             "-DARGS=${arguments}"
                             -DRESULTS=${CMAKE_CURRENT_BINARY_DIR}/${TEST_NAME}.results.txt
                             -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/qt_test_totals.cmake)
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
    endif()
endfunction()
