# Cross-compiling for 64-bit Windows with Debian's mingw-w64 compilers of the posix thread model
# (std::thread, std::jthread and std::stop_token work with them), against the static libraries
# that scripts/windows-toolchain.sh builds into one prefix:
#
#   prefix=$(scripts/windows-toolchain.sh | tail -n1)
#   cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/windows-toolchain.cmake \
#         -DSITE_PRESENCE_WINDOWS_PREFIX="$prefix"
#
# The prefix may also come from the environment variable of the same name, or as the first entry
# of CMAKE_PREFIX_PATH. Libraries, headers, CMake packages and pkg-config files are looked up in
# the prefix and in the compiler's own Windows headers and libraries only, never on the build
# machine; programs (moc, rcc, uic, generators) are the build machine's.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(_sp_triple x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${_sp_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_sp_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_sp_triple}-windres)
# The names of the binary tools do not follow the compilers' "-posix" suffix.
find_program(CMAKE_AR ${_sp_triple}-ar)
find_program(CMAKE_RANLIB ${_sp_triple}-ranlib)

if(NOT SITE_PRESENCE_WINDOWS_PREFIX)
    if(DEFINED ENV{SITE_PRESENCE_WINDOWS_PREFIX})
        set(SITE_PRESENCE_WINDOWS_PREFIX "$ENV{SITE_PRESENCE_WINDOWS_PREFIX}")
    elseif(CMAKE_PREFIX_PATH)
        list(GET CMAKE_PREFIX_PATH 0 SITE_PRESENCE_WINDOWS_PREFIX)
    endif()
endif()
if(SITE_PRESENCE_WINDOWS_PREFIX)
    set(SITE_PRESENCE_WINDOWS_PREFIX "${SITE_PRESENCE_WINDOWS_PREFIX}" CACHE PATH
        "The prefix of the Windows libraries built by scripts/windows-toolchain.sh")
    # try_compile projects read this file again and need the prefix too.
    list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SITE_PRESENCE_WINDOWS_PREFIX)
    list(APPEND CMAKE_PREFIX_PATH "${SITE_PRESENCE_WINDOWS_PREFIX}")
    list(REMOVE_DUPLICATES CMAKE_PREFIX_PATH)
    # pkg_check_modules: the prefix's .pc files only; they describe static libraries and
    # name every library a static link needs in their Libs.
    set(ENV{PKG_CONFIG_LIBDIR} "${SITE_PRESENCE_WINDOWS_PREFIX}/lib/pkgconfig")
    set(ENV{PKG_CONFIG_PATH} "")
endif()

set(CMAKE_FIND_ROOT_PATH "${SITE_PRESENCE_WINDOWS_PREFIX}" /usr/${_sp_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Static libraries only: a found import library would tie a program to a DLL beside it.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)

# Programs carry the compiler's runtime (libstdc++, libgcc, winpthread) inside, so an .exe
# needs Windows' own DLLs only.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

