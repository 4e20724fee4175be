/*
 * Supplies the campaign checks with the game's real behaviour or, when a fault is planted, with
 * one that is wrong in a single place. Password decoding and the assessment rules are swapped by
 * returning a different object, while the exit and timeout faults are set directly on the scene
 * they are given. With no fault planted, the game's own modes and plain rules are returned and the
 * scene is left untouched.
 */
#include "checks/modes/campaign_check_faults.h"

#include "checks/harness/planted_faults.h"
#include "modes/game_mode_commands.h"

namespace morvath::checks {
namespace {

MenuCommandModes& game() { return gameModeCommands(); }

// The game's modes, with a decoder that is one mission out.
class WrongLevelPasswords final : public MenuCommandModes {
public:
    void saveOrLoadSlot(Scene& scene, std::uint32_t slot, bool save) override { game().saveOrLoadSlot(scene, slot, save); }
    void startSelectedMode(Scene& scene) override { game().startSelectedMode(scene); }
    ProgressSnapshot decodePassword(std::wstring_view text) const override {
        ProgressSnapshot snapshot = game().decodePassword(text);
        // Only a valid password is shifted, for example from mission 4 to 5; an invalid one stays
        // refused, so just the checks on the mission reached can notice.
        if (snapshot.valid) ++snapshot.missionIndex;
        return snapshot;
    }
    std::optional<std::filesystem::path> installedLevelForMission(const Scene& scene,
                                                                  std::string_view code) const override {
        return game().installedLevelForMission(scene, code);
    }
    void loadSurvivalArena(Scene& scene, bool queensRevenge) override { game().loadSurvivalArena(scene, queensRevenge); }
    void loadExtermination(Scene& scene, std::uint32_t level) override { game().loadExtermination(scene, level); }
    void saveMarrowfenSlot(Scene& scene, std::uint32_t slot) override { game().saveMarrowfenSlot(scene, slot); }
    void leaveMode(Scene& scene) override { game().leaveMode(scene); }
};

// Requires more than the threshold: with a threshold of 50, exactly 50 percent fails and 51
// passes. Only a check that lands right on the threshold can tell the difference.
class StrictThreshold final : public AssessmentRules {
public:
    bool objectivesMet(const Mission& mission) const override {
        return mission.objectivePercent() > Mission::passThreshold(mission.missionIndex);
    }
};

}  // namespace

MenuCommandModes& checkedPasswordModes() {
    static WrongLevelPasswords wrongLevel;
    if (faultPlanted("password-wrong-level")) return wrongLevel;
    return game();
}

const AssessmentRules& missionAssessmentRules() {
    // The base class itself holds the real rules. It is static because callers keep a reference.
    static const AssessmentRules rules;
    return rules;
}

const AssessmentRules& checkedAssessmentRules() {
    static const StrictThreshold strict;
    if (faultPlanted("pass-threshold-off-by-one")) return strict;
    return missionAssessmentRules();
}

void plantExitFault(Scene& scene) {
    if (!faultPlanted("exit-skips-fade")) return;
    // The hook holds the scene by reference, so the scene must outlive it. It returns the scene's
    // own answer unchanged, but finishes a running fade at once when leaving is allowed.
    scene.logic.exitHook = [&scene] {
        const bool allowed = scene.exitAllowed();
        if (allowed && scene.exitFadeActive) scene.finishExitFade();
        return allowed;
    };
}

void plantTimeoutFault(Scene& scene) {
    // Switches the world's logic off for the whole scene, so whatever that logic would do when
    // time runs out does not happen.
    if (faultPlanted("timeout-keeps-playing")) scene.worldLogicEnabled = false;
}

}  // namespace morvath::checks
