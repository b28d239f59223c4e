// hold-library.exe LIBRARY RELEASE-FILE
//
// Holds a library mapped into this process, as a running host holds a
// plug-in it has loaded, until RELEASE-FILE exists (at most 60 s). Its
// imports are not resolved, so any DLL will do. Prints "loaded" once the
// library is mapped; exit code 1 when it cannot be.
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: hold-library.exe LIBRARY RELEASE-FILE\n");
        return 2;
    }
    HMODULE library = LoadLibraryExA(argv[1], nullptr, DONT_RESOLVE_DLL_REFERENCES);
    if (library == nullptr) {
        std::fprintf(stderr, "hold-library.exe: %s cannot be loaded (%lu)\n", argv[1], GetLastError());
        return 1;
    }
    std::printf("loaded\n");
    std::fflush(stdout);
    for (int i = 0; i < 600 && GetFileAttributesA(argv[2]) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(100);
    FreeLibrary(library);
    return 0;
}
