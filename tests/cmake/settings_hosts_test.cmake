# Runs the host check of cmake/Settings.cmake on good and bad values, each in a cmake process of
# its own (a bad value stops that process, as it stops the configure step).
# Usage: cmake -DSETTINGS_MODULE=<cmake/Settings.cmake> -P settings_hosts_test.cmake
if(DEFINED HOST_VALUE)
    include(${SETTINGS_MODULE})
    site_presence_check_host(SITE_PRESENCE_HOST_BAIDU "${HOST_VALUE}")
    return()
endif()

string(ASCII 9 tab)
string(ASCII 1 start_of_heading)
string(ASCII 127 delete)
set(good_hosts "www.baidu.com" "127.0.0.1:8080" "[::1]:81" "P!" "a0" "xn--fiq228c.cn")
set(bad_hosts "" "a/b" "/" "http://www.baidu.com" "a b" " " "a${tab}b" "a${start_of_heading}"
    "${delete}x")

set(failures "")
foreach(host IN LISTS good_hosts)
    execute_process(COMMAND ${CMAKE_COMMAND} -DSETTINGS_MODULE=${SETTINGS_MODULE}
                            "-DHOST_VALUE=${host}" -P ${CMAKE_CURRENT_LIST_FILE}
                    RESULT_VARIABLE result ERROR_VARIABLE error)
    if(NOT result EQUAL 0)
        string(APPEND failures "good host \"${host}\" was refused: ${error}\n")
    endif()
endforeach()
# Walked by index, so that the empty value is one of the cases.
set(index 0)
list(LENGTH bad_hosts count)
while(index LESS count)
    list(GET bad_hosts ${index} host)
    execute_process(COMMAND ${CMAKE_COMMAND} -DSETTINGS_MODULE=${SETTINGS_MODULE}
                            "-DHOST_VALUE=${host}" -P ${CMAKE_CURRENT_LIST_FILE}
                    RESULT_VARIABLE result ERROR_VARIABLE error)
    if(result EQUAL 0)
        string(APPEND failures "bad host \"${host}\" (item ${index}) was accepted\n")
    elseif(NOT error MATCHES "SITE_PRESENCE_HOST_BAIDU")
        string(APPEND failures "bad host \"${host}\": the message does not name the variable: ${error}\n")
    endif()
    math(EXPR index "${index} + 1")
endwhile()

if(failures)
    message(FATAL_ERROR "${failures}")
endif()
