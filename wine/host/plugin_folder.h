// The host's plug-in folder and the files it puts there.
#pragma once

#include <optional>
#include <set>
#include <string>

#include "model/records.h"

namespace host {

// Takes these names out of a library's export table; false when the image
// is not a library with one. The entries stay, reachable by ordinal only.
bool RemoveExportNames(model::Bytes& image, const std::set<std::string>& names);

std::optional<model::Bytes> ReadFileBytes(const std::string& path);
bool WriteFileBytes(const std::string& path, const model::Bytes& bytes);

}  // namespace host
