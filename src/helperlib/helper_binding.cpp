// Binds the helper plug-in by name, at most once per process; a failed
// binding is tried again from the start at the next invocation.
#include "helperlib/helper_binding.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "engine/growing_list.h"
#include "helperlib/helper_calls.h"
#include "platform/wrap.h"
#include "shell/module_state.h"

FARPROC HelperEntryTable[kHelperEntryCount] = {};
bool helperBound = false;
int32_t helperVersion = 0;
HMODULE helperLibrary = nullptr;

const char kHelperFileName[] = "Tamber2000.fxt";
const char kHelperErrorCaption[] = "Tamber Load Error";
const char kHelperNotFoundMessage[] =
    "The Tamber Plug-in (Tamber2000.fxt) could not be found.\n\n"
    "If you don't have this file, you should be able to\n"
    "download it from the same location as where you got\n"
    "this plug-in.";
const char kHelperMissingEntryFormat[] =
    "A function in the Tamber plug-in was not found.\n"
    "This is a internal design error (and should 'never'\n"
    "happen in a perfect world).\n\n"
    "To correct this, please download a newer version of\n"
    "the Tamber (or the calling plug-in).\n\n"
    "The missing function was: %s";
const char kHelperNotInitialisedMessage[] =
    "The Tamber plug-in is not placed in your Plug-in\n"
    "folder for this version of Finale, which means that\n"
    "it cannot be called correctly.\n\n"
    "Please exit Finale, correct the problem and restart.";

namespace {

constexpr int32_t kFirstSecondTierVersion = 2;

bool ResolveSlots(HMODULE library, size_t from, size_t to, char* missingName) {
    for (size_t slot = from; slot < to; ++slot) {
        if (!ResolveHelperEntry(slot, library, kHelperEntryNames[slot], missingName)) return false;
    }
    return true;
}

void ShowMissingEntry(const char* missingName) {
    char message[kHelperMessageSize] = {};
    std::snprintf(message, sizeof message, kHelperMissingEntryFormat, missingName);
    ShowHelperLoadError(message);
}

// The longest path Windows has: a counted string of 32767 characters.
constexpr size_t kLongestPath = 32767;

// This module's full path, whole, in `path`: `length` characters and a zero.
// The room grows until the path fits: an answer that fills the whole room
// is a cut path, which Windows since Vista ends with a zero and
// ERROR_INSUFFICIENT_BUFFER, and Windows XP and Wine leave without a zero
// and, XP, without an error. Only an answer shorter than the room is whole.
bool ReadModulePath(GrowingList<WCHAR>* path, size_t* length) {
    for (size_t room = MAX_PATH; room <= 2 * kLongestPath; room *= 2) {
        if (!Reserve(path, room)) return false;
        const DWORD read = GetModuleFileNameW(moduleInstance, path->items, static_cast<DWORD>(room));
        if (read == 0) return false;
        if (read < room) {
            *length = read;
            return true;
        }
    }
    return false;
}

// The helper's full path in the folder this module was loaded from, the
// host's plug-in folder, in the characters the system keeps it in, of any
// length. False when the module's own path cannot be read.
bool HelperPathBesideModule(GrowingList<WCHAR>* path) {
    size_t length = 0;
    if (!ReadModulePath(path, &length)) return false;
    size_t folderEnd = 0;
    for (size_t i = 0; i < length; ++i) {
        if (path->items[i] == '\\' || path->items[i] == '/') folderEnd = i + 1;
    }
    if (folderEnd == 0 || !Reserve(path, folderEnd + sizeof kHelperFileName)) return false;
    for (size_t i = 0; i < sizeof kHelperFileName; ++i) {
        path->items[folderEnd + i] = static_cast<WCHAR>(kHelperFileName[i]);
    }
    return true;
}

// The helper loaded by its full path, its own dependencies looked for in its
// folder, Finale's and the system's, never in the current folder or on PATH,
// where anyone may leave a library of that name. A system that does not know
// those search flags refuses them; there its folder is looked in first, then
// along the usual search.
HMODULE LoadHelperByPath(LPCWSTR path) {
    HMODULE library =
        LoadLibraryExW(path, nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (library != nullptr || GetLastError() != ERROR_INVALID_PARAMETER) return library;
    return LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace

HMODULE ObtainHelperLibrary() {
    // The copy the host loaded as one of its plug-ins, wherever it lies, with
    // a reference of our own.
    HMODULE library = nullptr;
    if (GetModuleHandleExA(0, kHelperFileName, &library) && library != nullptr) return library;
    // Not loaded: only the copy in the host's plug-in folder, by its full
    // path. A bare name would search the host's folder, the system folders,
    // the current folder and PATH, and run the DllMain of any library of that
    // name found there. The path is wide: through the ANSI code page a
    // folder's character outside it turns into "?" (nothing is found) or
    // into a look-alike (another folder's library is loaded).
    GrowingList<WCHAR> path;
    if (HelperPathBesideModule(&path)) library = LoadHelperByPath(path.items);
    Release(&path);
    return library;
}

void ReleaseHelperLibrary() {
    if (helperLibrary == nullptr) return;
    // The entries go with the reference: a later invocation binds afresh.
    helperBound = false;
    std::fill(std::begin(HelperEntryTable), std::end(HelperEntryTable), nullptr);
    FreeLibrary(helperLibrary);
    helperLibrary = nullptr;
}

void ShowHelperLoadError(const char* message) {
    MessageBoxA(GetActiveWindow(), message, kHelperErrorCaption, MB_ICONERROR);
}

bool ResolveHelperEntry(size_t slot, HMODULE library, const char* name, char* missingName) {
    HelperEntryTable[slot] = GetProcAddress(library, name);
    if (HelperEntryTable[slot] != nullptr) return true;
    std::snprintf(missingName, kMissingNameSize, "%s", name);
    return false;
}

bool ResolveHelperEntryTable(HMODULE library, char* missingName) {
    if (!ResolveHelperEntry(kSlotVersion, library, kHelperEntryNames[kSlotVersion], missingName))
        return false;
    int32_t scratch = 0;
    helperVersion = CallHelperVersion(HelperEntryTable[kSlotVersion], &scratch);
    if (!ResolveSlots(library, kSlotVersion + 1, kFirstTierEnd, missingName)) return false;
    if (helperVersion < kFirstSecondTierVersion) return true;
    return ResolveSlots(library, kFirstTierEnd, kHelperEntryCount, missingName);
}

bool BindHelperLibrary() {
    HMODULE library = ObtainHelperLibrary();
    if (library == nullptr) {
        ShowHelperLoadError(kHelperNotFoundMessage);
        return false;
    }

    // Every message is shown, and closed by the user, before the reference
    // is released. A successful binding keeps its reference until
    // termination, so the entries cannot outlive the library even when the
    // host did not hold it.
    char missingName[kMissingNameSize] = {};
    bool bound = false;
    if (!ResolveHelperEntry(kSlotInitByFinale, library, kHelperEntryNames[kSlotInitByFinale], missingName)) {
        ShowMissingEntry(missingName);
    } else if (Low16(CallInitByFinale(HelperEntryTable[kSlotInitByFinale])) == 0) {
        ShowHelperLoadError(kHelperNotInitialisedMessage);
    } else if (!ResolveHelperEntryTable(library, missingName)) {
        ShowMissingEntry(missingName);
    } else {
        bound = true;
    }
    if (bound) {
        helperLibrary = library;
    } else {
        FreeLibrary(library);
    }
    return bound;
}

bool HelperHandShake(int32_t a, int32_t b) {
    if (!helperBound) {
        if (!BindHelperLibrary()) return false;
        helperBound = true;
    }
    return Low16(CallHandShake(HelperEntryTable[kSlotHandShake], a, b)) != 0;
}
