// version-query.exe: prints what the system's version API reads from a
// file's version resource, as the file's properties show it: the fixed part,
// the translations, and for each translation the strings of the usual
// names that are there. One "name=value" line each:
//
//   FileVersion=1.0.7.0        ProductVersion=1.0.7.0
//   FileFlagsMask=0x3f  FileFlags=0x0  FileOS=0x40004  FileType=0x2  FileSubtype=0x0
//   Translation=0409:1200
//   040904b0/CompanyName=...
//
// The exit code is 1 when the file has no version resource the API can read.
#include <windows.h>

#include <cstdio>
#include <vector>

namespace {

const char* const kStringNames[] = {"Comments",     "CompanyName",    "FileDescription", "FileVersion",
                                    "InternalName", "LegalCopyright", "LegalTrademarks", "OriginalFilename",
                                    "PrivateBuild", "ProductName",    "ProductVersion",  "SpecialBuild"};

struct Translation {
    WORD language;
    WORD codePage;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: version-query FILE\n");
        return 2;
    }
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(argv[1], &handle);
    if (size == 0) {
        std::printf("error=GetFileVersionInfoSizeA %lu\n", GetLastError());
        return 1;
    }
    std::vector<char> data(size);
    if (!GetFileVersionInfoA(argv[1], 0, size, data.data())) {
        std::printf("error=GetFileVersionInfoA %lu\n", GetLastError());
        return 1;
    }

    void* value = nullptr;
    UINT length = 0;
    if (VerQueryValueA(data.data(), "\\", &value, &length) && length >= sizeof(VS_FIXEDFILEINFO)) {
        const VS_FIXEDFILEINFO* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
        std::printf("Signature=0x%lx\n", fixed->dwSignature);
        std::printf("FileVersion=%u.%u.%u.%u\n", HIWORD(fixed->dwFileVersionMS),
                    LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS),
                    LOWORD(fixed->dwFileVersionLS));
        std::printf("ProductVersion=%u.%u.%u.%u\n", HIWORD(fixed->dwProductVersionMS),
                    LOWORD(fixed->dwProductVersionMS), HIWORD(fixed->dwProductVersionLS),
                    LOWORD(fixed->dwProductVersionLS));
        std::printf("FileFlagsMask=0x%lx\nFileFlags=0x%lx\nFileOS=0x%lx\nFileType=0x%lx\nFileSubtype=0x%lx\n",
                    fixed->dwFileFlagsMask, fixed->dwFileFlags, fixed->dwFileOS, fixed->dwFileType,
                    fixed->dwFileSubtype);
    } else {
        std::printf("error=no fixed part\n");
    }

    if (!VerQueryValueA(data.data(), "\\VarFileInfo\\Translation", &value, &length)) {
        std::printf("error=no translation\n");
        return 0;
    }
    const Translation* translations = static_cast<const Translation*>(value);
    for (UINT i = 0; i < length / sizeof(Translation); ++i) {
        std::printf("Translation=%04x:%u\n", translations[i].language, translations[i].codePage);
        for (const char* name : kStringNames) {
            char path[128];
            std::snprintf(path, sizeof path, "\\StringFileInfo\\%04x%04x\\%s", translations[i].language,
                          translations[i].codePage, name);
            if (VerQueryValueA(data.data(), path, &value, &length)) {
                std::printf("%04x%04x/%s=%s\n", translations[i].language, translations[i].codePage, name,
                            static_cast<const char*>(value));
            }
        }
    }
    return 0;
}
