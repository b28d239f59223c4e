// The loader as the module meets it: libraries found by file name or full
// path, the ones already loaded, references, and each library's file path.
// Paths are UTF-8 here; the wide functions take and give them as UTF-16, the
// A functions through the ANSI code page, as Wine's do.
//
// The helper lies in the plug-in folder beside the module (helper.present)
// and may have been loaded by the host (helper.loadedByHost). Planted
// libraries of the same file name lie in folders of the search path. A bare
// name is looked for among the loaded libraries first, then in the host's
// folder, the system folder, the current folder and the folders on PATH, in
// that order, as Windows does; the plug-in folder is not among them.
#include <algorithm>
#include <cstring>

#include "model/unicode.h"
#include "sim/world_internals.h"

using namespace sim;
using namespace sim::detail;

namespace {

constexpr char kHelperFile[] = "Tamber2000.fxt";
constexpr char kModuleFile[] = "stavenor2000.fxt";
constexpr char kHostFile[] = "FINALE.EXE";
constexpr uintptr_t kFirstPlantedModule = 0x6B000000u;
constexpr uintptr_t kPlantedModuleStep = 0x00010000u;
const HMODULE kHostModule = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x00400000u));

HMODULE PlantedHandle(size_t index) {
    return reinterpret_cast<HMODULE>(kFirstPlantedModule + index * kPlantedModuleStep);
}

PlantedLibrary* FindPlanted(HMODULE module) {
    for (size_t i = 0; i < W().planted.size(); ++i) {
        if (PlantedHandle(i) == module) return &W().planted[i];
    }
    return nullptr;
}

bool HasFolder(const std::string& path) { return path.find_first_of("\\/") != std::string::npos; }

bool SamePath(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

std::string HelperPath() { return W().pluginFolder + kHelperFile; }

HMODULE TakeHelper() {
    ++W().helper.references;
    return HelperModule();
}

HMODULE TakePlanted(size_t index) {
    PlantedLibrary& planted = W().planted[index];
    planted.loaded = true;  // its DllMain runs, at the first load or again after an unload
    ++planted.references;
    return PlantedHandle(index);
}

// One more reference to a loaded library.
HMODULE Take(HMODULE loaded) {
    if (loaded == HelperModule()) return TakeHelper();
    ++FindPlanted(loaded)->references;
    return loaded;
}

// A loaded library by file name or full path, or null.
HMODULE FindLoaded(const std::string& name) {
    const bool byPath = HasFolder(name);
    if (HelperLoaded() && (byPath ? SamePath(name, HelperPath()) : SamePath(name, kHelperFile))) {
        return HelperModule();
    }
    for (size_t i = 0; i < W().planted.size(); ++i) {
        const PlantedLibrary& planted = W().planted[i];
        if (planted.references <= 0) continue;
        if (byPath ? SamePath(name, planted.folder + kHelperFile) : SamePath(name, kHelperFile)) {
            return PlantedHandle(i);
        }
    }
    return nullptr;
}

// Loads a library file from a full path: the helper from the plug-in folder
// or a planted one from its folder; null for any other file.
HMODULE LoadFromPath(const std::string& path) {
    if (W().helper.present && SamePath(path, HelperPath())) return TakeHelper();
    for (size_t i = 0; i < W().planted.size(); ++i) {
        if (SamePath(path, W().planted[i].folder + kHelperFile)) return TakePlanted(i);
    }
    return nullptr;
}

// The search path for a bare name, in Windows' order.
std::vector<std::string> SearchFolders() {
    std::vector<std::string> folders = {kHostFolder, kSystemFolder, W().currentFolder};
    folders.insert(folders.end(), W().pathFolders.begin(), W().pathFolders.end());
    return folders;
}

// A module's file path, or nothing for a handle that is no loaded module.
std::optional<std::string> ModulePath(HMODULE module) {
    if (module == nullptr || module == kHostModule) return std::string(kHostFolder) + kHostFile;
    if (module == reinterpret_cast<HMODULE>(ModuleInstance())) return W().pluginFolder + kModuleFile;
    if (module == HelperModule() && HelperLoaded()) return HelperPath();
    const PlantedLibrary* planted = FindPlanted(module);
    if (planted != nullptr && planted->references > 0) return planted->folder + kHelperFile;
    return std::nullopt;
}

}  // namespace

namespace sim {

bool HelperLoaded() { return W().helper.references > 0 || (W().helper.present && W().helper.loadedByHost); }

namespace detail {

HMODULE HelperModule() { return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x6A000000u)); }

}  // namespace detail

}  // namespace sim

namespace {

// A library by file name or full path (UTF-8), as LoadLibrary finds it.
HMODULE Load(const std::string& name) {
    if (HMODULE loaded = FindLoaded(name)) return Take(loaded);
    if (HasFolder(name)) return LoadFromPath(name);
    if (!SamePath(name, kHelperFile)) return nullptr;
    for (const std::string& folder : SearchFolders()) {
        for (size_t i = 0; i < W().planted.size(); ++i) {
            if (SamePath(W().planted[i].folder, folder)) return TakePlanted(i);
        }
    }
    return nullptr;
}

HMODULE Loaded(HMODULE library) {
    W().lastError = library != nullptr ? ERROR_SUCCESS : ERROR_MOD_NOT_FOUND;
    return library;
}

std::string FromWide(LPCWSTR text) {
    std::u16string units;
    while (*text != 0) units.push_back(*text++);
    return model::Utf8FromUtf16(units);
}

// The path copied into a caller's buffer of `size` characters as Wine's
// GetModuleFileName does: whole with its zero when it fits; else its first
// `size` characters without a zero, with ERROR_INSUFFICIENT_BUFFER, and the
// answer is `size` (Windows since Vista puts a zero in the last place; XP
// sets no error). A buffer of no room gets nothing, with that error.
template <typename Unit>
DWORD CopyPath(const std::basic_string<Unit>& path, Unit* buffer, DWORD size) {
    if (size == 0 || buffer == nullptr) {
        W().lastError = ERROR_INSUFFICIENT_BUFFER;
        return 0;
    }
    if (path.size() < size) {
        std::copy(path.begin(), path.end(), buffer);
        buffer[path.size()] = 0;
        W().lastError = ERROR_SUCCESS;
        return static_cast<DWORD>(path.size());
    }
    std::copy(path.begin(), path.begin() + size, buffer);
    W().lastError = ERROR_INSUFFICIENT_BUFFER;
    return size;
}

}  // namespace

HMODULE WINAPI LoadLibraryA(LPCSTR fileName) {
    CountWin32("LoadLibraryA");
    if (fileName == nullptr) return Loaded(nullptr);
    const std::string name = TextFromAnsi(fileName);
    W().libraryLoads.push_back({"LoadLibraryA", name, 0});
    return Loaded(Load(name));
}

HMODULE WINAPI LoadLibraryExW(LPCWSTR fileName, HANDLE file, DWORD flags) {
    CountWin32("LoadLibraryExW");
    if (fileName == nullptr || file != nullptr) {
        W().lastError = ERROR_INVALID_PARAMETER;
        return nullptr;
    }
    const std::string name = FromWide(fileName);
    W().libraryLoads.push_back({"LoadLibraryExW", name, flags});
    constexpr DWORD kSearchFlags = LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS;
    if ((flags & ~(kSearchFlags | LOAD_WITH_ALTERED_SEARCH_PATH)) != 0) {
        Breach(Format("LoadLibraryExW(%s): flags 0x%x the simulation does not know", name.c_str(),
                      static_cast<unsigned>(flags)));
    }
    // An older system does not know the search flags; no system takes them
    // with the altered search.
    if ((flags & kSearchFlags) != 0 &&
        (!W().loaderSearchFlags || (flags & LOAD_WITH_ALTERED_SEARCH_PATH) != 0)) {
        W().lastError = ERROR_INVALID_PARAMETER;
        return nullptr;
    }
    // Both searches start from the library's own folder, which a bare name
    // does not give (Windows leaves the result undefined, or refuses it).
    if (flags != 0 && !HasFolder(name)) {
        Breach(Format("LoadLibraryExW(%s): flags 0x%x without a full path", name.c_str(),
                      static_cast<unsigned>(flags)));
    }
    return Loaded(Load(name));
}

DWORD WINAPI GetLastError() { return W().lastError; }

BOOL WINAPI GetModuleHandleExA(DWORD flags, LPCSTR moduleName, HMODULE* module) {
    CountWin32("GetModuleHandleExA");
    if (module == nullptr) {
        W().lastError = ERROR_INVALID_PARAMETER;
        return FALSE;
    }
    *module = nullptr;
    if ((flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) != 0) {
        Breach("GetModuleHandleExA: by address; the helper is found by its name");
        W().lastError = ERROR_INVALID_PARAMETER;
        return FALSE;
    }
    if (moduleName == nullptr) {
        *module = kHostModule;
        return TRUE;
    }
    HMODULE found = FindLoaded(TextFromAnsi(moduleName));
    if (found == nullptr) {
        W().lastError = ERROR_MOD_NOT_FOUND;
        return FALSE;
    }
    *module = (flags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT) != 0 ? found : Take(found);
    W().lastError = ERROR_SUCCESS;
    return TRUE;
}

DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
    CountWin32("GetModuleFileNameA");
    const std::optional<std::string> path = ModulePath(module);
    if (!path) {
        W().lastError = ERROR_MOD_NOT_FOUND;
        return 0;
    }
    return CopyPath(AnsiFromText(*path), fileName, size);
}

DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
    CountWin32("GetModuleFileNameW");
    const std::optional<std::string> path = ModulePath(module);
    if (!path) {
        W().lastError = ERROR_MOD_NOT_FOUND;
        return 0;
    }
    return CopyPath(model::Utf16FromUtf8(*path), fileName, size);
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name) {
    CountWin32("GetProcAddress");
    if (reinterpret_cast<uintptr_t>(name) < 0x10000u) {
        // An ordinal: the helper is bound by name only.
        W().helper.lookedUp.push_back(
            Format("#%u", static_cast<unsigned>(reinterpret_cast<uintptr_t>(name))));
        return nullptr;
    }
    W().helper.lookedUp.push_back(name);
    if (module != HelperModule()) return nullptr;  // a planted library exports none of the helper's names
    if (!HelperLoaded()) {
        Breach(Format("GetProcAddress(%s): %s is not loaded", name, kHelperFile));
        return nullptr;
    }
    return HelperEntry(name);
}

BOOL WINAPI FreeLibrary(HMODULE module) {
    CountWin32("FreeLibrary");
    if (module == HelperModule()) {
        if (W().helper.references <= 0) {
            Breach("FreeLibrary: Tamber2000.fxt released with no reference held");
            return FALSE;
        }
        --W().helper.references;
        return TRUE;
    }
    PlantedLibrary* planted = FindPlanted(module);
    if (planted != nullptr && planted->references > 0) {
        --planted->references;
        return TRUE;
    }
    Breach("FreeLibrary: not a library handle a load gave");
    return FALSE;
}
