// FINALE.EXE [--module FILE | --installed FILE] [--helper FILE] [--expect EXPECTED.json]
//            [--document-after-each] [--screenshots FOLDER] SCENARIO.json
// FINALE.EXE --load-check [--module FILE] [--helper FILE]
//
// The Wine test host. It runs one scenario file against the real plug-in
// and prints the same JSON result as the native runner; exit codes as the
// native runner's, 3 when the run could not be carried out, and 4 for a
// scenario that cannot be run under Wine (the reason on standard error). The plug-in
// comes from --module (default: stavenor2000.fxt beside the host), copied into
// the host's plug-in folder, or with --installed is loaded where it lies
// (an installed copy: its path is read from the wide command line, so that
// a folder name outside the ANSI code page reaches LoadLibraryW whole), the test
// helper from --helper (default: tamber-cdecl.fxt beside the host), the
// library a scenario plants on the search path from --planted (default:
// planted.fxt beside the host).
//
// --document-after-each adds to each invocation the document's records as it
// left them; --screenshots takes a PNG picture of each dialog and message box
// as it appeared into the folder and names it in the result.
//
// --load-check loads the helper and the plug-in from the plug-in folder, finds
// the six entry points and names the libraries the plug-in imports from.
#include <fcntl.h>
#include <io.h>

#include "host.h"
// CommandLineToArgvW; windows.h first (host.h).
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "scenario_files.h"
#include "scenario_result.h"
#include "scenario_run.h"

namespace {

struct Options {
    std::string scenarioFile;
    std::string expectFile;
    host::RunFiles files;
    scenario::RunOptions run;
    bool loadCheck = false;
};

[[noreturn]] void Usage(const std::string& problem) {
    std::cerr
        << "FINALE.EXE: " << problem << "\n"
        << "usage: FINALE.EXE [--module FILE | --installed FILE] [--helper FILE] [--expect EXPECTED.json] "
           "[--document-after-each] [--screenshots FOLDER] SCENARIO.json\n"
        << "       FINALE.EXE --load-check [--module FILE] [--helper FILE]\n";
    std::exit(scenario::kExitMalformed);
}

Options ParseArguments(int argc, char** argv) {
    Options options;
    // The wide arguments, for --installed: Wine converts argv with the ANSI
    // code page.
    int wideCount = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &wideCount);
    options.files.module = host::ExeFolder() + "stavenor2000.fxt";
    options.files.helper = host::ExeFolder() + "tamber-cdecl.fxt";
    options.files.planted = host::ExeFolder() + "planted.fxt";
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        auto value = [&](const char* what) -> std::string {
            if (i + 1 >= argc) Usage(argument + " needs " + what);
            return argv[++i];
        };
        if (argument == "--module") {
            options.files.module = value("a file");
        } else if (argument == "--installed") {
            value("a file");
            if (wide == nullptr || wideCount != argc) Usage("the wide command line cannot be read");
            options.files.installed = wide[i];
        } else if (argument == "--helper") {
            options.files.helper = value("a file");
        } else if (argument == "--planted") {
            options.files.planted = value("a file");
        } else if (argument == "--expect") {
            options.expectFile = value("a file");
        } else if (argument == "--document-after-each") {
            options.run.documentAfterEach = true;
        } else if (argument == "--screenshots") {
            options.run.screenshots = value("a folder");
        } else if (argument == "--load-check") {
            options.loadCheck = true;
        } else if (argument.size() > 1 && argument[0] == '-') {
            Usage("unknown option " + argument);
        } else if (!options.scenarioFile.empty()) {
            Usage("one scenario file at a time");
        } else {
            options.scenarioFile = argument;
        }
    }
    if (options.scenarioFile.empty() && !options.loadCheck) Usage("no scenario file given");
    LocalFree(wide);
    return options;
}

// A run that has not ended by then will not end: the plug-in or the user
// driver waits for something that does not come.
constexpr DWORD kLongestRun = 120000;

DWORD WINAPI Watchdog(LPVOID) {
    Sleep(kLongestRun);
    host::Fail("the run did not end within 120 s");
}

}  // namespace

int main(int argc, char** argv) {
    // The result is the same bytes as the native runner's: no CR before LF.
    _setmode(_fileno(stdout), _O_BINARY);
    const Options options = ParseArguments(argc, argv);
    CloseHandle(CreateThread(nullptr, 0, Watchdog, nullptr, 0, nullptr));
    if (options.loadCheck) return host::LoadCheck(options.files);

    const scenario::Scenario parsed = scenario::ReadScenario(options.scenarioFile);
    if (const std::optional<std::string> why = host::NotRunnable(parsed)) {
        std::cerr << options.scenarioFile << ": not runnable under Wine: " << *why << "\n";
        return host::kExitNotRunnable;
    }
    nlohmann::json expected;
    if (!options.expectFile.empty()) expected = scenario::ReadJson(options.expectFile);

    if (!options.run.screenshots.empty()) CreateDirectoryA(options.run.screenshots.c_str(), nullptr);
    host::W().options = options.run;
    const scenario::RunRecord run = host::RunScenario(parsed, options.files);
    scenario::CheckActions(options.scenarioFile, run);
    const nlohmann::ordered_json result = scenario::BuildResult(run);
    std::cout << scenario::Dump(result) << "\n";
    std::cout.flush();
    if (options.expectFile.empty()) return 0;
    return scenario::CompareWithExpected(options.scenarioFile, options.expectFile, expected, result);
}
