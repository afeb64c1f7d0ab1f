# The window's pictures (included by window/CMakeLists.txt, so that the rule of the generated file
# belongs to a target of the same directory): decoded at build time and built into the program;
# nothing is read from files at run time. Also the window icon, the application icon at every size.
include(${PROJECT_SOURCE_DIR}/cmake/AppIcon.cmake)
# Shown at every start: stored as decoded, the window paints the program's own read-only pages.
set(SITE_PRESENCE_PICTURES
    ${PROJECT_SOURCE_DIR}/assets/window-background.jpg
    ${PROJECT_SOURCE_DIR}/assets/banner.gif
    ${PROJECT_SOURCE_DIR}/assets/link-cursor.ico
)
# Stored packed (a sixth of their pixels' size or less) and unpacked when asked for, so that
# none of their pixels stay in memory for nothing: the drawings for twice the density, shown only
# on such screens, and the icon's sizes, which the window system copies once.
set(SITE_PRESENCE_PACKED_PICTURES
    ${PROJECT_SOURCE_DIR}/assets/window-background@2x.jpg
    ${PROJECT_SOURCE_DIR}/assets/banner@2x.gif
    ${PROJECT_SOURCE_DIR}/assets/link-cursor@2x.ico
    ${SITE_PRESENCE_APP_ICON_PNGS}
)
# Their images, decoded at build time by picture_embedder, which the window shows
# (embedded_pictures.h). A tool of the build machine (tools/host): cross-compiling, it is built
# apart with the build machine's compiler and Qt.
if(CMAKE_CROSSCOMPILING)
    include(ExternalProject)
    set(SITE_PRESENCE_HOST_TOOLS_DIR ${CMAKE_BINARY_DIR}/host_tools)
    set(SITE_PRESENCE_PICTURE_EMBEDDER ${SITE_PRESENCE_HOST_TOOLS_DIR}/picture_embedder)
    ExternalProject_Add(host_tools
        SOURCE_DIR ${PROJECT_SOURCE_DIR}/tools/host
        BINARY_DIR ${SITE_PRESENCE_HOST_TOOLS_DIR}
        CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
        BUILD_ALWAYS ON
        INSTALL_COMMAND ""
        BUILD_BYPRODUCTS ${SITE_PRESENCE_PICTURE_EMBEDDER})
    set(SITE_PRESENCE_PICTURE_EMBEDDER_DEPENDS host_tools ${SITE_PRESENCE_PICTURE_EMBEDDER})
else()
    add_subdirectory(${PROJECT_SOURCE_DIR}/tools/host ${CMAKE_CURRENT_BINARY_DIR}/host_tools)
    set(SITE_PRESENCE_PICTURE_EMBEDDER picture_embedder)
    set(SITE_PRESENCE_PICTURE_EMBEDDER_DEPENDS picture_embedder)
endif()
set(SITE_PRESENCE_EMBEDDED_IMAGES ${CMAKE_CURRENT_BINARY_DIR}/embedded_picture_data.cpp)
add_custom_command(OUTPUT ${SITE_PRESENCE_EMBEDDED_IMAGES}
    COMMAND ${SITE_PRESENCE_PICTURE_EMBEDDER} ${SITE_PRESENCE_EMBEDDED_IMAGES}
            ${SITE_PRESENCE_PICTURES} --packed ${SITE_PRESENCE_PACKED_PICTURES}
    DEPENDS ${SITE_PRESENCE_PICTURE_EMBEDDER_DEPENDS} ${SITE_PRESENCE_PICTURES}
            ${SITE_PRESENCE_PACKED_PICTURES}
    COMMENT "Decoding the window's pictures"
    VERBATIM)
target_sources(window_lib PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/app_icon.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app_icon.h
    ${CMAKE_CURRENT_LIST_DIR}/artwork.cpp
    ${CMAKE_CURRENT_LIST_DIR}/artwork.h
    ${CMAKE_CURRENT_LIST_DIR}/embedded_icon_engine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/embedded_icon_engine.h
    ${CMAKE_CURRENT_LIST_DIR}/embedded_picture_data.h
    ${CMAKE_CURRENT_LIST_DIR}/embedded_pictures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/embedded_pictures.h
    ${SITE_PRESENCE_EMBEDDED_IMAGES})
# LZ4 unpacks the packed pictures (a few hundred microseconds for all): its decoder is small and
# fast, and the desktop libraries under the toolkit have loaded it already.
pkg_check_modules(SITE_PRESENCE_LZ4 REQUIRED IMPORTED_TARGET liblz4)
target_link_libraries(window_lib PRIVATE PkgConfig::SITE_PRESENCE_LZ4)
# The files as they are, under :/artwork/, for the tests that compare what the window shows with
# them; the program carries only the decoded images.
add_library(window_artwork_files OBJECT EXCLUDE_FROM_ALL)
qt_add_resources(window_artwork_files artwork
    PREFIX /artwork
    BASE ${PROJECT_SOURCE_DIR}/assets
    FILES ${SITE_PRESENCE_PICTURES} ${SITE_PRESENCE_PACKED_PICTURES}
)
