// stavenor-scenario [--expect EXPECTED.json] [--summary] [--document-after-each] FILE
//
// Runs one scenario file against the module over the simulated host and
// prints the result as JSON (or, with --summary, a short account of it).
// --document-after-each adds to each invocation the document's records as
// it left them.
// Exit codes: 0 run done (and, with --expect, equal to the expected result),
// 1 the result differs from the expected one, 2 usage error or malformed
// scenario or expected file.
#include <cstdlib>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "scenario_driver.h"
#include "scenario_files.h"
#include "scenario_result.h"
#include "scenario_summary.h"

namespace {

struct Options {
    std::string scenarioFile;
    std::string expectFile;  // empty: no comparison
    bool summary = false;
    scenario::RunOptions run;
};

[[noreturn]] void Usage(const std::string& problem) {
    std::cerr
        << "stavenor-scenario: " << problem << "\n"
        << "usage: stavenor-scenario [--expect EXPECTED.json] [--summary] [--document-after-each] FILE\n";
    std::exit(scenario::kExitMalformed);
}

Options ParseArguments(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--summary") {
            options.summary = true;
        } else if (argument == "--document-after-each") {
            options.run.documentAfterEach = true;
        } else if (argument == "--expect") {
            if (i + 1 >= argc) Usage("--expect needs a file");
            options.expectFile = argv[++i];
        } else if (argument.size() > 1 && argument[0] == '-') {
            Usage("unknown option " + argument);
        } else if (!options.scenarioFile.empty()) {
            Usage("one scenario file at a time");
        } else {
            options.scenarioFile = argument;
        }
    }
    if (options.scenarioFile.empty()) Usage("no scenario file given");
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = ParseArguments(argc, argv);
    const scenario::Scenario parsed = scenario::ReadScenario(options.scenarioFile);
    // Read before running, so a bad expected file does not cost a run.
    nlohmann::json expected;
    if (!options.expectFile.empty()) expected = scenario::ReadJson(options.expectFile);

    const scenario::RunRecord run = scenario::RunScenario(parsed, options.run);
    scenario::CheckActions(options.scenarioFile, run);
    const nlohmann::ordered_json result = scenario::BuildResult(run);

    if (options.summary) {
        std::cout << scenario::Summarize(options.scenarioFile, parsed, result);
    } else {
        std::cout << scenario::Dump(result) << "\n";
    }
    if (options.expectFile.empty()) return 0;
    return scenario::CompareWithExpected(options.scenarioFile, options.expectFile, expected, result);
}
