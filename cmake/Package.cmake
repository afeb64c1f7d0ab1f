# Who and what the package is, and the Debian package itself: `cpack -G DEB` in a build
# directory packs what `cmake --install` installs (CMakeLists.txt includes CPack once every install
# rule is known); scripts/build-package.sh builds with Debian's hardening flags first. The version is the project's; the release date is the changelog's.

# The project's own names: the reverse-DNS id (AppStream, the desktop entry's file name) on the
# project's domain, and the contact for the package and its metadata.
set(SITE_PRESENCE_APP_ID org.example.sitepresence)
set(SITE_PRESENCE_HOMEPAGE https://sitepresence.example.org/)
set(SITE_PRESENCE_CONTACT_NAME "Site Presence maintainers")
set(SITE_PRESENCE_CONTACT_EMAIL maintainers@sitepresence.example.org)
set(SITE_PRESENCE_CONTACT "${SITE_PRESENCE_CONTACT_NAME} <${SITE_PRESENCE_CONTACT_EMAIL}>")
# The publisher that the Windows files name: the program's and the installer's version resources
# and the entry in Windows' installed programs. The package's vendor unless the build names another.
set(SITE_PRESENCE_COMPANY_NAME "${SITE_PRESENCE_CONTACT_NAME}" CACHE STRING
    "The publisher named in the Windows files' version resources and in the installed programs")
set(SITE_PRESENCE_SUMMARY "Shows how present a domain is in five Chinese search engines")
# Paragraphs separated by an empty line, wrapped below 80 columns as Debian wants them.
file(READ ${PROJECT_SOURCE_DIR}/packaging/description.txt SITE_PRESENCE_DESCRIPTION)

set(CPACK_PACKAGE_NAME site-presence)
set(CPACK_PACKAGE_VENDOR "${SITE_PRESENCE_CONTACT_NAME}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${SITE_PRESENCE_SUMMARY}")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${SITE_PRESENCE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SITE_PRESENCE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${SITE_PRESENCE_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SECTION net)
# Qt 6 comes from dpkg-shlibdeps; libcurl, opened only at the first request, and libproxy, opened
# at the first proxy query, are not linked and so are named here; the Song-style face is for the
# Chinese text; every link opens through xdg-open.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4 (>= 7.87.0), libproxy1v5, fonts-arphic-uming")
# libproxy reads GNOME's proxy settings through its GSettings plugin, KDE's through its KConfig
# one, and runs an automatic configuration script through its WebKit one.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "xdg-utils, libproxy1-plugin-gsettings, libproxy1-plugin-kconfig, libproxy1-plugin-webkit")
