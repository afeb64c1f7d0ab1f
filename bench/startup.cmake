# Start-up beside a plain Qt window: bench_startup starts site-presence, bench_plain_window and
# bench_plain_text_window on its own Xvfb. Needs the program, so only when the window is built.
if(TARGET site-presence)
    find_package(X11 REQUIRED)
    find_package(Qt6 REQUIRED COMPONENTS Widgets)

    add_executable(bench_plain_window plain_window.cpp plain_window_colour.h)
    target_include_directories(bench_plain_window PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(bench_plain_window PRIVATE Qt6::Widgets)
    # Out of bench.sh's way: it runs every bench_* beside it as a benchmark.
    set_target_properties(bench_plain_window PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/programs)

    # The same window drawing one line of text in the program's Song face.
    add_executable(bench_plain_text_window plain_window.cpp plain_window_colour.h)
    target_include_directories(bench_plain_text_window PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_definitions(bench_plain_text_window PRIVATE PLAIN_WINDOW_DRAWS_TEXT)
    target_link_libraries(bench_plain_text_window PRIVATE window_fonts Qt6::Widgets)
    set_target_properties(bench_plain_text_window PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/programs)

    add_executable(bench_startup bench_startup.cpp child_process.cpp child_process.h
        first_paint_watcher.cpp first_paint_watcher.h xvfb_server.cpp xvfb_server.h)
    target_include_directories(bench_startup PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(bench_startup PRIVATE X11::X11 Qt6::Gui benchmark::benchmark)
    target_compile_definitions(bench_startup PRIVATE
        SITE_PRESENCE_PROGRAM="$<TARGET_FILE:site-presence>"
        PLAIN_WINDOW_PROGRAM="$<TARGET_FILE:bench_plain_window>"
        PLAIN_TEXT_WINDOW_PROGRAM="$<TARGET_FILE:bench_plain_text_window>"
        SITE_PRESENCE_BACKGROUND_PICTURE="${PROJECT_SOURCE_DIR}/assets/window-background.jpg")
    add_dependencies(bench_startup site-presence bench_plain_window bench_plain_text_window)
endif()
