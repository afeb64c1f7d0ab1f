# Start-up under Wine beside a plain Qt window (bench/windows_startup.sh): the yardsticks of
# bench/plain_window.cpp built for Windows as the program is, static, with the same toolchain.
if(TARGET site-presence)
    find_package(Qt6 REQUIRED COMPONENTS Widgets)
    add_executable(bench_plain_window plain_window.cpp plain_window_colour.h)
    add_executable(bench_plain_text_window plain_window.cpp plain_window_colour.h)
    target_compile_definitions(bench_plain_text_window PRIVATE PLAIN_WINDOW_DRAWS_TEXT)
    target_link_libraries(bench_plain_text_window PRIVATE window_fonts)
    foreach(yardstick bench_plain_window bench_plain_text_window)
        target_include_directories(${yardstick} PRIVATE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${yardstick} PRIVATE Qt6::Widgets)
        set_target_properties(${yardstick} PROPERTIES WIN32_EXECUTABLE ON
            RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/programs)
    endforeach()
endif()
