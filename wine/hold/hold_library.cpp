// hold-library.exe LIBRARY RELEASE-FILE
// hold-library.exe --open FILE RELEASE-FILE
//
// Holds a file until RELEASE-FILE exists (at most 60 s), as another program
// holds it: by default a library mapped into this process, as a running
// host holds a plug-in it has loaded (its imports are not resolved, so any
// DLL will do); with --open, the file opened for reading with no sharing
// at all (share mode 0), as a virus scanner or a backup program may hold
// it, so that nobody may open, rename or delete it. Prints "loaded" (or
// "opened") once it holds the file; exit code 1 when it cannot. The paths
// are read as wide characters, so any folder name will do.
#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
    const bool open = argc == 4 && std::wstring(argv[1]) == L"--open";
    if (argc != 3 && !open) {
        std::fprintf(stderr, "usage: hold-library.exe [--open] FILE RELEASE-FILE\n");
        return 2;
    }
    const wchar_t* file = argv[open ? 2 : 1];
    const wchar_t* release = argv[open ? 3 : 2];
    HMODULE library = nullptr;
    HANDLE handle = INVALID_HANDLE_VALUE;
    if (open) {
        handle = CreateFileW(file, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    } else {
        library = LoadLibraryExW(file, nullptr, DONT_RESOLVE_DLL_REFERENCES);
    }
    if (library == nullptr && handle == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "hold-library.exe: %ls cannot be %s (%lu)\n", file, open ? "opened" : "loaded",
                     GetLastError());
        return 1;
    }
    std::printf(open ? "opened\n" : "loaded\n");
    std::fflush(stdout);
    for (int i = 0; i < 600 && GetFileAttributesW(release) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(100);
    if (library != nullptr) FreeLibrary(library);
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    return 0;
}
