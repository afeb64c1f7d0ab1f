# The application icon, drawn by assets/draw_assets.py: a PNG for each fixed size of the
# desktop's icon theme and a scalable SVG. The program embeds the PNGs; the package installs
# all of them in the hicolor theme.
set(SITE_PRESENCE_APP_ICON_SIZES 16 22 24 32 48 64 128 256)
set(SITE_PRESENCE_APP_ICON_PNGS)
foreach(size IN LISTS SITE_PRESENCE_APP_ICON_SIZES)
    list(APPEND SITE_PRESENCE_APP_ICON_PNGS ${PROJECT_SOURCE_DIR}/assets/app-icon-${size}.png)
endforeach()
set(SITE_PRESENCE_APP_ICON_SVG ${PROJECT_SOURCE_DIR}/assets/app-icon.svg)
