// The plug-in's registry key in Wine's registry.
#pragma once

#include <optional>
#include <vector>

#include "scenario.h"

namespace host {

// Removes the key, then, when the scenario has one, makes it with its values.
bool SetUpRegistry(const std::optional<std::vector<scenario::RegistryValue>>& values);
// The key's values, or nothing when there is no key.
std::optional<std::vector<scenario::RegistryValue>> ReadRegistry();

}  // namespace host
