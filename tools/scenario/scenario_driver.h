// Sets up the simulated world from a scenario and drives the module through
// its entry points in the order the host does.
#pragma once

#include "run_record.h"
#include "scenario.h"

namespace scenario {

// Resets the world, sets it up, runs the scenario to the module's unload
// and reads back what the run left.
RunRecord RunScenario(const Scenario& scenario, const RunOptions& options);

}  // namespace scenario
