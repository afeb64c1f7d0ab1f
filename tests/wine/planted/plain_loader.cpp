// The control for the planted DLLs: a program that loads each DLL named on its command line by
// name, with Windows' search order as it stands (its own folder first), as any program does that
// does not restrict it. A planted DLL that this program loads from its folder shows that the
// planting works where the program under test is run. Its exit status is how many it loaded (Wine
// ends a program that could not start with 0 or 53).
#include <windows.h>

int wmain(int argc, wchar_t* argv[]) {
    int loaded = 0;
    for (int index = 1; index < argc; ++index)
        loaded += LoadLibraryW(argv[index]) != nullptr;
    return loaded;
}
