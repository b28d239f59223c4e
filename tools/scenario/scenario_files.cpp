/*
 * Reads scenario and expected-result files, prints results and compares them, turning every input
 * problem into a message on standard error and an exit with kExitMalformed. ReadScenario first
 * goes through ReadJson and then ParseScenario, printing a ScenarioError's path before its
 * message. CompareWithExpected works on the printed form of a result, so the comparison sees what
 * Dump writes.
 */
#include "scenario_files.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "result_compare.h"
#include "scenario_input.h"

namespace scenario {

nlohmann::json ReadJson(const std::string& fileName) {
    // Opened in binary so the parser gets the file's bytes as they are, with no line-ending
    // translation.
    std::ifstream file(fileName, std::ios::binary);
    if (!file) {
        std::cerr << fileName << ": cannot be read\n";
        std::exit(kExitMalformed);
    }
    std::ostringstream text;
    text << file.rdbuf();
    try {
        return nlohmann::json::parse(text.str());
    } catch (const nlohmann::json::parse_error& error) {
        std::cerr << fileName << ": not valid JSON: " << error.what() << "\n";
        std::exit(kExitMalformed);
    }
}

Scenario ReadScenario(const std::string& fileName) {
    const nlohmann::json document = ReadJson(fileName);
    try {
        return ParseScenario(document);
    } catch (const ScenarioError& error) {
        // An error about the whole document carries an empty path, and then only the file name and
        // the message are printed.
        std::cerr << fileName << ": " << (error.path.empty() ? "" : error.path + ": ") << error.what()
                  << "\n";
        std::exit(kExitMalformed);
    }
}

std::string Dump(const nlohmann::ordered_json& value) {
    // With error_handler_t::replace, a string holding invalid UTF-8 is written with replacement
    // characters instead of making dump throw.
    return value.dump(2, ' ', true, nlohmann::ordered_json::error_handler_t::replace);
}

void CheckActions(const std::string& scenarioFile, const RunRecord& run) {
    if (!run.actionProblem) return;
    std::cerr << scenarioFile << ": " << run.actionProblem->path << ": " << run.actionProblem->what << "\n";
    std::exit(kExitMalformed);
}

int CompareWithExpected(const std::string& scenarioFile, const std::string& expectFile,
                        const nlohmann::json& expected, const nlohmann::ordered_json& result) {
    // The ordered result is dumped and parsed back as plain json, so it is compared in the very
    // form that gets printed.
    const auto differences = CompareResults(expected, nlohmann::json::parse(Dump(result)));
    if (differences.empty()) return 0;
    std::cerr << scenarioFile << ": the result differs from " << expectFile << " in " << differences.size()
              << (differences.size() == 1 ? " place:\n" : " places:\n");
    for (const std::string& difference : differences) std::cerr << "  " << difference << "\n";
    return kExitDifferent;
}

}  // namespace scenario
