// The host's side of the menu command publisher in a run: the menu bar and
// refusals set up before the module loads, the messages and document
// windows sent after initialisation, and the published block read back as
// another process reads it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "run_record.h"
#include "scenario.h"
#include "sim/sim.h"

namespace scenario {

// After sim::Reset(): the host window's menu bar, the blocks held elsewhere
// and what the system refuses.
void SetUpPublisher(const PublisherSetup& setup);

// On the host's UI thread: that many other messages, then one WM_MDICREATE
// per document window (after initialisation, the scenario's messagesBefore
// and documentWindows; after the unload, its afterUnload).
void SendHostMessages(int messages, int documentWindows);

// The block named "stavenor" and the version value (0 when the host did not
// give one), or nothing when no block of that name exists.
std::optional<PublishedBlock> ReadPublishedBlock(const std::optional<int32_t>& versionValue);

}  // namespace scenario
