# The X11 desktop's side of each seam in window/platform/ (included by window/CMakeLists.txt).
target_sources(window_lib PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/gnome_proxy_settings.cpp
    ${CMAKE_CURRENT_LIST_DIR}/proxy_query_x11.cpp
    ${CMAKE_CURRENT_LIST_DIR}/surface_move_x11.cpp
    ${CMAKE_CURRENT_LIST_DIR}/task_bar_x11.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_type_x11.cpp
)
target_sources(window_fonts PRIVATE ${CMAKE_CURRENT_LIST_DIR}/song_face_smoothing_x11.cpp)
target_sources(site-presence PRIVATE ${CMAKE_CURRENT_LIST_DIR}/desktop_start_x11.cpp)
# The X11 window state that keeps the window off the task bar.
pkg_check_modules(SITE_PRESENCE_XCB REQUIRED IMPORTED_TARGET xcb)
target_link_libraries(window_lib PRIVATE PkgConfig::SITE_PRESENCE_XCB)
# fontconfig, whose start runs beside the application's (desktop_start_x11.cpp).
pkg_check_modules(SITE_PRESENCE_FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
target_link_libraries(site-presence PRIVATE PkgConfig::SITE_PRESENCE_FONTCONFIG)
# libproxy, opened at the first proxy query (proxy_query_x11.cpp), and GIO, opened at the first
# one in a GNOME session for GNOME's own proxy settings (gnome_proxy_settings.cpp): GIO's headers
# only.
pkg_check_modules(SITE_PRESENCE_GIO REQUIRED gio-2.0)
target_include_directories(window_lib SYSTEM PRIVATE ${SITE_PRESENCE_GIO_INCLUDE_DIRS})
target_link_libraries(window_lib PRIVATE ${CMAKE_DL_LIBS})
