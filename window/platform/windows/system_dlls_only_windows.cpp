// The program loads Windows' own DLLs only, from System32: a DLL of the same name in the folder the
// program was started from (a user's Downloads, which holds whatever a web page saved there) is
// never loaded. Windows looks in the program's folder first for any DLL that is not one of its
// KnownDLLs; the program imports only kernel32 and msvcrt directly and delay-loads every other DLL
// (cmake/DelayLoadedImports.cmake), and the two parts below restrict the search before anything
// can load one.
#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace {

// Before any code of the program runs: the system calls the image's TLS callbacks when the
// process starts, after its direct imports are mapped and before the C runtime's start-up, the
// static initialisers (Qt's among them) and main. From then on, every LoadLibrary by name, the
// delay-load helper's and Qt's included, and the dependencies of what they load search System32
// alone.
void NTAPI searchSystemFolderOnly(PVOID, DWORD reason, PVOID) {
    if (reason == DLL_PROCESS_ATTACH)
        SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

}  // namespace

// The TLS callbacks are the pointers between the runtime's .CRT$XLA and .CRT$XLZ, in the order of
// their section names: this one comes before the runtime's own (.CRT$XLC).
extern "C" {
__attribute__((section(".CRT$XLB"), used))
PIMAGE_TLS_CALLBACK site_presence_search_system_folder_only = searchSystemFolderOnly;
}

// The image's load configuration, which Windows 10 1607 and later read as they map the process:
// DependentLoadFlags restricts the search for the DLLs the image imports directly, before the TLS
// callback above has run. The layout is the PE format's IMAGE_LOAD_CONFIG_DIRECTORY64 up to
// SEHandlerCount (112 bytes, the size Windows has read since XP x64); the linker does not point
// the image's load configuration directory at it, so the build does after the link
// (packaging/windows/set_load_config.py).
struct LoadConfiguration {
    std::uint32_t size;
    std::uint32_t timeDateStamp;
    std::uint16_t majorVersion;
    std::uint16_t minorVersion;
    std::uint32_t globalFlagsClear;
    std::uint32_t globalFlagsSet;
    std::uint32_t criticalSectionDefaultTimeout;
    std::uint64_t deCommitFreeBlockThreshold;
    std::uint64_t deCommitTotalFreeThreshold;
    std::uint64_t lockPrefixTable;
    std::uint64_t maximumAllocationSize;
    std::uint64_t virtualMemoryThreshold;
    std::uint64_t processAffinityMask;
    std::uint32_t processHeapFlags;
    std::uint16_t csdVersion;
    std::uint16_t dependentLoadFlags;
    std::uint64_t editList;
    std::uint64_t securityCookie;
    std::uint64_t seHandlerTable;
    std::uint64_t seHandlerCount;
};
static_assert(sizeof(LoadConfiguration) == 112);
static_assert(offsetof(LoadConfiguration, dependentLoadFlags) == 78);

namespace {

constexpr LoadConfiguration systemFolderOnly() {
    LoadConfiguration configuration{};
    configuration.size = sizeof(LoadConfiguration);
    configuration.dependentLoadFlags = LOAD_LIBRARY_SEARCH_SYSTEM32;
    return configuration;
}

}  // namespace

// Named as Microsoft's linker names it; kept by the link (--require-defined) and found by the
// step after it in the link map.
extern "C" __attribute__((used)) constinit const LoadConfiguration _load_config_used =
    systemFolderOnly();
