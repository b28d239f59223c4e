// The simulated loader against what Windows (and Wine, which the scenario
// runs compare it with) does for the names the module and a careless
// module could ask for: a bare name searched for in the host's folder, the
// system folder, the current folder and PATH, never the plug-in folder; a
// full path; what is loaded found by name only; references.
#include <cstring>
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

// As Wine 8 answers (checked with a program of its own): a path that fits
// with its zero is copied whole; one that does not is cut to the buffer,
// without a zero, and the buffer's size is answered with
// ERROR_INSUFFICIENT_BUFFER. The rest of the buffer is left alone.
TEST_F(SimLibrariesTest, GetModuleFileNameCutsWhatDoesNotFit) {
    const std::string path = sim::W().pluginFolder + "stavenor2000.fxt";
    const DWORD length = static_cast<DWORD>(path.size());
    struct Case {
        DWORD size;
        DWORD answer;
        DWORD error;
        std::string written;  // what the buffer holds from its start
    };
    const Case cases[] = {
        {length + 1, length, ERROR_SUCCESS, path + '\0'},
        {length, length, ERROR_INSUFFICIENT_BUFFER, path},
        {10, 10, ERROR_INSUFFICIENT_BUFFER, path.substr(0, 10)},
        {0, 0, ERROR_INSUFFICIENT_BUFFER, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        std::string narrow(c.written.size() + 8, '#');
        sim::W().lastError = 12345;
        EXPECT_EQ(GetModuleFileNameA(sim::ModuleInstance(), narrow.data(), c.size), c.answer);
        EXPECT_EQ(sim::W().lastError, c.error);
        EXPECT_EQ(narrow, c.written + std::string(8, '#')) << "only the path, and its zero when it fits";

        std::u16string wide(c.written.size() + 8, u'#');
        sim::W().lastError = 12345;
        EXPECT_EQ(GetModuleFileNameW(sim::ModuleInstance(), wide.data(), c.size), c.answer);
        EXPECT_EQ(sim::W().lastError, c.error);
        EXPECT_EQ(wide, std::u16string(c.written.begin(), c.written.end()) + std::u16string(8, u'#'));
    }
}

// The A functions see a path through the ANSI code page, as Wine's do
// (checked with a program of its own under 1252 and 1251): a character
// outside the page is its best fit where the page has one, else "?". So a
// folder named in Cyrillic under 1252 reads as "????", where nothing is
// found, and "Aydın" as "Aydin", whose library is loaded in its place. The
// wide functions see every character.
TEST_F(SimLibrariesTest, TheAFunctionsSeePathsThroughTheAnsiCodePage) {
    struct Case {
        const char* name;
        std::string folder;  // UTF-8
        uint32_t codePage;
        std::string ansi;  // the folder as the A functions read it
        bool comesBack;    // read back through the page, the folder is itself again
    };
    const Case cases[] = {
        {"Cyrillic under 1252", "\xd0\x96\xd0\xbe", 1252, "??", false},
        {"Cyrillic under 1251", "\xd0\x96\xd0\xbe", 1251, "\xc6\xee", true},
        {"dotless i under 1252: best fit", "Ayd\xc4\xb1n", 1252, "Aydin", false},
        {"dotless i under 1251", "Ayd\xc4\xb1n", 1251, "Ayd?n", false},
        {"e acute under 1252", "\xc3\xa9", 1252, "\xe9", true},
        {"e acute under 1251: best fit", "\xc3\xa9", 1251, "e", false},
        {"the euro sign under 1251", "\xe2\x82\xac", 1251, "\x88", true},
        {"Japanese under 1252", "\xe6\xa5\xbd", 1252, "?", false},
        {"fullwidth A: best fit", "\xef\xbc\xa1", 1252, "A", false},
        {"beyond 16 bits: each half of the pair", "\xf0\x9d\x84\x9e", 1252, "??", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Reset();
        sim::W().codePage = c.codePage;
        sim::W().pluginFolder = "C:\\" + c.folder + "\\";
        char buffer[MAX_PATH] = {};
        const DWORD length = GetModuleFileNameA(sim::ModuleInstance(), buffer, MAX_PATH);
        EXPECT_EQ(std::string(buffer, length), "C:\\" + c.ansi + "\\stavenor2000.fxt");
        EXPECT_EQ(sim::TextFromAnsi(sim::AnsiFromText(c.folder)) == c.folder, c.comesBack);
    }
}

// The fault of a plug-in that makes the helper's path with the A functions,
// in a folder whose name the code page cannot hold: the helper beside it is
// not found, or a library in the look-alike folder is loaded.
TEST_F(SimLibrariesTest, TheHelpersPathThroughTheAnsiCodePageMissesOrLoadsAnother) {
    struct Case {
        const char* name;
        std::string folder;
        bool loadsPlanted;
    };
    const Case cases[] = {
        {"Cyrillic: \"?\" finds nothing", "\xd0\x9d\xd0\xbe\xd1\x82\xd1\x8b", false},
        {"dotless i: the look-alike's library", "Ayd\xc4\xb1n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Reset();
        sim::W().pluginFolder = std::string(sim::kHostFolder) + c.folder + "\\";
        sim::W().helper.loadedByHost = false;
        sim::W().planted.push_back({std::string(sim::kHostFolder) + "Aydin\\"});
        char path[MAX_PATH] = {};
        const DWORD length = GetModuleFileNameA(sim::ModuleInstance(), path, MAX_PATH);
        ASSERT_LT(length, static_cast<DWORD>(MAX_PATH));
        const std::string helper =
            std::string(path, length - std::strlen("stavenor2000.fxt")) + "Tamber2000.fxt";

        HMODULE library = LoadLibraryA(helper.c_str());

        EXPECT_EQ(library != nullptr, c.loadsPlanted);
        EXPECT_EQ(sim::W().planted[0].loaded, c.loadsPlanted);
        EXPECT_EQ(sim::W().helper.references, 0) << "the helper beside the plug-in is never reached";
        if (library != nullptr) FreeLibrary(library);
    }
}
