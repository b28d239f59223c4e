#include "planted_libraries.h"

#include <windows.h>

namespace host {

namespace {

constexpr char kLibraryName[] = "Tamber2000.fxt";
constexpr char kMarkName[] = "Tamber2000.fxt.loaded";

struct Planted {
    scenario::PlantedPlace place;
    std::string folder;  // with its trailing backslash
};

struct PlantedState {
    std::string root;  // the run's own folder under the temporary folder
    std::vector<Planted> planted;
    std::string currentFolderBefore;
    std::string pathBefore;
    bool pathChanged = false;
};

PlantedState& State() {
    static PlantedState state;
    return state;
}

std::string TemporaryFolder() {
    char folder[MAX_PATH] = {};
    const DWORD length = GetTempPathA(MAX_PATH, folder);
    return length == 0 || length >= MAX_PATH ? std::string() : std::string(folder, length);
}

std::string CurrentFolder() {
    char folder[MAX_PATH] = {};
    const DWORD length = GetCurrentDirectoryA(MAX_PATH, folder);
    return length == 0 || length >= MAX_PATH ? std::string() : std::string(folder, length);
}

std::string Environment(const char* name) {
    const DWORD size = GetEnvironmentVariableA(name, nullptr, 0);
    if (size == 0) return std::string();
    std::string value(size, '\0');
    const DWORD length = GetEnvironmentVariableA(name, value.data(), size);
    value.resize(length < size ? length : 0);
    return value;
}

}  // namespace

bool PlantLibraries(const std::vector<scenario::PlantedPlace>& places, const std::string& plantedFile) {
    PlantedState& state = State();
    if (places.empty()) return true;
    const std::string temporary = TemporaryFolder();
    if (temporary.empty()) return false;
    state.root = temporary + "stavenor-planted-" + std::to_string(GetCurrentProcessId()) + "\\";
    if (!CreateDirectoryA(state.root.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return false;
    for (scenario::PlantedPlace place : places) {
        const std::string folder = state.root + scenario::PlantedPlaceName(place) + "\\";
        if (!CreateDirectoryA(folder.c_str(), nullptr)) return false;
        if (!CopyFileA(plantedFile.c_str(), (folder + kLibraryName).c_str(), FALSE)) return false;
        DeleteFileA((folder + kMarkName).c_str());
        state.planted.push_back({place, folder});
        if (place == scenario::PlantedPlace::CurrentFolder) {
            state.currentFolderBefore = CurrentFolder();
            if (!SetCurrentDirectoryA(folder.c_str())) return false;
        } else {
            state.pathBefore = Environment("PATH");
            state.pathChanged = true;
            const std::string path = folder.substr(0, folder.size() - 1) + ";" + state.pathBefore;
            if (!SetEnvironmentVariableA("PATH", path.c_str())) return false;
        }
    }
    return true;
}

std::vector<std::pair<scenario::PlantedPlace, bool>> CollectPlantedLibraries() {
    PlantedState& state = State();
    std::vector<std::pair<scenario::PlantedPlace, bool>> loaded;
    for (const Planted& planted : state.planted) {
        const std::string mark = planted.folder + kMarkName;
        loaded.emplace_back(planted.place, GetFileAttributesA(mark.c_str()) != INVALID_FILE_ATTRIBUTES);
    }
    if (!state.currentFolderBefore.empty()) SetCurrentDirectoryA(state.currentFolderBefore.c_str());
    if (state.pathChanged) SetEnvironmentVariableA("PATH", state.pathBefore.c_str());
    for (const Planted& planted : state.planted) {
        DeleteFileA((planted.folder + kMarkName).c_str());
        DeleteFileA((planted.folder + kLibraryName).c_str());
        RemoveDirectoryA(planted.folder.c_str());
    }
    if (!state.root.empty()) RemoveDirectoryA(state.root.c_str());
    state = PlantedState{};
    return loaded;
}

}  // namespace host
