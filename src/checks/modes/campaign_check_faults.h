#pragma once
// The faults the campaign-end checks (passwords, mission thresholds, the end of a level, death and
// the mission timeout) can be shown to catch, planted when the run names one
// (harness/planted_faults.h):
//   "password-wrong-level"      the password screen's decoder gives the mission after the encoded one;
//   "pass-threshold-off-by-one" a mission passes only above its threshold, not at it;
//   "exit-skips-fade"           taking a level's exit ends the level at once, without the fade;
//   "timeout-keeps-playing"     the mission countdown never runs, so a timed mission never ends.

#include <cstdint>

#include "scene/menu_command_modes.h"
#include "scene/scene.h"

namespace morvath::checks {

// The game modes the password check decodes and runs its menu commands through: the game's own,
// or the planted fault's.
MenuCommandModes& checkedPasswordModes();

// The assessment rules as the threshold check asks them of the Mission.
class AssessmentRules {
public:
    virtual ~AssessmentRules() = default;
    virtual int passThreshold(std::uint32_t missionIndex) const { return Mission::passThreshold(missionIndex); }
    virtual int objectivePercent(const Mission& mission) const { return mission.objectivePercent(); }
    virtual bool objectivesMet(const Mission& mission) const { return mission.objectivesMet(); }
    virtual std::uint32_t nextMissionIndex(const Mission& mission) const { return mission.nextMissionIndex(); }
};
// The Mission's own rules.
const AssessmentRules& missionAssessmentRules();
// The Mission's own, or the planted fault's.
const AssessmentRules& checkedAssessmentRules();

// Plants "exit-skips-fade" in the loaded level's exit hook when the run names it (a level load
// puts the game's hook back).
void plantExitFault(Scene& scene);
// Plants "timeout-keeps-playing" when the run names it.
void plantTimeoutFault(Scene& scene);

}  // namespace morvath::checks
