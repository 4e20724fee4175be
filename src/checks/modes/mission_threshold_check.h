#pragma once
// --mission-threshold-self-test: the assessment of all 35 campaign missions (objective
// percentage, pass threshold, retry and bonus progression), the Queen objective, and a failed
// assessment that refuses saving, offers only a retry and gives back the mission's starting
// equipment.

#include <cstdint>
#include <ostream>
#include <string>

#include "checks/harness/check_run.h"
#include "checks/modes/campaign_check_faults.h"
#include "world/mission/mission.h"

namespace morvath::checks {

inline constexpr std::uint32_t kAssessmentProfiles = 35 * 3 * 101;
inline constexpr std::uint32_t kBonusMinimum = 85;

// The pass threshold the console game gives mission `index`: 16 % in the first chapter (missions
// 0..11), 26 % in the second (12..21), 46 % in the third (22..34).
int chapterThreshold(std::uint32_t index);

// The threshold audit over the mission tables of the Mission's image: for every mission, every
// difficulty and every percentage 0..100 of a single objective kind, the percentage, the pass and
// the next mission `rules` give against the thresholds and the bonus list of the image. Writes
// the audit of mission_threshold_audit.json to `audit` record by record (a failure leaves the
// records of the missions before), and throws the first failed fact's sentence. The Mission's
// index and objective kinds, and the image's objective counts and difficulty, are left changed.
void auditMissionThresholds(Mission& mission, const AssessmentRules& rules, std::ostream& audit);

// The Queen objective: unmet while she lives, 100 % once she is dead.
void queenObjectiveChecks(Mission& mission, const AssessmentRules& rules);

// mission_threshold_checks.json.
std::string missionThresholdReport();

int missionThresholdSelfTest(CheckRun& run);

}  // namespace morvath::checks
