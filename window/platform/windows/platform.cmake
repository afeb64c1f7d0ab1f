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
# The program loads Windows' own DLLs only, from System32 (system_dlls_only_windows.cpp): what
# the system maps before the program's first instruction runs, before it can restrict the search,
# is its direct imports and the DLLs those import in turn. So it imports directly only kernel32,
# where the restriction and the delay-load helper's calls are, and the C runtime msvcrt, whose
# data it reads; every other DLL it links it delay-loads, KnownDLLs and API sets too (what a
# KnownDLL imports in turn is not always one: Wine's user32 imports version.dll). WinHTTP, and
# Secur32 for Qt's sign-in at proxies, then wait for the first query: Secur32 brings Windows'
# Kerberos and NTLM packages as it starts.
target_sources(site-presence PRIVATE ${CMAKE_CURRENT_LIST_DIR}/system_dlls_only_windows.cpp)
include(${PROJECT_SOURCE_DIR}/cmake/DelayLoadedImports.cmake)
site_presence_delay_load_imports(site-presence
    advapi32 authz bcrypt comdlg32 crypt32 d3d9 d3d11 dwmapi dwrite dxgi gdi32 imm32 iphlpapi
    netapi32 ole32 oleaut32 secur32 shcore shell32 shlwapi user32 userenv uxtheme version winhttp
    winmm ws2_32 wtsapi32
    # Windows' API sets: WaitOnAddress, and the Windows Runtime for the desktop's colours.
    synchronization runtimeobject)
# The load configuration that the structure _load_config_used holds (DependentLoadFlags), which
# GNU ld does not point the image at: set after the link, before anything signs the program.
set(link_map ${CMAKE_CURRENT_BINARY_DIR}/site-presence.map)
target_link_options(site-presence PRIVATE LINKER:--require-defined=_load_config_used
                    LINKER:-Map=${link_map})
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(TARGET site-presence POST_BUILD
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/packaging/windows/set_load_config.py
            $<TARGET_FILE:site-presence> ${link_map}
    BYPRODUCTS ${link_map}
    VERBATIM)
