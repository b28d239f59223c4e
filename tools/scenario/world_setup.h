// The part of a scenario's world that both runners set up the same way, in
// the model they share: the host's document and the helper's answers.
#pragma once

#include "model/document.h"
#include "model/helper_answers.h"
#include "scenario.h"

namespace scenario {

// A PageSpecRecord per page, the unit and part-mode records, the records
// the scenario lists, and the creations the host refuses.
void SetUpDocument(const Scenario& scenario, model::Document& document);
// The score's systems and host version, and the helper's settings.
void SetUpHelper(const Scenario& scenario, model::HelperModel& helper);
// The score's layout changed between two runs of the command: a
// PageSpecRecord for each of the new pages and none beyond, and the helper
// answering from the new pages' systems. The other records stay.
void ChangeScorePages(const ScoreSetup& score, model::Document& document, model::HelperModel& helper);

}  // namespace scenario
