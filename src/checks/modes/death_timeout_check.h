#pragma once
// --death-timeout-self-test: a dead player goes back to the main menu with no way into the dead
// run, and a timed mission whose countdown runs out ends through the ordinary exit fade and
// results.

#include <string>

#include "checks/harness/check_run.h"

namespace morvath::checks {

// death_timeout_checks.json (123 bytes).
std::string deathTimeoutReport();

int deathTimeoutSelfTest(CheckRun& run);

}  // namespace morvath::checks
