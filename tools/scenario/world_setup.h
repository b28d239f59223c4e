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
// The score laid out anew between two runs: its page, unit and part-mode
// records made again (those it leaves out removed), and the helper's
// systems and host version from it, as if the run had started with it. The
// document's other records stay as they are.
void ChangeScore(const ScoreSetup& score, model::Document& document, model::HelperModel& helper);

}  // namespace scenario
