// What both runners do with files: read a scenario or expected result,
// print a result, and compare it with the expected one. Exit codes:
// 0 run done (and equal to the expected result), 1 the result differs,
// 2 usage error or malformed scenario or expected file.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "run_record.h"
#include "scenario.h"

namespace scenario {

constexpr int kExitDifferent = 1;
constexpr int kExitMalformed = 2;

// Reads and parses a JSON file; a problem ends the program with exit code 2.
nlohmann::json ReadJson(const std::string& fileName);
// The scenario in the file; a malformed one ends the program with exit code 2.
Scenario ReadScenario(const std::string& fileName);
// The result as printed: two spaces a level, non-ASCII kept as UTF-8.
std::string Dump(const nlohmann::ordered_json& value);
// Ends the program with exit code 2 when an action fitted no user of its
// control.
void CheckActions(const std::string& scenarioFile, const RunRecord& run);
// 0 when equal, else 1 after one line per difference on standard error.
int CompareWithExpected(const std::string& scenarioFile, const std::string& expectFile,
                        const nlohmann::json& expected, const nlohmann::ordered_json& result);

}  // namespace scenario
