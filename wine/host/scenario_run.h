// One scenario run by the Wine test host.
#pragma once

#include <optional>
#include <string>

#include "run_record.h"
#include "scenario.h"

namespace host {

// Where the plug-in and the test helper to install come from.
struct RunFiles {
    std::string module;
    // With --installed: the plug-in loaded where it lies, by its wide path
    // (an installed copy in a folder of any name), not copied into the
    // host's plug-in folder.
    std::wstring installed;
    std::string helper;
    std::string planted;  // the library planted where the search path finds it
};

constexpr int kExitNotRunnable = 4;

// Why the scenario cannot be run faithfully under Wine, or nothing.
std::optional<std::string> NotRunnable(const scenario::Scenario& scenario);

scenario::RunRecord RunScenario(const scenario::Scenario& scenario, const RunFiles& files);

// Loads the helper and the plug-in from the plug-in folder, finds the six
// entry points and prints the libraries the plug-in imports from; 0 when
// all of that worked.
int LoadCheck(const RunFiles& files);

}  // namespace host
