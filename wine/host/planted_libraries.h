// Libraries of the helper's file name planted where the system's search for
// a bare library name finds them: in the host's current folder and in a
// folder put first on its PATH.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "scenario.h"

namespace host {

// Copies the planted library into a fresh folder for each place and makes
// that folder the current folder, or puts it first on PATH. False when a
// folder or a copy cannot be made.
bool PlantLibraries(const std::vector<scenario::PlantedPlace>& places, const std::string& plantedFile);

// Whether each planted library was ever loaded (its mark is there), in the
// scenario's order; then the current folder and PATH are put back and the
// folders removed.
std::vector<std::pair<scenario::PlantedPlace, bool>> CollectPlantedLibraries();

}  // namespace host
