# Windows' side of each seam in window/platform/ (included by window/CMakeLists.txt).
target_sources(window_lib PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/proxy_query_windows.cpp
    ${CMAKE_CURRENT_LIST_DIR}/surface_move_windows.cpp
    ${CMAKE_CURRENT_LIST_DIR}/task_bar_windows.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_type_windows.cpp
)
target_sources(window_fonts PRIVATE ${CMAKE_CURRENT_LIST_DIR}/song_face_smoothing_windows.cpp)
target_sources(site-presence PRIVATE ${CMAKE_CURRENT_LIST_DIR}/desktop_start_windows.cpp)
# A program of the graphical subsystem, with no console; its icon and version resource.
include(${PROJECT_SOURCE_DIR}/cmake/WindowsResources.cmake)
set_target_properties(site-presence PROPERTIES WIN32_EXECUTABLE ON)
site_presence_add_windows_resources(site-presence)
# Qt Network's system proxy query, which reads the Internet settings through WinHTTP
# (proxy_query_windows.cpp); no other part of Qt Network is used.
find_package(Qt6 REQUIRED COMPONENTS Network)
target_link_libraries(window_lib PRIVATE Qt6::Network)
# WinHTTP, and Secur32 for Qt's sign-in at proxies, are loaded at the first query, not with every
# start: Secur32 brings Windows' Kerberos and NTLM packages as it starts.
include(${PROJECT_SOURCE_DIR}/cmake/DelayLoadedImports.cmake)
site_presence_delay_load_imports(Qt6::Network winhttp secur32)
