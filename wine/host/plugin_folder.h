// The host's plug-in folder and the files it puts there, and the folders it
// makes under its own for a run: the plug-in folder a scenario names and
// the folders of planted libraries.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/records.h"

namespace host {

// Takes these names out of a library's export table; false when the image
// is not a library with one. The entries stay, reachable by ordinal only.
bool RemoveExportNames(model::Bytes& image, const std::set<std::string>& names);

std::optional<model::Bytes> ReadFileBytes(const std::string& path);
bool WriteFileBytes(const std::wstring& path, const model::Bytes& bytes);

// The host's own folder, with its trailing backslash.
std::wstring HostFolder();

// A folder under the host's (its names joined by backslashes, UTF-8), with
// its trailing backslash, made with each folder of its path that is
// missing; null when one cannot be made. RemoveMadeFolders takes away the
// folders made so, the deepest first, once they are empty again.
std::optional<std::wstring> MakeFolderUnderHost(const std::string& folder);
void RemoveMadeFolders();

}  // namespace host
