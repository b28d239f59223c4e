// One scenario, run by the test host the way the real host drives a
// plug-in: the world set up from the scenario, the helper loaded as one of
// the host's plug-ins, the plug-in loaded from the plug-in folder and its
// six entry points called in the scenario runner's order.
#include "scenario_run.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "command_start.h"
#include "host.h"
#include "peer.h"
#include "planted_libraries.h"
#include "platform/wrap.h"
#include "plugin_folder.h"
#include "registry_io.h"
#include "shell/entry_points.h"
#include "unload_watch.h"
#include "wide_text.h"
#include "world_setup.h"

namespace host {

std::string ExeFolder() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::string exe = path;
    return exe.substr(0, exe.find_last_of("\\/") + 1);
}

World& W() {
    static World world;
    return world;
}

std::vector<scenario::UiRecord>& UiList() {
    return W().invocation != nullptr ? W().invocation->ui : W().run.uiOutsideInvocations;
}

void Fail(const std::string& why) {
    std::fprintf(stderr, "FINALE.EXE: %s\n", why.c_str());
    std::fflush(stderr);
    ExitProcess(3);
}

namespace {

constexpr wchar_t kModuleFile[] = L"stavenor2000.fxt";
constexpr wchar_t kHelperFile[] = L"Tamber2000.fxt";
constexpr char kBlockPrefix[] = "stavenor";

// The plug-in's six entry points as the host calls them.
struct EntryPoints {
    int32_t(WINAPI* version)(int32_t) = nullptr;
    int32_t(WINAPI* init)(HWND, int32_t) = nullptr;
    int32_t(WINAPI* enumerate)(int32_t, int32_t, ExtensionCommandInfo*) = nullptr;
    int32_t(WINAPI* invoke)(HWND, int32_t, int32_t, int32_t) = nullptr;
    int32_t(WINAPI* terminate)(int32_t) = nullptr;
    int32_t(WINAPI* menuStatus)(int32_t) = nullptr;
};

template <typename Fn>
void Find(HMODULE module, const char* name, Fn* entry) {
    *entry = reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
    if (*entry == nullptr) Fail(std::string("the plug-in does not export ") + name);
}

EntryPoints FindEntryPoints(HMODULE module) {
    EntryPoints entries;
    Find(module, "FinaleExtensionVersion", &entries.version);
    Find(module, "FinaleExtensionInit", &entries.init);
    Find(module, "FinaleExtensionEnumerate", &entries.enumerate);
    Find(module, "FinaleExtensionInvoke", &entries.invoke);
    Find(module, "FinaleExtensionTerminate", &entries.terminate);
    Find(module, "FinaleExtensionGetMenuStatus", &entries.menuStatus);
    return entries;
}

// The host's plug-in folder, where the plug-in and the helper go: the one
// the scenario names under the host's folder, made when it is missing. Its
// name may hold any character, so it is made, filled and loaded from with
// the wide functions.
std::wstring PluginFolder(const std::string& folder) {
    const std::optional<std::wstring> path = MakeFolderUnderHost(folder);
    if (!path) Fail("the plug-in folder " + folder + " cannot be made");
    return *path;
}

// Puts the plug-in and, when the scenario has one, the helper into the
// plug-in folder, and loads the helper first, as the host loads its own
// plug-ins (unless the scenario says the host did not).
HMODULE InstallPlugins(const RunFiles& files, const model::HelperModel& helper, const std::wstring& folder) {
    if (files.installed.empty() &&
        !CopyFileW(WideFromAnsi(files.module).c_str(), (folder + kModuleFile).c_str(), FALSE)) {
        Fail("the plug-in " + files.module + " cannot be copied into " + Utf8FromWide(folder));
    }
    const std::wstring helperPath = folder + kHelperFile;
    DeleteFileW(helperPath.c_str());
    if (!helper.present) return nullptr;
    std::optional<model::Bytes> image = ReadFileBytes(files.helper);
    if (!image) Fail("the test helper " + files.helper + " cannot be read");
    if (!helper.missing.empty() && !RemoveExportNames(*image, helper.missing)) {
        Fail("the test helper's export table cannot be read");
    }
    if (!WriteFileBytes(helperPath, *image))
        Fail("the test helper cannot be written to " + Utf8FromWide(helperPath));
    // A helper the host did not load stays a file in the folder.
    if (!helper.loadedByHost) return nullptr;
    HMODULE loaded = LoadLibraryW(helperPath.c_str());
    if (loaded == nullptr) Fail("the test helper does not load");
    return loaded;
}

// The plug-in loaded from the host's plug-in folder or, with --installed,
// from where it lies; the latter says on standard error, in UTF-8, from
// which file the system loaded it.
HMODULE LoadPlugin(const RunFiles& files, const std::wstring& folder) {
    if (files.installed.empty()) return LoadLibraryW((folder + kModuleFile).c_str());
    HMODULE module = LoadLibraryW(files.installed.c_str());
    if (module == nullptr) return nullptr;
    std::wstring path(MAX_PATH, L'\0');
    DWORD length = 0;
    while ((length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()))) ==
           path.size()) {
        path.resize(path.size() * 2);
    }
    path.resize(length);
    std::fprintf(stderr, "FINALE.EXE: the plug-in is loaded from %s\n", Utf8FromWide(path).c_str());
    std::fflush(stderr);
    return module;
}
// After the run: a plug-in folder the scenario named is left as the run
// found it, without the plug-in and the helper and the folders it made.
void RemovePlugins(const std::string& folder, const std::wstring& path) {
    if (folder == scenario::kDefaultPluginFolder) return;
    DeleteFileW((path + kModuleFile).c_str());
    DeleteFileW((path + kHelperFile).c_str());
}

// Wine gives a process the ANSI code page of the Unix locale it starts
// with. The run needs the scenario's code page, or, for a scenario that
// names none, the one the runner asks for in STAVENOR_CODE_PAGE (a run
// under another code page), when it asks; a missing locale gives another.
void CheckCodePage(const std::optional<uint32_t>& codePage) {
    std::optional<uint32_t> wanted = codePage;
    char asked[16] = {};
    const DWORD length = GetEnvironmentVariableA("STAVENOR_CODE_PAGE", asked, sizeof asked);
    if (!wanted && length > 0 && length < sizeof asked)
        wanted = static_cast<uint32_t>(std::strtoul(asked, nullptr, 10));
    if (!wanted || GetACP() == *wanted) return;
    Fail(model::Format(
        "the run needs ANSI code page %u, and this process has %u: Wine takes it from the Unix "
        "locale the process starts with (LC_ALL=C.UTF-8 gives 1252, ru_RU.UTF-8 1251, ja_JP.UTF-8 "
        "932), which must exist (locale -a)",
        static_cast<unsigned>(*wanted), static_cast<unsigned>(GetACP())));
}

std::string BlockName(const scenario::Scenario& scenario) {
    return kBlockPrefix + std::to_string(scenario.versionValue.value_or(0));
}

void SetUpOtherProcess(const scenario::Scenario& scenario) {
    if (!StartPeer(scenario.publisher.refuseOpenProcess)) Fail("the other process does not start");
    // The block cannot be created or opened when the other process holds
    // it read-only for others, or holds an object of another kind under
    // its name.
    const bool refused = scenario.publisher.refuseMapping;
    bool nameTaken = false;
    for (const scenario::ExistingBlock& block : scenario.publisher.existingBlocks) {
        const bool locked = refused && block.name == BlockName(scenario);
        nameTaken = nameTaken || locked;
        if (!PeerHoldsBlock(block.name, block.bytes, locked))
            Fail("the other process cannot hold " + block.name);
    }
    if (refused && !nameTaken && !PeerHoldsOtherObject(BlockName(scenario))) {
        Fail("the other process cannot hold an object named " + BlockName(scenario));
    }
}

void Invoke(const EntryPoints& entries, const scenario::Scenario& scenario, size_t index) {
    const scenario::Invocation& invocation = scenario.invocations[index];
    if (invocation.score) scenario::ChangeScore(*invocation.score, W().document, W().helper);
    scenario::RunRecord& run = W().run;
    run.invocations.emplace_back();
    scenario::InvocationRecord& record = run.invocations.back();
    record.name = invocation.name;
    W().invocation = &record;
    W().cursor = scenario::StepCursor{&invocation.ui, 0};
    StartCommand(
        scenario, invocation, run.menuText, "invocations[" + std::to_string(index) + "]",
        [&entries]() { return entries.invoke(Wins().owner, 0, 0, 0); }, record);
    record.unusedSteps = scenario::UnusedSteps(W().cursor);
    if (W().options.documentAfterEach) record.recordsAfter = W().document.records;
    W().invocation = nullptr;
    W().cursor = scenario::StepCursor{};
}

// The libraries a loaded module imports from, as its import directory names
// them.
std::vector<std::string> ImportedLibraries(HMODULE module) {
    const auto* base = reinterpret_cast<const BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    std::vector<std::string> names;
    if (directory.VirtualAddress == 0) return names;
    for (const auto* entry =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
         entry->Name != 0; ++entry) {
        names.emplace_back(reinterpret_cast<const char*>(base + entry->Name));
    }
    return names;
}

}  // namespace

}  // namespace host

// The test helper answers from the host's model and counts in its ledger,
// however it was loaded: it asks for them here at its first call.
extern "C" __declspec(dllexport) void StavenorTestWorld(model::HelperModel** helper, model::Ledger** ledger) {
    *helper = &host::W().helper;
    *ledger = &host::W().ledger;
}

namespace host {

std::optional<std::string> NotRunnable(const scenario::Scenario& scenario) {
    // Wine reports a block's size in whole pages, so a reader cannot tell a
    // block of fewer than 4 bytes, which has no identifier to read.
    for (const scenario::ExistingBlock& block : scenario.publisher.existingBlocks) {
        if (block.bytes.size() < sizeof(int32_t)) {
            return "the block " + block.name + " held by another process has fewer than 4 bytes, and Wine " +
                   "reports the size of a block in whole pages";
        }
    }
    // Wine's SetWindowsHookEx refuses a hook owned by a library whose path
    // does not fit in MAX_PATH, where Windows takes the name cut; so the
    // publisher's hook is missing and a document window publishes nothing.
    const size_t pluginPath =
        (HostFolder() + WideFromUtf8(scenario.pluginFolder) + L"\\" + kModuleFile).size();
    if (pluginPath >= MAX_PATH && scenario.publisher.documentWindows > 0) {
        return model::Format(
            "the plug-in's path has %u characters, and Wine refuses the publisher's hook for "
            "a library whose path does not fit in MAX_PATH",
            static_cast<unsigned>(pluginPath));
    }
    // The host types a text's Latin-1 bytes as the keyboard of the system's
    // ANSI code page gives them; under a double-byte page a byte above 0x7F
    // is part of a character of two.
    CPINFO page = {};
    if (GetCPInfo(CP_ACP, &page) && page.MaxCharSize > 1) {
        for (size_t i = 0; i < scenario.invocations.size(); ++i) {
            for (const scenario::UiStep& step : scenario.invocations[i].ui) {
                for (const scenario::DialogAction& action : step.actions) {
                    const bool wide = std::any_of(action.text.begin(), action.text.end(), [](char c) {
                        return static_cast<unsigned char>(c) > 0x7F;
                    });
                    if (action.kind == scenario::DialogAction::Type && wide) {
                        return model::Format(
                            "%s types a character above U+007F, which the double-byte ANSI "
                            "code page %u takes as part of a character of two bytes",
                            action.path.c_str(), static_cast<unsigned>(GetACP()));
                    }
                }
            }
        }
    }
    return std::nullopt;
}

int LoadCheck(const RunFiles& files) {
    W().helper = model::HelperModel{};
    const std::wstring folder = PluginFolder(scenario::kDefaultPluginFolder);
    HMODULE helper = InstallPlugins(files, W().helper, folder);
    const std::string modulePath = Utf8FromWide(folder + kModuleFile);
    HMODULE module = LoadPlugin(files, folder);
    if (module == nullptr) {
        std::printf("stavenor2000.fxt does not load: error %lu\n",
                    static_cast<unsigned long>(GetLastError()));
        return 1;
    }
    FindEntryPoints(module);
    std::printf("loaded %s beside %s\n", modulePath.c_str(),
                helper != nullptr ? "Tamber2000.fxt" : "nothing");
    std::printf("six entry points found\n");
    for (const std::string& name : ImportedLibraries(module)) std::printf("imports %s\n", name.c_str());
    FreeLibrary(module);
    if (helper != nullptr) FreeLibrary(helper);
    return 0;
}

scenario::RunRecord RunScenario(const scenario::Scenario& scenario, const RunFiles& files) {
    CheckCodePage(scenario.codePage);
    // Before the thread makes any window.
    if (scenario.publisher.refuseHook && !DropHookRight()) Fail("the desktop cannot be opened without hooks");
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_UPDOWN_CLASS};
    if (!InitCommonControlsEx(&controls)) Fail("the up-down class cannot be registered");

    // The registry first, before the other process starts: a scenario whose
    // values the code page cannot hold ends the run here.
    if (!SetUpRegistry(scenario.registry)) Fail("the plug-in's registry key cannot be set up");
    if (scenario.registry) {
        if (const std::optional<std::string> why = ValueTheCodePageCannotHold(*scenario.registry)) {
            std::fprintf(stderr, "FINALE.EXE: not runnable under Wine: %s\n", why->c_str());
            std::fflush(stderr);
            ExitProcess(kExitNotRunnable);
        }
    }
    if (scenario.registryLocked && !LockRegistry()) Fail("the plug-in's registry key cannot be locked");
    SetUpOtherProcess(scenario);
    scenario::SetUpDocument(scenario, W().document);
    scenario::SetUpHelper(scenario, W().helper);
    if (!MakeHostWindows(scenario.publisher)) Fail("the host's windows cannot be made");

    const std::wstring pluginFolder = PluginFolder(scenario.pluginFolder);
    HMODULE helper = InstallPlugins(files, W().helper, pluginFolder);
    if (!PlantLibraries(scenario.planted, files.planted))
        Fail("the planted libraries cannot be put in place");
    W().module = LoadPlugin(files, pluginFolder);
    if (W().module == nullptr) {
        Fail(model::Format("the plug-in does not load (error %lu)",
                           static_cast<unsigned long>(GetLastError())));
    }
    const EntryPoints entries = FindEntryPoints(W().module);
    StartUserDriver();

    scenario::RunRecord& run = W().run;
    if (scenario.versionValue) run.versionResult = entries.version(*scenario.versionValue);
    for (int i = 0; i < scenario.initCount; ++i) run.initResult = Low16(entries.init(Wins().host, 0));
    ExtensionCommandInfo command{};
    run.enumerateResult = Low16(entries.enumerate(0, 0, &command));
    scenario::RecordCommand(command, run);
    SendHostMessages(scenario.publisher.messagesBefore, scenario.publisher.documentWindows,
                     scenario.publisher.refuseView);
    for (size_t i = 0; i < scenario.invocations.size(); ++i) Invoke(entries, scenario, i);
    run.published = PeerReadsBlock(BlockName(scenario));
    if (scenario.terminate) {
        run.terminateResult = entries.terminate(0);
        run.publishedAfterTerminate = PeerReadsBlock(BlockName(scenario)).has_value();
    }
    // The host frees the plug-in, and may run on without it.
    FreeLibrary(W().module);
    WatchForReloads();
    if (scenario.afterUnload) {
        SendHostMessages(scenario.afterUnload->messages, scenario.afterUnload->documentWindows, false);
        run.afterUnload = true;
        run.publishedAfterUnload = PeerReadsBlock(BlockName(scenario));
    }
    if (ReloadedAfterUnload()) model::Breach(W().ledger, model::kHookCalledAfterUnload);
    if (helper != nullptr) FreeLibrary(helper);
    StopUserDriver();
    run.planted = CollectPlantedLibraries();
    RemovePlugins(scenario.pluginFolder, pluginFolder);
    RemoveMadeFolders();

    run.records = W().document.records;
    if (!UnlockRegistry()) Fail("the plug-in's registry key cannot be unlocked to read it");
    run.registry = ReadRegistry();
    run.hostCalls = W().ledger.hostCalls;
    run.helperCalls = W().ledger.helperCalls;
    run.violations = W().ledger.violations;
    StopPeer();
    return run;
}

}  // namespace host
