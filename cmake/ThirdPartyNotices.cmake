# The Windows program's third-party notice: what it holds besides the project's own code
# (packaging/third-party-components.txt), the project's own licence (debian/copyright),
# where the complete source and the build scripts are and how to relink with a
# modified Qt, then each component's copyright file as Debian ships it and the licence texts those
# files refer to (/usr/share/common-licenses).
#   site_presence_write_third_party_notices(OUTPUT file NAME product-name)
#   site_presence_licence_summary(variable): the project's licence and Qt's in one line, for the
#   version information.
include_guard(GLOBAL)

# The components of the list: for each, its three fields joined by "|" in a CMake list.
function(_site_presence_third_party_components out)
    file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/third-party-components.txt lines ENCODING UTF-8)
    set(components)
    foreach(line IN LISTS lines)
        if(line MATCHES "^#" OR line MATCHES "^[ \t]*$")
            continue()
        endif()
        if(NOT line MATCHES "^([^|;]+)\\|([^|;]+)\\|([^|;]+)$")
            message(FATAL_ERROR "packaging/third-party-components.txt: not three fields without "
                                "a semicolon: ${line}")
        endif()
        foreach(field 1 2 3)
            string(STRIP "${CMAKE_MATCH_${field}}" part_${field})
        endforeach()
        list(APPEND components "${part_1}|${part_2}|${part_3}")
    endforeach()
    set(${out} "${components}" PARENT_SCOPE)
endfunction()

# The project's own copyright and licence: the stanza "Files: *" of debian/copyright.
function(_site_presence_own_licence copyright_out licence_out)
    file(READ ${PROJECT_SOURCE_DIR}/debian/copyright own)
    if(NOT own MATCHES "\nFiles: \\*\nCopyright: ([^\n]+)\nLicense: ([^\n]+)")
        message(FATAL_ERROR "debian/copyright has no stanza for Files: *")
    endif()
    set(${copyright_out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
    set(${licence_out} "${CMAKE_MATCH_2}" PARENT_SCOPE)
endfunction()

# The source packages and versions the Windows libraries were built from, "SOURCE VERSION" each,
# as scripts/windows-toolchain.sh records them in its prefix.
function(_site_presence_built_sources out)
    set(record ${SITE_PRESENCE_WINDOWS_PREFIX}/share/site-presence/sources.txt)
    if(NOT SITE_PRESENCE_WINDOWS_PREFIX OR NOT EXISTS ${record})
        message(FATAL_ERROR "The Windows libraries (${SITE_PRESENCE_WINDOWS_PREFIX}) say not which "
                            "sources they were built from: build them anew with "
                            "scripts/windows-toolchain.sh")
    endif()
    file(STRINGS ${record} lines)
    set(${out} "${lines}" PARENT_SCOPE)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${record})
endfunction()

# A copyright file quoted for a library must be of the source the library was built from.
function(_site_presence_check_built_source source package built_sources)
    string(REGEX REPLACE " .*" "" source_name "${source}")
    foreach(built IN LISTS built_sources)
        string(REGEX REPLACE " .*" "" built_name "${built}")
        if(built_name STREQUAL source_name AND NOT built STREQUAL source)
            message(FATAL_ERROR "The Windows libraries were built from ${built}, but ${package} "
                                "here is of ${source}: scripts/build-windows.sh brings both to "
                                "the archive's newest")
        endif()
    endforeach()
endfunction()

# The date (UTC) of a package's source version: its Debian changelog's entry for that version. For
# the certificate data, the date of the store the program embeds.
function(_site_presence_source_date out package source)
    set(changelog /usr/share/doc/${package}/changelog.Debian.gz)
    if(NOT EXISTS ${changelog})
        set(changelog /usr/share/doc/${package}/changelog.gz)  # a Debian-native package's
    endif()
    execute_process(COMMAND dpkg-parsechangelog -l ${changelog} -S Version
                    OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND dpkg-parsechangelog -l ${changelog} -S Timestamp
                    OUTPUT_VARIABLE timestamp OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    string(REGEX REPLACE "^[^ ]+ " "" source_version "${source}")
    if(NOT version STREQUAL source_version OR NOT timestamp MATCHES "^[0-9]+$")
        message(FATAL_ERROR "The third-party notice needs the Debian changelog of ${source} "
                            "(${changelog}, from the package ${package})")
    endif()
    execute_process(COMMAND date -u -d @${timestamp} +%Y-%m-%d OUTPUT_VARIABLE date
                    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    set(${out} ${date} PARENT_SCOPE)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
endfunction()

function(site_presence_licence_summary out)
    _site_presence_own_licence(own_copyright own_licence)
    set(${out} "Copyright ${own_copyright}; ${own_licence} licence. Qt under LGPL-3 and other \
components under their own licences: see third-party-notices.txt" PARENT_SCOPE)
endfunction()

function(site_presence_write_third_party_notices)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "OUTPUT;NAME" "")
    _site_presence_third_party_components(components)
    _site_presence_own_licence(own_copyright own_licence)

    set(list_text "")
    set(files_text "")
    set(referred LGPL-3 GPL-3)  # Qt's, named in the relinking section
    set(depends ${PROJECT_SOURCE_DIR}/packaging/third-party-components.txt)
    _site_presence_built_sources(built_sources)
    foreach(component IN LISTS components)
        string(REPLACE "|" ";" fields "${component}")
        list(GET fields 0 name)
        list(GET fields 1 package)
        list(GET fields 2 licence)
        set(copyright /usr/share/doc/${package}/copyright)
        execute_process(COMMAND dpkg-query -W "-f=\${source:Package} \${source:Version}" ${package}
                        OUTPUT_VARIABLE source RESULT_VARIABLE status ERROR_QUIET)
        if(NOT status EQUAL 0 OR NOT EXISTS ${copyright})
            message(FATAL_ERROR "The third-party notice needs the Debian package ${package} "
                                "installed, for its copyright file (${name})")
        endif()
        _site_presence_check_built_source("${source}" ${package} "${built_sources}")
        _site_presence_source_date(date ${package} "${source}")
        string(APPEND list_text
               "- ${name}\n  Licence: ${licence}\n  Source: Debian's ${source}, of ${date}\n")
        file(READ ${copyright} text)
        string(APPEND files_text "\n\n======== ${name}\n"
                                 "From the copyright file of Debian's ${source}:\n\n${text}")
        string(REGEX MATCHALL "/usr/share/common-licenses/[A-Za-z0-9.+-]*[A-Za-z0-9+]" found
               "${text}")
        foreach(path IN LISTS found)
            # "GPL" is a link to the latest version's text: that version, once.
            get_filename_component(path ${path} REALPATH)
            get_filename_component(licence_name ${path} NAME)
            list(APPEND referred ${licence_name})
        endforeach()
        list(APPEND depends ${copyright})
    endforeach()
    list(REMOVE_DUPLICATES referred)
    list(SORT referred)

    set(licences_text "")
    foreach(licence_name IN LISTS referred)
        set(path /usr/share/common-licenses/${licence_name})
        if(NOT EXISTS ${path})
            message(FATAL_ERROR "A copyright file refers to ${path}, which is not there")
        endif()
        file(READ ${path} text)
        string(APPEND licences_text "\n\n======== ${licence_name}\n"
                                    "(/usr/share/common-licenses/${licence_name})\n\n${text}")
        list(APPEND depends ${path})
    endforeach()
    list(JOIN referred ", " referred_names)

    file(WRITE ${arg_OUTPUT}
"${arg_NAME} ${PROJECT_VERSION} for Windows: licences and third-party notices
===============================================================================

The program's own code:
  Copyright ${own_copyright}
  Licence: ${own_licence}
Its copyright file, copyright.txt beside this file, gives the licence's text, and that of the
Unicode data the program holds.

The program also holds the components below, linked into site-presence.exe statically or, for
the certificate data, embedded in it. Each is under its own licence and named with the Debian
source package and version it comes from, and the date of that version (for the certificate
data: the date of the store the program embeds). The copyright file of each, as Debian ships it
with that source, follows the next section; after them stand the texts of the licences those
files refer to:
  ${referred_names}.

${list_text}
Complete source, build scripts and relinking with a modified Qt
----------------------------------------------------------------

The complete source of this program, together with the scripts that build it and its libraries,
is published at ${SITE_PRESENCE_HOMEPAGE} (release ${PROJECT_VERSION}). The libraries are built
from the Debian source packages named above, at the versions given: `apt-get source PACKAGE=VERSION`,
or https://snapshot.debian.org/.

Qt is under the GNU Lesser General Public License version 3 (LGPL-3). As its section 4 provides,
you may change Qt and use the program with your changed Qt: build the Windows libraries with your
Qt source in place of Debian's (scripts/windows-toolchain.sh, which configures Qt for a static
build), then build the program against them with scripts/build-windows.sh. The program is then
linked anew with your Qt; nothing of the program's own source needs changing, and its licence
(${own_licence}) lets you build, change and share it. The other components may be replaced the
same way.

The components come with no warranty, as their licences below say.
${files_text}

===============================================================================
Licence texts referred to above
${licences_text}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${depends})
endfunction()
