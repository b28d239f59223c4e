// The simulated loader against what Windows (and Wine, which the scenario
// runs compare it with) does for the names the module and a careless
// module could ask for: a bare name searched for in the host's folder, the
// system folder, the current folder and PATH, never the plug-in folder; a
// full path; what is loaded found by name only; references.
#include <string>
#include <vector>

#include "sim_fixture.h"

namespace {

std::vector<bool> PlantedLoaded() {
    std::vector<bool> loaded;
    for (const sim::PlantedLibrary& planted : sim::W().planted) loaded.push_back(planted.loaded);
    return loaded;
}

}  // namespace

class SimLibrariesTest : public SimTest {};

TEST_F(SimLibrariesTest, LoadLibraryFindsWhatWindowsFinds) {
    const std::string current = sim::W().currentFolder;
    const std::string onPath = sim::W().pathFolders.back();
    const std::string plugins = sim::W().pluginFolder;
    struct Case {
        const char* name;
        bool present;
        bool loadedByHost;
        std::vector<std::string> plantedIn;
        std::string asked;
        bool gotHelper;
        std::vector<bool> plantedLoaded;
    };
    const Case cases[] = {
        {"bare name, the host's copy loaded", true, true, {current}, "Tamber2000.fxt", true, {false}},
        {"bare name in other letter case", true, true, {}, "TAMBER2000.FXT", true, {}},
        {"bare name, not loaded: the current folder before PATH",
         true,
         false,
         {onPath, current},
         "Tamber2000.fxt",
         false,
         {false, true}},
        {"bare name, not loaded: PATH", true, false, {onPath}, "Tamber2000.fxt", false, {true}},
        {"bare name, not loaded: the plug-in folder is not searched",
         true,
         false,
         {},
         "Tamber2000.fxt",
         false,
         {}},
        {"full path into the plug-in folder, not loaded",
         true,
         false,
         {current},
         plugins + "Tamber2000.fxt",
         true,
         {false}},
        {"full path into the plug-in folder, no helper there",
         false,
         false,
         {current},
         plugins + "Tamber2000.fxt",
         false,
         {false}},
        {"full path to a planted library",
         false,
         false,
         {current},
         current + "Tamber2000.fxt",
         false,
         {true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Reset();
        sim::W().helper.present = c.present;
        sim::W().helper.loadedByHost = c.loadedByHost;
        for (const std::string& folder : c.plantedIn) sim::W().planted.push_back({folder});

        HMODULE library = LoadLibraryA(c.asked.c_str());

        bool gotPlanted = false;
        for (const bool loaded : PlantedLoaded()) gotPlanted = gotPlanted || loaded;
        EXPECT_EQ(library != nullptr, c.gotHelper || gotPlanted);
        EXPECT_EQ(sim::W().helper.references, c.gotHelper ? 1 : 0);
        EXPECT_EQ(PlantedLoaded(), c.plantedLoaded);
        if (library != nullptr) {
            EXPECT_EQ(FreeLibrary(library), TRUE);
        }
        ExpectNoViolations();
    }
}

TEST_F(SimLibrariesTest, GetModuleHandleExFindsOnlyWhatIsLoaded) {
    HMODULE library = nullptr;
    sim::W().helper.loadedByHost = false;
    EXPECT_FALSE(GetModuleHandleExA(0, "Tamber2000.fxt", &library));
    EXPECT_EQ(library, nullptr);
    EXPECT_EQ(sim::W().lastError, static_cast<DWORD>(ERROR_MOD_NOT_FOUND));

    sim::W().helper.loadedByHost = true;
    ASSERT_TRUE(GetModuleHandleExA(0, "Tamber2000.fxt", &library));
    EXPECT_EQ(sim::W().helper.references, 1);
    HMODULE again = nullptr;
    ASSERT_TRUE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                   (sim::W().pluginFolder + "TAMBER2000.fxt").c_str(), &again));
    EXPECT_EQ(again, library);
    EXPECT_EQ(sim::W().helper.references, 1) << "unchanged";
    EXPECT_EQ(FreeLibrary(library), TRUE);
    EXPECT_EQ(sim::W().helper.references, 0);
}

TEST_F(SimLibrariesTest, GetModuleFileNameCutsWhatDoesNotFit) {
    const std::string path = sim::W().pluginFolder + "stavenor2000.fxt";
    char buffer[MAX_PATH];
    EXPECT_EQ(GetModuleFileNameA(sim::ModuleInstance(), buffer, MAX_PATH), path.size());
    EXPECT_EQ(std::string(buffer), path);

    const DWORD small = 10;
    EXPECT_EQ(GetModuleFileNameA(sim::ModuleInstance(), buffer, small), small);
    EXPECT_EQ(std::string(buffer), path.substr(0, small - 1));
    EXPECT_EQ(sim::W().lastError, static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}
