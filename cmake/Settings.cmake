# The endpoint hosts and the two link pages the program is built with. Each is a cache variable,
# e.g. `cmake -DSITE_PRESENCE_HOST_BAIDU=127.0.0.1:8080 ...`; a host may carry a port.
# site_presence_write_settings() bakes a set of values into a C++ source that defines a function
# returning `const engine::Settings&`.

set(SITE_PRESENCE_HOST_BAIDU "www.baidu.com" CACHE STRING "Host of the Baidu web search")
set(SITE_PRESENCE_HOST_GOOGLE_HK "www.google.com.hk" CACHE STRING
    "Host of the Google Hong Kong web search")
set(SITE_PRESENCE_HOST_GOOGLE_CN "www.google.cn" CACHE STRING "Host of the Google China web search")
set(SITE_PRESENCE_HOST_YAHOO_CN "sitemap.cn.yahoo.com" CACHE STRING
    "Host of the Yahoo China site map search")
set(SITE_PRESENCE_HOST_SOGOU "www.sogou.com" CACHE STRING "Host of the Sogou web search")
set(SITE_PRESENCE_HOST_SOSO "www.soso.com" CACHE STRING "Host of the Soso web search")
set(SITE_PRESENCE_HOST_WEBMASTER_TOOLS "tools.example.com" CACHE STRING
    "Host of the webmaster-tools site (PageRank lookup and Alexa lookup)")
set(SITE_PRESENCE_URL_UPGRADE "http://www.example.com/upgrade" CACHE STRING "URL of the upgrade page")
set(SITE_PRESENCE_URL_BANNER "http://www.example.com/" CACHE STRING "URL of the banner page")

# Stops the configure step when `value`, given for `name`, cannot be a host: empty, or holding a
# slash, a blank or a control character.
function(site_presence_check_host name value)
    if(value STREQUAL "")
        message(FATAL_ERROR "${name} is empty; give a host name, optionally with \":port\".")
    endif()
    # Checked on the bytes in hex, two digits per byte: 2f "/", 20 blank, 00-1f and 7f controls.
    string(HEX "${value}" hex)
    if(hex MATCHES "^(..)*(2f|20|[01][0-9a-f]|7f)")
        message(FATAL_ERROR "${name} is \"${value}\", which is not a host: a host holds no "
                            "slash, blank or control character (a \":port\" may follow it).")
    endif()
endfunction()

# Sets `out` to a C++ string literal holding exactly the bytes of `value`. Letters, digits and
# ".:/_~=&%-" stand as they are; every other byte becomes a hex escape that closes its literal
# ("\x22" "), so no character of the value can end or bend the literal.
function(site_presence_cxx_literal out value)
    string(HEX "${value}" hex)
    string(LENGTH "${hex}" hex_length)
    set(literal "\"")
    set(index 0)
    while(index LESS hex_length)
        string(SUBSTRING "${hex}" ${index} 2 byte)
        math(EXPR code "0x${byte}")
        set(char "")
        if(code GREATER 0 AND code LESS 128)
            string(ASCII ${code} char)
        endif()
        if(char MATCHES "^[A-Za-z0-9.:/_~=&%-]$")
            string(APPEND literal "${char}")
        else()
            string(APPEND literal "\\x${byte}\" \"")
        endif()
        math(EXPR index "${index} + 2")
    endwhile()
    set(${out} "${literal}\"" PARENT_SCOPE)
endfunction()

# site_presence_write_settings(OUTPUT <file> FUNCTION <name> HOST_BAIDU <host> ... URL_BANNER <url>)
# Checks the hosts and writes <file>, defining `const engine::Settings& engine::<name>()`.
function(site_presence_write_settings)
    set(host_keys HOST_BAIDU HOST_GOOGLE_HK HOST_GOOGLE_CN HOST_YAHOO_CN HOST_SOGOU HOST_SOSO
                  HOST_WEBMASTER_TOOLS)
    set(url_keys URL_UPGRADE URL_BANNER)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "OUTPUT;FUNCTION;${host_keys};${url_keys}" "")
    foreach(key IN LISTS host_keys)
        site_presence_check_host(SITE_PRESENCE_${key} "${arg_${key}}")
    endforeach()
    set(SETTINGS_FUNCTION ${arg_FUNCTION})
    foreach(key IN LISTS host_keys url_keys)
        site_presence_cxx_literal(LITERAL_${key} "${arg_${key}}")
    endforeach()
    configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/settings_source.cpp.in ${arg_OUTPUT} @ONLY)
endfunction()
