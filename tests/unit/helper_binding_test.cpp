// Binding to the helper plug-in: every failure and its message, the two
// tiers of entry names, the once-only binding and the handshake.
#include "helperlib/helper_binding.h"

#include <climits>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sim_fixture.h"

namespace {

const char kCaption[] = "Tamber Load Error";
const char kNotFound[] =
    "The Tamber Plug-in (Tamber2000.fxt) could not be found.\n\n"
    "If you don't have this file, you should be able to\n"
    "download it from the same location as where you got\n"
    "this plug-in.";
const char kNotInitialised[] =
    "The Tamber plug-in is not placed in your Plug-in\n"
    "folder for this version of Finale, which means that\n"
    "it cannot be called correctly.\n\n"
    "Please exit Finale, correct the problem and restart.";

std::string MissingEntry(const std::string& name) {
    return "A function in the Tamber plug-in was not found.\n"
           "This is a internal design error (and should 'never'\n"
           "happen in a perfect world).\n\n"
           "To correct this, please download a newer version of\n"
           "the Tamber (or the calling plug-in).\n\n"
           "The missing function was: " +
           name;
}

constexpr size_t kNamesThroughFirstTier = 53;  // pTAMBER_InitByFinale and the 52 first-tier names
constexpr size_t kNamesInAll = 85;

// The entry names in list order, from the first up to (not including) `end`.
std::vector<std::string> NamesBefore(size_t end) {
    return std::vector<std::string>(sim::kEntryNames, sim::kEntryNames + end);
}

size_t SlotOf(const std::string& name) {
    for (size_t slot = 0; slot < kNamesInAll; ++slot) {
        if (name == sim::kEntryNames[slot]) return slot;
    }
    ADD_FAILURE() << "no entry " << name;
    return 0;
}

// Names up to and including the given one.
std::vector<std::string> NamesThrough(const std::string& name) { return NamesBefore(SlotOf(name) + 1); }

std::set<std::string> SecondTier() {
    return std::set<std::string>(sim::kEntryNames + kNamesThroughFirstTier, sim::kEntryNames + kNamesInAll);
}

using Args = std::vector<std::pair<int32_t, int32_t>>;

constexpr DWORD kSearchBesideAndSystem = LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS;

// The one load the binding makes of a helper the host did not load: by its
// whole path beside the module, its own dependencies looked for there, in
// the host's folder and the system's only.
std::vector<sim::LibraryLoad> LoadBesideModule() {
    return {{"LoadLibraryExW", sim::W().pluginFolder + "Tamber2000.fxt", kSearchBesideAndSystem}};
}

// The module as loaded afresh, for the next row of a table: unbound, holding
// nothing of the world before.
void ForgetBinding() {
    helperBound = false;
    helperLibrary = nullptr;
}

}  // namespace

class HelperBindingTest : public SimTest {
  protected:
    void SetUp() override {
        SimTest::SetUp();
        // The owner of a load error is whichever window is active, not the
        // window the command was invoked from.
        ASSERT_NE(sim::W().activeWindow, sim::W().ownerWindow);
    }
    // Notes the references the module holds while each message box is open.
    void WatchReferencesAtMessageBoxes() {
        sim::W().answerMessageBox = [this](sim::UiEvent&) {
            referencesAtBox.push_back(sim::W().helper.references);
            return IDOK;
        };
    }
    std::vector<int> referencesAtBox;
};

TEST_F(HelperBindingTest, EveryFailureShowsItsMessageAndReleasesTheLibrary) {
    struct Case {
        const char* name;
        std::function<void(sim::World&)> arrange;
        std::string message;
        std::vector<std::string> lookedUp;
        std::vector<std::string> called;  // helper entries called, by name
        int referencesAtBox;
    };
    const Case cases[] = {
        {"library not found", [](sim::World& w) { w.helper.present = false; }, kNotFound, {}, {}, 0},
        {"pTAMBER_InitByFinale missing",
         [](sim::World& w) { w.helper.missing = {"pTAMBER_InitByFinale"}; },
         MissingEntry("pTAMBER_InitByFinale"),
         {"pTAMBER_InitByFinale"},
         {},
         1},
        // The helper answers in 16 bits; the simulation sets bits 16..31.
        {"InitByFinale answers 0, garbage in the high bits",
         [](sim::World& w) { w.helper.initByFinale = 0; },
         kNotInitialised,
         {"pTAMBER_InitByFinale"},
         {"pTAMBER_InitByFinale"},
         1},
        {"InitByFinale answers 0x10000, garbage in the high bits",
         [](sim::World& w) { w.helper.initByFinale = 0x10000; },
         kNotInitialised,
         {"pTAMBER_InitByFinale"},
         {"pTAMBER_InitByFinale"},
         1},
        {"InitByFinale answers a clean 0",
         [](sim::World& w) {
             w.junkHighBits = false;
             w.helper.initByFinale = 0;
         },
         kNotInitialised,
         {"pTAMBER_InitByFinale"},
         {"pTAMBER_InitByFinale"},
         1},
        {"pTAMBER_Version missing",
         [](sim::World& w) { w.helper.missing = {"pTAMBER_Version"}; },
         MissingEntry("pTAMBER_Version"),
         {"pTAMBER_InitByFinale", "pTAMBER_Version"},
         {"pTAMBER_InitByFinale"},
         1},
        {"pFTX_FinaleVersion missing, right after the version call",
         [](sim::World& w) { w.helper.missing = {"pFTX_FinaleVersion"}; },
         MissingEntry("pFTX_FinaleVersion"),
         NamesThrough("pFTX_FinaleVersion"),
         {"pTAMBER_InitByFinale", "pTAMBER_Version"},
         1},
        {"a first-tier name missing",
         [](sim::World& w) { w.helper.missing = {"pFTX_LoadURL"}; },
         MissingEntry("pFTX_LoadURL"),
         NamesThrough("pFTX_LoadURL"),
         {"pTAMBER_InitByFinale", "pTAMBER_Version"},
         1},
        {"the last first-tier name missing, version 1",
         [](sim::World& w) {
             w.helper.version = 1;
             w.helper.missing = {"pFTX_LoadGlobal"};
         },
         MissingEntry("pFTX_LoadGlobal"),
         NamesThrough("pFTX_LoadGlobal"),
         {"pTAMBER_InitByFinale", "pTAMBER_Version"},
         1},
        {"the first second-tier name missing, version 2",
         [](sim::World& w) { w.helper.missing = {"pFTXW_GetINIFileName"}; },
         MissingEntry("pFTXW_GetINIFileName"),
         NamesThrough("pFTXW_GetINIFileName"),
         {"pTAMBER_InitByFinale", "pTAMBER_Version"},
         1},
        {"a second-tier name missing, version 2",
         [](sim::World& w) { w.helper.missing = {"pFTX_DurationString"}; },
         MissingEntry("pFTX_DurationString"),
         NamesThrough("pFTX_DurationString"),
         {"pTAMBER_InitByFinale", "pTAMBER_Version"},
         1},
        {"the last second-tier name missing, version 3",
         [](sim::World& w) {
             w.helper.version = 3;
             w.helper.missing = {"pFTX_TranslateString"};
         },
         MissingEntry("pFTX_TranslateString"),
         NamesBefore(kNamesInAll),
         {"pTAMBER_InitByFinale", "pTAMBER_Version"},
         1},
        {"a second-tier name missing, version 65536 (low 16 bits 0)",
         [](sim::World& w) {
             w.helper.version = 0x10000;
             w.helper.missing = {"pFTX_UserLanguage"};
         },
         MissingEntry("pFTX_UserLanguage"),
         NamesThrough("pFTX_UserLanguage"),
         {"pTAMBER_InitByFinale", "pTAMBER_Version"},
         1},
        {"several missing: the first in list order is named",
         [](sim::World& w) {
             w.helper.missing = {"pFTX_TranslateID", "pFTX_LoadURL", "pFTX_GetControl"};
         },
         MissingEntry("pFTX_LoadURL"),
         NamesThrough("pFTX_LoadURL"),
         {"pTAMBER_InitByFinale", "pTAMBER_Version"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Reset();
        referencesAtBox.clear();
        WatchReferencesAtMessageBoxes();
        c.arrange(sim::W());

        EXPECT_FALSE(HelperHandShake(2, 10));

        const std::vector<sim::UiEvent> boxes = MessageBoxes();
        ASSERT_EQ(sim::W().ui.size(), 1u);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.message);
        EXPECT_EQ(boxes[0].caption, kCaption);
        EXPECT_EQ(boxes[0].style, static_cast<uint32_t>(MB_ICONERROR));
        EXPECT_EQ(boxes[0].owner, sim::W().activeWindow);
        EXPECT_EQ(referencesAtBox, std::vector<int>{c.referencesAtBox}) << "the box is closed before release";

        EXPECT_EQ(sim::W().helper.lookedUp, c.lookedUp);
        EXPECT_EQ(NamesCalled(sim::W().helperCalls), c.called);
        EXPECT_TRUE(sim::W().helper.handshakeArgs.empty());
        EXPECT_EQ(sim::W().helper.references, 0);
        EXPECT_FALSE(helperBound);
        ExpectNoViolations();
    }
}

// Where the helper is taken from: the copy the host loaded, else the one in
// the module's own folder by its full path. Libraries of the same file name
// elsewhere on the search path (the current folder, a folder on PATH) are
// never loaded, whatever the helper's state.
TEST_F(HelperBindingTest, TheHelperIsTakenFromTheHostOrThePluginFolderOnly) {
    struct Case {
        const char* name;
        bool present;
        bool loadedByHost;
        std::vector<std::string> plantedIn;  // folders holding a planted Tamber2000.fxt
        const char* message;                 // null: bound
    };
    const std::string current = sim::W().currentFolder;
    const std::string onPath = sim::W().pathFolders.back();
    const Case cases[] = {
        {"the host's copy", true, true, {}, nullptr},
        {"the host's copy, others planted", true, true, {current, onPath}, nullptr},
        {"in the plug-in folder, not loaded by the host", true, false, {}, kNotInitialised},
        {"in the plug-in folder, not loaded, others planted",
         true,
         false,
         {current, onPath},
         kNotInitialised},
        {"nowhere", false, false, {}, kNotFound},
        {"planted in the current folder and on PATH only", false, false, {current, onPath}, kNotFound},
        {"planted in the host's own folder", false, false, {sim::kHostFolder}, kNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Reset();
        ForgetBinding();
        sim::W().helper.present = c.present;
        sim::W().helper.loadedByHost = c.loadedByHost;
        for (const std::string& folder : c.plantedIn) sim::W().planted.push_back({folder});
        sim::W().answerMessageBox = [](sim::UiEvent&) { return IDOK; };

        EXPECT_EQ(HelperHandShake(2, 10), c.message == nullptr);

        if (c.message == nullptr) {
            EXPECT_TRUE(sim::W().ui.empty());
            EXPECT_EQ(sim::W().helper.references, 1);
            EXPECT_TRUE(sim::W().libraryLoads.empty()) << "the loaded copy is taken by its name";
        } else {
            ASSERT_EQ(MessageBoxes().size(), 1u);
            EXPECT_EQ(MessageBoxes()[0].text, c.message);
            EXPECT_EQ(sim::W().helper.references, 0);
            EXPECT_EQ(sim::W().libraryLoads, LoadBesideModule()) << "one load, by the full path";
        }
        for (const sim::PlantedLibrary& planted : sim::W().planted) {
            EXPECT_FALSE(planted.loaded) << planted.folder << " was loaded";
        }
        EXPECT_FALSE(helperBound && c.message != nullptr);
    }
}

// The module's own path is read whole however long its folder, past
// MAX_PATH and past each size its room grows through, up to the longest
// path Windows has; the helper is looked for beside it by the whole path.
TEST_F(HelperBindingTest, AModuleFolderOfAnyLengthFindsTheHelperBesideIt) {
    struct Case {
        size_t folderLength;  // with its trailing backslash
        const char* message;
    };
    // The module's path is the folder and "stavenor2000.fxt" (16
    // characters); the room starts at MAX_PATH (260) and doubles. A path
    // that fills the room is cut, so 260 characters take a second read.
    const Case cases[] = {
        {243, kNotInitialised},    // 259 characters: fits the first room with its zero
        {244, kNotInitialised},    // 260: fills it
        {245, kNotInitialised},    // 261
        {504, kNotInitialised},    // 520: fills the second room
        {1024, kNotInitialised},   // 1040: fills the third
        {32751, kNotInitialised},  // 32767: the longest path Windows has
        {40000, kNotFound},        // longer than any: not read, nothing loaded
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folderLength);
        sim::Reset();
        ForgetBinding();
        sim::W().helper.loadedByHost = false;
        sim::W().pluginFolder = "C:\\" + std::string(c.folderLength - 4, 'f') + "\\";
        ASSERT_EQ(sim::W().pluginFolder.size(), c.folderLength);
        sim::W().answerMessageBox = [](sim::UiEvent&) { return IDOK; };

        EXPECT_FALSE(HelperHandShake(2, 10));

        ASSERT_EQ(MessageBoxes().size(), 1u);
        // Found, it is the helper the host did not load.
        EXPECT_EQ(MessageBoxes()[0].text, c.message);
        if (c.message == kNotInitialised) {
            EXPECT_EQ(sim::W().libraryLoads, LoadBesideModule());
        } else {
            EXPECT_TRUE(sim::W().libraryLoads.empty());
        }
        ExpectNoViolations();
    }
}

// The helper's path keeps every character of the plug-in folder, whatever
// the system's ANSI code page holds: a character outside it is neither "?"
// (the helper there would not be found) nor its look-alike (a library in
// the folder so named would be loaded in its place).
TEST_F(HelperBindingTest, TheHelpersPathKeepsEveryCharacterOfThePluginFolder) {
    struct Case {
        const char* name;
        std::string folder;  // under the host's folder, UTF-8
        uint32_t codePage;
        bool present;
        bool loadedByHost;
        std::string plantedIn;  // under the host's folder; empty: none
        const char* message;    // null: bound
    };
    const std::string cyrillic = "\xd0\x9d\xd0\xbe\xd1\x82\xd1\x8b";  // Ноты
    const std::string japanese = "\xe6\xa5\xbd\xe8\xad\x9c";          // 楽譜
    const std::string dotless = "Ayd\xc4\xb1n";                       // Aydın
    const std::string clef = "\xf0\x9d\x84\x9e Scores";               // U+1D11E, beyond 16 bits
    const Case cases[] = {
        {"Cyrillic under 1252 (\"?\" there)", cyrillic, 1252, true, false, "", kNotInitialised},
        {"Cyrillic under 1251", cyrillic, 1251, true, false, "", kNotInitialised},
        {"Japanese, the host's copy", japanese, 1252, true, true, "", nullptr},
        {"Japanese, not loaded by the host", japanese, 1252, true, false, "", kNotInitialised},
        {"dotless i, helper there, a library in the look-alike folder", dotless, 1252, true, false,
         "Aydin\\Plug-ins\\", kNotInitialised},
        {"dotless i, no helper, a library in the look-alike folder", dotless, 1252, false, false,
         "Aydin\\Plug-ins\\", kNotFound},
        {"dotless i under 1251 (\"?\" there)", dotless, 1251, true, false, "", kNotInitialised},
        {"a character beyond 16 bits", clef, 1252, true, false, "", kNotInitialised},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Reset();
        ForgetBinding();
        sim::W().codePage = c.codePage;
        sim::W().pluginFolder = std::string(sim::kHostFolder) + c.folder + "\\Plug-ins\\";
        sim::W().helper.present = c.present;
        sim::W().helper.loadedByHost = c.loadedByHost;
        if (!c.plantedIn.empty()) sim::W().planted.push_back({std::string(sim::kHostFolder) + c.plantedIn});
        sim::W().answerMessageBox = [](sim::UiEvent&) { return IDOK; };

        EXPECT_EQ(HelperHandShake(2, 10), c.message == nullptr);

        if (c.message != nullptr) {
            ASSERT_EQ(MessageBoxes().size(), 1u);
            EXPECT_EQ(MessageBoxes()[0].text, c.message);
            EXPECT_EQ(sim::W().libraryLoads, LoadBesideModule());
        } else {
            EXPECT_TRUE(sim::W().ui.empty());
            EXPECT_TRUE(sim::W().libraryLoads.empty());
        }
        for (const sim::PlantedLibrary& planted : sim::W().planted) {
            EXPECT_FALSE(planted.loaded) << planted.folder << " was loaded";
        }
        EXPECT_EQ(Count(sim::W().win32Calls, "GetModuleFileNameA"), 0);
        EXPECT_EQ(Count(sim::W().win32Calls, "LoadLibraryA"), 0);
        ExpectNoViolations();
    }
}

// Where the system knows the search flags, a helper that does not load is
// not loaded again along the usual search (its dependencies would then be
// looked for in the current folder and on PATH); only a system that refuses
// the flags gets the altered search, its folder first.
TEST_F(HelperBindingTest, TheHelperIsLoadedWithTheNarrowSearchWhereverTheSystemKnowsIt) {
    struct Case {
        const char* name;
        bool searchFlags;
        bool present;
        const char* message;
        std::vector<DWORD> loads;  // the flags of each LoadLibraryExW, in order
    };
    const Case cases[] = {
        {"Windows 8 on, helper there", true, true, kNotInitialised, {kSearchBesideAndSystem}},
        {"Windows 8 on, no helper", true, false, kNotFound, {kSearchBesideAndSystem}},
        {"older Windows, helper there",
         false,
         true,
         kNotInitialised,
         {kSearchBesideAndSystem, LOAD_WITH_ALTERED_SEARCH_PATH}},
        {"older Windows, no helper",
         false,
         false,
         kNotFound,
         {kSearchBesideAndSystem, LOAD_WITH_ALTERED_SEARCH_PATH}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Reset();
        ForgetBinding();
        sim::W().loaderSearchFlags = c.searchFlags;
        sim::W().helper.present = c.present;
        sim::W().helper.loadedByHost = false;
        sim::W().answerMessageBox = [](sim::UiEvent&) { return IDOK; };

        EXPECT_FALSE(HelperHandShake(2, 10));

        ASSERT_EQ(MessageBoxes().size(), 1u);
        EXPECT_EQ(MessageBoxes()[0].text, c.message);
        std::vector<sim::LibraryLoad> loads;
        for (DWORD flags : c.loads)
            loads.push_back({"LoadLibraryExW", sim::W().pluginFolder + "Tamber2000.fxt", flags});
        EXPECT_EQ(sim::W().libraryLoads, loads);
        EXPECT_EQ(sim::W().helper.references, 0);
        ExpectNoViolations();
    }
}

// The binding's reference keeps the helper in memory while its entries may
// be called, even when the host lets its own copy go; termination gives it
// back, and the binding with it.
TEST_F(HelperBindingTest, TheBindingHoldsTheHelperUntilItIsReleased) {
    EXPECT_TRUE(HelperHandShake(2, 10));
    ASSERT_EQ(sim::W().helper.references, 1);
    sim::W().helper.loadedByHost = false;  // the host unloads its copy
    EXPECT_TRUE(HelperHandShake(2, 10)) << "the entries are still there";

    ReleaseHelperLibrary();
    EXPECT_EQ(sim::W().helper.references, 0);
    EXPECT_FALSE(helperBound);
    EXPECT_EQ(helperLibrary, nullptr);
    for (size_t slot = 0; slot < kNamesInAll; ++slot) {
        EXPECT_EQ(HelperEntryTable[slot], nullptr) << sim::kEntryNames[slot];
    }
    ReleaseHelperLibrary();  // nothing more to give back
    EXPECT_EQ(Count(sim::W().win32Calls, "FreeLibrary"), 1);

    // Bound afresh at the next use: the helper is gone, so it is not found.
    sim::W().helper.present = false;
    sim::W().answerMessageBox = [](sim::UiEvent&) { return IDOK; };
    EXPECT_FALSE(HelperHandShake(2, 10));
    ASSERT_EQ(MessageBoxes().size(), 1u);
    EXPECT_EQ(MessageBoxes()[0].text, kNotFound);
}

// Each version binds in a process of its own, as a freshly loaded module.
struct VersionCase {
    const char* name;
    int32_t version;
    bool secondTier;
};

void PrintTo(const VersionCase& c, std::ostream* out) { *out << c.name << ", version " << c.version; }

class HelperVersionTest : public HelperBindingTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(HelperVersionTest, DecidesWhetherTheSecondTierIsResolved) {
    const VersionCase& c = GetParam();
    sim::W().helper.version = c.version;
    // A helper that binds with the first tier alone may lack the second.
    if (!c.secondTier) sim::W().helper.missing = SecondTier();

    EXPECT_TRUE(HelperHandShake(2, 10));

    EXPECT_TRUE(sim::W().ui.empty());
    EXPECT_EQ(sim::W().helper.lookedUp, NamesBefore(c.secondTier ? kNamesInAll : kNamesThroughFirstTier));
    EXPECT_EQ(NamesCalled(sim::W().helperCalls),
              (std::vector<std::string>{"pTAMBER_HandShake", "pTAMBER_InitByFinale", "pTAMBER_Version"}));
    EXPECT_EQ(sim::W().helper.handshakeArgs, (Args{{2, 10}}));
    EXPECT_EQ(sim::W().helper.references, 1) << "the binding holds its reference until termination";
    EXPECT_TRUE(helperBound);
    EXPECT_EQ(helperVersion, c.version);
    for (size_t slot = 0; slot < kNamesInAll; ++slot) {
        const bool resolved = slot < kNamesThroughFirstTier || c.secondTier;
        EXPECT_EQ(HelperEntryTable[slot] != nullptr, resolved) << sim::kEntryNames[slot];
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, HelperVersionTest,
                         ::testing::Values(VersionCase{"v1", 1, false}, VersionCase{"v0", 0, false},
                                           VersionCase{"minus1", -1, false},
                                           VersionCase{"intMin", INT_MIN, false},
                                           // 0xFFFF0001: low 16 bits 1, but negative
                                           VersionCase{"minus65535", -65535, false},
                                           VersionCase{"v2", 2, true}, VersionCase{"v3", 3, true},
                                           // low 16 bits 0, but 65536
                                           VersionCase{"v65536", 0x10000, true},
                                           VersionCase{"intMax", INT_MAX, true}),
                         [](const ::testing::TestParamInfo<VersionCase>& info) { return info.param.name; });

TEST_F(HelperBindingTest, BindsOnceThenOnlyShakesHands) {
    EXPECT_TRUE(HelperHandShake(2, 10));
    EXPECT_TRUE(HelperHandShake(2, 10));
    // Once bound the library is not looked for again, even if it went away.
    sim::W().helper.present = false;
    EXPECT_TRUE(HelperHandShake(2, 10));

    EXPECT_EQ(sim::W().helper.lookedUp, NamesBefore(kNamesInAll));
    EXPECT_EQ(Count(sim::W().helperCalls, "pTAMBER_InitByFinale"), 1);
    EXPECT_EQ(Count(sim::W().helperCalls, "pTAMBER_Version"), 1);
    EXPECT_EQ(sim::W().helper.handshakeArgs, (Args{{2, 10}, {2, 10}, {2, 10}}));
    EXPECT_EQ(sim::W().helper.references, 1) << "one reference, taken by the one binding";
    EXPECT_TRUE(sim::W().ui.empty());
}

TEST_F(HelperBindingTest, HandshakeGetsBothArgumentsInOrder) {
    EXPECT_TRUE(HelperHandShake(7, -3));
    EXPECT_EQ(sim::W().helper.handshakeArgs, (Args{{7, -3}}));
}

TEST_F(HelperBindingTest, HandshakeAnswerIsReadInSixteenBits) {
    struct Case {
        const char* name;
        int32_t answer;
        bool junk;
        bool accepted;
    };
    const Case cases[] = {
        {"1, garbage in the high bits", 1, true, true},
        {"0, garbage in the high bits", 0, true, false},
        {"0x10000, garbage in the high bits", 0x10000, true, false},
        {"a clean 0", 0, false, false},
        {"0xFFFF", -1, false, true},
        {"0x8000, garbage in the high bits", 0x8000, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Reset();
        sim::W().helper.handshake = c.answer;
        sim::W().junkHighBits = c.junk;
        EXPECT_EQ(HelperHandShake(2, 10), c.accepted);
        EXPECT_TRUE(sim::W().ui.empty());
        ExpectNoViolations();
    }
}

TEST_F(HelperBindingTest, RefusedHandshakeIsSilentAndKeepsTheBinding) {
    sim::W().helper.handshake = 0;
    EXPECT_FALSE(HelperHandShake(2, 10));
    EXPECT_TRUE(helperBound);
    EXPECT_FALSE(HelperHandShake(2, 10));

    EXPECT_TRUE(sim::W().ui.empty());
    EXPECT_EQ(sim::W().helper.lookedUp, NamesBefore(kNamesInAll)) << "looked up by the first call only";
    EXPECT_EQ(sim::W().helper.handshakeArgs, (Args{{2, 10}, {2, 10}}));
    EXPECT_EQ(sim::W().helper.references, 1);
}

TEST_F(HelperBindingTest, FailedBindingIsRetriedFromTheStart) {
    sim::W().helper.missing = {"pFTX_DurationString"};
    EXPECT_FALSE(HelperHandShake(2, 10));
    sim::W().helper.missing.clear();
    EXPECT_TRUE(HelperHandShake(2, 10));
    EXPECT_TRUE(HelperHandShake(2, 10));

    std::vector<std::string> expected = NamesThrough("pFTX_DurationString");
    const std::vector<std::string> all = NamesBefore(kNamesInAll);
    expected.insert(expected.end(), all.begin(), all.end());
    EXPECT_EQ(sim::W().helper.lookedUp, expected);
    EXPECT_EQ(Count(sim::W().helperCalls, "pTAMBER_InitByFinale"), 2);
    ASSERT_EQ(MessageBoxes().size(), 1u);
    EXPECT_EQ(MessageBoxes()[0].text, MissingEntry("pFTX_DurationString"));
    EXPECT_EQ(sim::W().helper.handshakeArgs, (Args{{2, 10}, {2, 10}}));
    EXPECT_EQ(sim::W().helper.references, 1) << "the failed attempt released its reference";
}

TEST_F(HelperBindingTest, MissingLibraryShowsItsMessageAtEveryAttempt) {
    sim::W().helper.present = false;
    EXPECT_FALSE(HelperHandShake(2, 10));
    EXPECT_FALSE(HelperHandShake(2, 10));
    sim::W().helper.present = true;
    EXPECT_TRUE(HelperHandShake(2, 10));

    const std::vector<sim::UiEvent> boxes = MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, kNotFound);
    EXPECT_EQ(boxes[1].text, kNotFound);
    EXPECT_EQ(sim::W().helper.lookedUp, NamesBefore(kNamesInAll));
    EXPECT_EQ(sim::W().helper.references, 1);
}

TEST_F(HelperBindingTest, MessageOwnerIsTheWindowActiveAtThatMoment) {
    sim::W().activeWindow = sim::MakeWindow("someOtherWindow");
    sim::W().helper.present = false;
    EXPECT_FALSE(HelperHandShake(2, 10));
    ASSERT_EQ(MessageBoxes().size(), 1u);
    EXPECT_EQ(sim::WindowName(MessageBoxes()[0].owner), "someOtherWindow");
}

// Each of the 85 names missing alone. A helper of version 2 fails to bind
// on any of them, naming it, with nothing after it looked up and the
// handshake never reached; a helper of version 1 lacks a second-tier name
// without harm, as that tier is not looked up.
TEST_F(HelperBindingTest, EachSingleMissingNameOfEitherTier) {
    for (size_t slot = 0; slot < kNamesInAll; ++slot) {
        const std::string name = sim::kEntryNames[slot];
        for (int32_t version : {2, 1}) {
            SCOPED_TRACE(name + ", version " + std::to_string(version));
            sim::Reset();
            ForgetBinding();
            sim::W().helper.version = version;
            sim::W().helper.missing = {name};
            const bool secondTier = slot >= kNamesThroughFirstTier;
            const bool binds = secondTier && version < 2;

            EXPECT_EQ(HelperHandShake(2, 10), binds);

            EXPECT_EQ(helperBound, binds);
            EXPECT_EQ(sim::W().helper.references, binds ? 1 : 0);
            if (binds) {
                EXPECT_TRUE(sim::W().ui.empty());
                EXPECT_EQ(sim::W().helper.lookedUp, NamesBefore(kNamesThroughFirstTier));
                EXPECT_EQ(sim::W().helper.handshakeArgs, (Args{{2, 10}}));
            } else {
                const std::vector<sim::UiEvent> boxes = MessageBoxes();
                ASSERT_EQ(boxes.size(), 1u);
                EXPECT_EQ(boxes[0].text, MissingEntry(name));
                EXPECT_EQ(boxes[0].caption, kCaption);
                EXPECT_EQ(sim::W().helper.lookedUp, NamesThrough(name));
                EXPECT_TRUE(sim::W().helper.handshakeArgs.empty());
                EXPECT_EQ(HelperEntryTable[slot], nullptr) << "the slot of the missing name is empty";
            }
            ExpectNoViolations();
        }
    }
}
