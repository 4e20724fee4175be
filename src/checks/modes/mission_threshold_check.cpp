// --mission-threshold-self-test: the campaign's assessment rules for every mission, the Queen
// objective and the failed assessment with its retry.

#include "checks/modes/mission_threshold_check.h"

#include <algorithm>
#include <array>
#include <exception>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <vector>

#include "checks/harness/preview.h"
#include "checks/harness/private_folder.h"
#include "checks/harness/report_files.h"
#include "frontend/input/menu_keys.h"
#include "frontend/menu_init.h"
#include "frontend/menu_navigation.h"
#include "frontend/screens/screen_entries.h"
#include "modes/game_mode_commands.h"
#include "original/image/image_layout.h"

namespace morvath::checks {
namespace {

namespace layout = original::layout;

constexpr const char* kFirstLevel = "GameData/PS1/CD/SECT11/L111LEV.MAP";
constexpr const char* kSaveFolder = "failed_mission_save_fixture";
constexpr const char* kProfileFolder = "threshold_menu_fixture";
constexpr std::uint32_t kMissions = 35;
constexpr std::uint32_t kDifficulties = 3;
constexpr std::uint32_t kHighestPercent = 100;
constexpr std::uint32_t kBonusMissions = 8;
constexpr std::uint32_t kObjectivesPerMission = 5;
constexpr std::uint8_t kNoObjective = 255;
constexpr std::uint32_t kNameLimit = 80;  // characters of a mission name the audit reads
constexpr std::uint32_t kAuditKind = 20;  // the single objective kind of the threshold cases
constexpr std::uint32_t kQueenKind = 7;
// The last mission, as indexes run from 0 to 34.
constexpr std::uint32_t kQueenMission = 34;
constexpr std::uint32_t kSaveSlot = 1;
constexpr std::uint16_t kSpentFuel = 99;

void require(bool holds, const char* sentence) {
    if (!holds) throw std::runtime_error(sentence);
}

std::uint32_t requiredAddress(std::uint32_t kind) { return original::LevelHeaderLayout::kImageOffset + 2 * kind; }
// Addresses the plain tally words only. That is enough for the two kinds used here, 20 and 7; ID
// tags are counted elsewhere.
std::uint32_t doneAddress(std::uint32_t kind) { return layout::kTallies + 2 * kind; }

// The mission the assessment leads to, worked out from the rule table and the image's bonus list.
std::uint32_t expectedNextMission(std::uint32_t index, std::uint32_t percent, int threshold,
                                  const std::array<std::uint32_t, kBonusMissions>& bonus) {
    // Below the threshold the same mission is played again: mission 0 needs 16, so 15 percent
    // gives 0.
    if (percent < static_cast<std::uint32_t>(threshold)) return index;
    const std::uint32_t next = index + 1;
    if (percent >= kBonusMinimum) return next;
    // A bonus mission is skipped unless the score reaches 85. If mission 5 were a bonus, mission 4
    // would lead to 6 at 84 percent and to 5 at 85. Only one mission is skipped, and the one after
    // it is not looked up in the list.
    return std::find(bonus.begin(), bonus.end(), next) != bonus.end() ? index + 2 : next;
}

// The three characters after "LEV" in mission `index`'s name text.
std::string missionCode(original::PlayerControlMemory image, std::uint32_t index) {
    // The name is reached in two steps: the order table gives an entry number, and the 12-byte
    // record of that entry begins with the address of the text.
    const std::uint32_t entry = image.read16(layout::kMissionOrder + 2 * index);
    std::uint32_t address = image.read32(layout::kMissionPaletteNames + 12 * entry);
    std::string name;
    // The limit ends the read when no terminator turns up within 80 characters.
    for (std::uint32_t i = 0; i < kNameLimit; ++i, ++address) {
        const char c = static_cast<char>(image.read8(address));
        if (c == '\0') break;
        name.push_back(c);
    }
    const std::size_t at = name.find("LEV");
    if (at == std::string::npos) throw std::out_of_range("Mission " + std::to_string(index) + " has no LEV name: " + name);
    // Since "LEV" was found, at + 3 is at most the length and substr cannot throw; a text that
    // ends early gives a shorter code. "LEV111" would give "111".
    return name.substr(at + 3, 3);
}

std::string auditRecord(original::PlayerControlMemory image, std::uint32_t index, int threshold) {
    std::string kinds;
    for (std::uint32_t k = 0; k < kObjectivesPerMission; ++k) {
        const std::uint8_t kind = image.read8(layout::kMissionObjectives + kObjectivesPerMission * index + k);
        // Unused slots are skipped, and the comma is added only once a kind has been written, so a
        // row of 255s gives an empty JSON list.
        if (kind == kNoObjective) continue;
        if (!kinds.empty()) kinds += ',';
        kinds += std::to_string(kind);
    }
    return "{\"index\":" + std::to_string(index) + ",\"code\":" + jsonString(missionCode(image, index)) +
           ",\"minimum_mission_percent\":" + std::to_string(threshold) + ",\"objective_kinds\":[" + kinds + "]}";
}

// Any exception derived from std::exception counts as a refusal, whatever its reason; other thrown
// types pass through to the caller.
bool refused(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception&) {
        return true;
    }
    return false;
}

void failedAssessment(CheckRun& run, MenuCommandModes& modes, const AssessmentRules& rules) {
    Scene& scene = run.scene;
    scene.levelPath = scene.root / kFirstLevel;
    scene.load(false);
    // Taken before anything is changed, as the copy that the retry at the end is compared with.
    const original::CarriedLootBlock entryLoot = scene.levelStartLoot;
    // Marks the level as ended without filling in any objective, so the save below is asked for by
    // a mission that has failed.
    scene.mission.levelFinished = 1;
    // Emptied first, like the profile below: a slot an earlier run left proves nothing either way.
    scene.saveFolderOverride = freshPrivateFolder(scene.root, kSaveFolder);
    require(refused([&] { modes.saveOrLoadSlot(scene, kSaveSlot, true); }), "Failed assessment permitted progress save");

    Menu& menu = scene.menu;
    initMenu(menu, scene.root, freshPrivateFolder(scene.root, kProfileFolder));
    openResults(menu, scene.mission.levelStats(), false,
                static_cast<std::uint32_t>(rules.passThreshold(scene.mission.missionIndex)));
    handleKey(menu, MenuKey::Enter);  // the whole count-up
    handleKey(menu, MenuKey::Enter);  // the assessment
    require(entries(menu) == std::vector<std::wstring>{L"Retry Mission", L"Quit Game"}, "Failed mission offered advance/save");
    capturePreview(run, run.reports() / "mission-failed-assessment.bmp");
    // Retry is the first entry, so Enter picks it. The key only returns the command; the restart
    // itself is the startSelectedMode call below.
    require(handleKey(menu, MenuKey::Enter) == MenuCommandCode::RetryMission, "Failed mission did not request retry");

    // Changes the carried fuel before the retry, so that matching the entry equipment again
    // depends on it being restored.
    original::CarriedLoot(scene.image()).setWord(original::CarriedLootLayout::kFlamethrowerFuel, kSpentFuel);
    modes.startSelectedMode(scene);
    require(scene.carriedLoot() == entryLoot && scene.mission.levelCode == "111" && scene.mission.briefShowing != 0,
            "Retry did not restore mission-entry equipment");
}

}  // namespace

// Serves as the expected value that the rules under test are compared with, so it must not be
// derived from them. Each bound is exclusive: 11 gives 16 while 12 gives 26, and 21 gives 26 while
// 22 gives 46.
int chapterThreshold(std::uint32_t index) {
    if (index < 12) return 16;
    if (index < 22) return 26;
    return 46;
}

void auditMissionThresholds(Mission& mission, const AssessmentRules& rules, std::ostream& audit) {
    const original::PlayerControlMemory image = mission.view;
    std::array<std::uint32_t, kBonusMissions> bonus{};
    // The bonus list comes from the image, so the expected order follows the loaded game data and
    // not a list kept here.
    for (std::uint32_t b = 0; b < kBonusMissions; ++b) bonus[b] = image.read16(layout::kMissionIndices + 2 * b);

    audit << "{\"levels\":[" << std::flush;
    for (std::uint32_t index = 0; index < kMissions; ++index) {
        mission.missionIndex = index;
        mission.objectiveKinds = {kAuditKind};
        // With 100 required, the done count is itself the percentage: 37 done of 100 is 37
        // percent, with no rounding to allow for.
        image.write16(requiredAddress(kAuditKind), kHighestPercent);
        const int threshold = chapterThreshold(index);
        require(rules.passThreshold(index) == threshold, "Chapter mission threshold mismatch");
        // The expected values take no account of difficulty, so all three settings must give the
        // same results.
        for (std::uint16_t difficulty = 0; difficulty < kDifficulties; ++difficulty) {
            image.write16(layout::kDifficulty, difficulty);
            for (std::uint16_t percent = 0; percent <= kHighestPercent; ++percent) {
                image.write16(doneAddress(kAuditKind), percent);
                // The pass is checked on both sides of the boundary: mission 12 must fail at 25
                // percent and pass at 26.
                require(rules.objectivePercent(mission) == percent &&
                            rules.objectivesMet(mission) == (percent >= threshold),
                        "Original assessment boundary differs");
                require(rules.nextMissionIndex(mission) == expectedNextMission(index, percent, threshold, bonus),
                        "Original retry/bonus progression mismatch");
            }
        }
        // The record is made only after all 303 cases of the mission have held, so a mission that
        // fails leaves none. The flush then puts each finished record out before the next mission
        // starts.
        const std::string record = auditRecord(image, index, threshold);
        audit << (index == 0 ? "" : ",") << record << std::flush;
    }
    audit << "],\"status\":\"passed\",\"bonus_minimum\":" << kBonusMinimum << "}" << std::flush;
}

void queenObjectiveChecks(Mission& mission, const AssessmentRules& rules) {
    const original::PlayerControlMemory image = mission.view;
    mission.missionIndex = kQueenMission;
    mission.objectiveKinds = {kQueenKind};
    // One queen is required, so her tally moves the objective straight from 0 to 100 percent.
    image.write16(requiredAddress(kQueenKind), 1);
    image.write16(doneAddress(kQueenKind), 0);
    require(!rules.objectivesMet(mission), "Living queen satisfied queen objective");
    image.write16(doneAddress(kQueenKind), 1);
    require(rules.objectivesMet(mission) && rules.objectivePercent(mission) == 100,
            "Dead queen did not satisfy queen objective");
}

// The profile count is 35 missions times 3 difficulties times 101 percentages, which is 10605.
std::string missionThresholdReport() {
    return compactReport({{"status", jsonString("passed")},
                          {"assessment_profiles", std::to_string(kAssessmentProfiles)},
                          {"campaign_levels", std::to_string(kMissions)},
                          {"failed_save_rejected", "true"},
                          {"retry_inventory_restored", "true"}});
}

int missionThresholdSelfTest(CheckRun& run) {
    Scene& scene = run.scene;
    const AssessmentRules& rules = checkedAssessmentRules();
    MenuCommandModes& modes = gameModeCommands();
    scene.levelPath = scene.root / kFirstLevel;
    scene.load(false);
    {
        const std::filesystem::path path = run.reports() / "mission_threshold_audit.json";
        std::ofstream audit(path, std::ios::binary | std::ios::trunc);
        if (!audit) throw std::runtime_error("Cannot write " + path.string());
        auditMissionThresholds(scene.mission, rules, audit);
        // Checked again after the writes, since a stream that opened can still fail later, for
        // example on a full disk. Leaving the block closes the file before the next checks start.
        if (!audit) throw std::runtime_error("Cannot write " + path.string());
    }
    queenObjectiveChecks(scene.mission, rules);
    // Comes last because it loads the level again; the two checks before it leave the mission
    // index, objective kinds and image counts changed.
    failedAssessment(run, modes, rules);

    writeReport(run.reports() / "mission_threshold_checks.json", missionThresholdReport());
    // The start-up state: a default menu, the player's own saves folder, the first level.
    scene.menu = Menu();
    // Without this, later saves and loads would keep using the private folder set by
    // failedAssessment.
    scene.saveFolderOverride.clear();
    scene.levelPath = scene.root / kFirstLevel;
    scene.load(false);
    return 0;
}

}  // namespace morvath::checks
