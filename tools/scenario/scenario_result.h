// The result of a run as JSON: what the entry points answered, what the user
// saw, the document's divider records, the plug-in's registry key and the
// counts of host and helper calls. Free of addresses and handles: windows
// appear by name, so both runners print the same result for the same run.
#pragma once

#include <nlohmann/json.hpp>

#include "run_record.h"

namespace scenario {

// Keys in a fixed order.
nlohmann::ordered_json BuildResult(const RunRecord& run);

}  // namespace scenario
