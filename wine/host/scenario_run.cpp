// One scenario, run by the test host the way the real host drives a
// plug-in: the world set up from the scenario, the helper loaded as one of
// the host's plug-ins, the plug-in loaded from the plug-in folder and its
// six entry points called in the scenario runner's order.
#include "scenario_run.h"

#include <cstdio>

#include "command_start.h"
#include "host.h"
#include "peer.h"
#include "planted_libraries.h"
#include "platform/wrap.h"
#include "plugin_folder.h"
#include "registry_io.h"
#include "shell/entry_points.h"
#include "unload_watch.h"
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

constexpr char kModuleFile[] = "stavenor2000.fxt";
constexpr char kHelperFile[] = "Tamber2000.fxt";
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

// The host's plug-in folder, where the plug-in and the helper go.
std::string PluginFolder() { return ExeFolder() + "Plug-ins\\"; }

// Puts the plug-in and, when the scenario has one, the helper into the
// plug-in folder, and loads the helper first, as the host loads its own
// plug-ins (unless the scenario says the host did not).
HMODULE InstallPlugins(const RunFiles& files, const model::HelperModel& helper) {
    const std::string folder = PluginFolder();
    CreateDirectoryA(folder.c_str(), nullptr);
    if (!CopyFileA(files.module.c_str(), (folder + kModuleFile).c_str(), FALSE)) {
        Fail("the plug-in " + files.module + " cannot be copied into " + folder);
    }
    const std::string helperPath = folder + kHelperFile;
    DeleteFileA(helperPath.c_str());
    if (!helper.present) return nullptr;
    std::optional<model::Bytes> image = ReadFileBytes(files.helper);
    if (!image) Fail("the test helper " + files.helper + " cannot be read");
    if (!helper.missing.empty() && !RemoveExportNames(*image, helper.missing)) {
        Fail("the test helper's export table cannot be read");
    }
    if (!WriteFileBytes(helperPath, *image)) Fail("the test helper cannot be written to " + helperPath);
    // A helper the host did not load stays a file in the folder.
    if (!helper.loadedByHost) return nullptr;
    HMODULE loaded = LoadLibraryA(helperPath.c_str());
    if (loaded == nullptr) Fail("the test helper does not load");
    return loaded;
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
    scenario::RunRecord& run = W().run;
    run.invocations.emplace_back();
    scenario::InvocationRecord& record = run.invocations.back();
    record.name = invocation.name;
    W().invocation = &record;
    W().cursor = scenario::StepCursor{&invocation.ui, 0};
    if (invocation.scoreBefore) scenario::ChangeScorePages(*invocation.scoreBefore, W().document, W().helper);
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
    return std::nullopt;
}

int LoadCheck(const RunFiles& files) {
    W().helper = model::HelperModel{};
    HMODULE helper = InstallPlugins(files, W().helper);
    const std::string modulePath = PluginFolder() + kModuleFile;
    HMODULE module = LoadLibraryA(modulePath.c_str());
    if (module == nullptr) {
        std::printf("stavenor2000.fxt does not load: error %lu\n",
                    static_cast<unsigned long>(GetLastError()));
        return 1;
    }
    FindEntryPoints(module);
    std::printf("loaded %s beside %s\n", modulePath.c_str(), helper != nullptr ? kHelperFile : "nothing");
    std::printf("six entry points found\n");
    for (const std::string& name : ImportedLibraries(module)) std::printf("imports %s\n", name.c_str());
    FreeLibrary(module);
    if (helper != nullptr) FreeLibrary(helper);
    return 0;
}

scenario::RunRecord RunScenario(const scenario::Scenario& scenario, const RunFiles& files) {
    // Before the thread makes any window.
    if (scenario.publisher.refuseHook && !DropHookRight()) Fail("the desktop cannot be opened without hooks");
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_UPDOWN_CLASS};
    if (!InitCommonControlsEx(&controls)) Fail("the up-down class cannot be registered");

    SetUpOtherProcess(scenario);
    if (!SetUpRegistry(scenario.registry)) Fail("the plug-in's registry key cannot be set up");
    scenario::SetUpDocument(scenario, W().document);
    scenario::SetUpHelper(scenario, W().helper);
    if (!MakeHostWindows(scenario.publisher)) Fail("the host's windows cannot be made");

    HMODULE helper = InstallPlugins(files, W().helper);
    if (!PlantLibraries(scenario.planted, files.planted))
        Fail("the planted libraries cannot be put in place");
    const std::string modulePath = PluginFolder() + kModuleFile;
    W().module = LoadLibraryA(modulePath.c_str());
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

    run.records = W().document.records;
    run.registry = ReadRegistry();
    run.hostCalls = W().ledger.hostCalls;
    run.helperCalls = W().ledger.helperCalls;
    run.violations = W().ledger.violations;
    StopPeer();
    return run;
}

}  // namespace host
