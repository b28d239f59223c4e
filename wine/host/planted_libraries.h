// Libraries of the helper's file name planted where the system's search for
// a bare library name finds them, in the host's current folder and in a
// folder put first on its PATH, or in a folder the scenario names under the
// host's folder.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "scenario.h"

namespace host {

// Copies the planted library into a fresh folder for each place of the
// search path and makes that folder the current folder, or puts it first on
// PATH; or into the folder the scenario names, made when missing. False
// when a folder or a copy cannot be made.
bool PlantLibraries(const std::vector<scenario::PlantedPlace>& places, const std::string& plantedFile);

// Whether each planted library was ever loaded (its mark is there), in the
// scenario's order; then the current folder and PATH are put back, the
// libraries and marks deleted and the search path's folders removed (those
// under the host's folder go with RemoveMadeFolders).
std::vector<std::pair<scenario::PlantedPlace, bool>> CollectPlantedLibraries();

}  // namespace host
