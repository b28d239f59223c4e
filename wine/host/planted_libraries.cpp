/*
 * Copies one library into each place a scenario names, afterwards reports for each place whether a
 * mark file stands beside it, then puts the process back as it was. A place is either a folder
 * under the host's, or a fresh folder under the temporary folder that may become the current
 * folder or the front of PATH. The only state is one static record. PlantLibraries fills it, and
 * CollectPlantedLibraries reads it, undoes the changes and empties it, so the calls come in that
 * order.
 */
#include "planted_libraries.h"

#include <windows.h>

#include "plugin_folder.h"
#include "wide_text.h"

namespace host {

namespace {

constexpr wchar_t kLibraryName[] = L"Tamber2000.fxt";
constexpr wchar_t kMarkName[] = L"Tamber2000.fxt.loaded";

struct Planted {
    scenario::PlantedPlace place;
    std::wstring folder;  // with its trailing backslash
};

struct PlantedState {
    std::wstring root;  // the run's own folder under the temporary folder, for the search path's places
    std::vector<Planted> planted;
    std::wstring currentFolderBefore;
    std::wstring pathBefore;
    bool pathChanged = false;
};

PlantedState& State() {
    static PlantedState state;
    return state;
}

// GetTempPathW returns 0 on failure, or the size it needs when that exceeds the buffer; both give
// an empty result, which SearchPathFolder takes as failure.
std::wstring TemporaryFolder() {
    wchar_t folder[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    return length == 0 || length > MAX_PATH ? std::wstring() : std::wstring(folder, length);
}

// The first call gives the size with its terminator, the second the length without it: for
// "C:\run", size 7 and length 6. Any other outcome leaves it empty.
std::wstring CurrentFolder() {
    const DWORD size = GetCurrentDirectoryW(0, nullptr);
    std::wstring folder(size, L'\0');
    const DWORD length = GetCurrentDirectoryW(size, folder.data());
    folder.resize(length < size ? length : 0);
    return folder;
}

// Same two-call pattern; an unset variable gives an empty string.
std::wstring Environment(const wchar_t* name) {
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return std::wstring();
    std::wstring value(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(name, value.data(), size);
    value.resize(length < size ? length : 0);
    return value;
}

// A fresh folder of the run's own under the temporary folder, for a place
// of the search path.
std::wstring SearchPathFolder(PlantedState& state, const scenario::PlantedPlace& place) {
    // The root is made once per run and carries the process id, so two hosts never share it; a
    // root left over from before is reused.
    if (state.root.empty()) {
        const std::wstring temporary = TemporaryFolder();
        if (temporary.empty()) return std::wstring();
        state.root = temporary + L"stavenor-planted-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
        if (!CreateDirectoryW(state.root.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            return std::wstring();
    }
    const std::wstring folder = state.root + WideFromUtf8(scenario::PlantedPlaceName(place)) + L"\\";
    // CreateDirectoryW fails on an existing folder, so two places with the same name make the
    // second fail.
    return CreateDirectoryW(folder.c_str(), nullptr) ? folder : std::wstring();
}

}  // namespace

bool PlantLibraries(const std::vector<scenario::PlantedPlace>& places, const std::string& plantedFile) {
    PlantedState& state = State();
    for (const scenario::PlantedPlace& place : places) {
        std::wstring folder;
        if (place.kind == scenario::PlantedPlace::Folder) {
            folder = MakeFolderUnderHost(place.folder).value_or(std::wstring());
        } else {
            folder = SearchPathFolder(state, place);
        }
        if (folder.empty()) return false;
        // FALSE lets the copy overwrite a library already there.
        if (!CopyFileW(WideFromAnsi(plantedFile).c_str(), (folder + kLibraryName).c_str(), FALSE))
            return false;
        // A mark left by an earlier run would otherwise count as a load in this one.
        DeleteFileW((folder + kMarkName).c_str());
        state.planted.push_back({place, folder});
        if (place.kind == scenario::PlantedPlace::CurrentFolder) {
            state.currentFolderBefore = CurrentFolder();
            if (!SetCurrentDirectoryW(folder.c_str())) return false;
        } else if (place.kind == scenario::PlantedPlace::Path) {
            state.pathBefore = Environment(L"PATH");
            state.pathChanged = true;
            // The folder loses its trailing backslash: "...\stavenor-planted-42\path\" gives
            // "...\stavenor-planted-42\path;" followed by the old PATH.
            const std::wstring path = folder.substr(0, folder.size() - 1) + L";" + state.pathBefore;
            if (!SetEnvironmentVariableW(L"PATH", path.c_str())) return false;
        }
    }
    return true;
}

std::vector<std::pair<scenario::PlantedPlace, bool>> CollectPlantedLibraries() {
    PlantedState& state = State();
    std::vector<std::pair<scenario::PlantedPlace, bool>> loaded;
    for (const Planted& planted : state.planted) {
        const std::wstring mark = planted.folder + kMarkName;
        // A place counts as loaded when the mark file's attributes can be read, that is, when it
        // exists.
        loaded.emplace_back(planted.place, GetFileAttributesW(mark.c_str()) != INVALID_FILE_ATTRIBUTES);
    }
    // The current folder goes back before the folders are removed, because Windows will not remove
    // a directory that is a process's current one.
    if (!state.currentFolderBefore.empty()) SetCurrentDirectoryW(state.currentFolderBefore.c_str());
    if (state.pathChanged) SetEnvironmentVariableW(L"PATH", state.pathBefore.c_str());
    // Folders under the host's go with the other folders the run made.
    for (const Planted& planted : state.planted) {
        DeleteFileW((planted.folder + kMarkName).c_str());
        DeleteFileW((planted.folder + kLibraryName).c_str());
        // RemoveDirectoryW needs an empty folder, so the files go first and the root is removed
        // last, after its subfolders.
        if (planted.place.kind != scenario::PlantedPlace::Folder) RemoveDirectoryW(planted.folder.c_str());
    }
    if (!state.root.empty()) RemoveDirectoryW(state.root.c_str());
    // Emptied so that a later PlantLibraries starts with no places, no root and nothing to
    // restore.
    state = PlantedState{};
    return loaded;
}

}  // namespace host
