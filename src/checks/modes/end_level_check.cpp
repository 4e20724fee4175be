// --end-level-self-test: how a campaign level ends.

#include "checks/modes/end_level_check.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

#include "checks/harness/preview.h"
#include "checks/harness/private_folder.h"
#include "checks/harness/report_files.h"
#include "checks/modes/campaign_check_faults.h"
#include "frame/hud/fade.h"
#include "frontend/input/menu_keys.h"
#include "frontend/menu_init.h"
#include "frontend/menu_navigation.h"
#include "frontend/screens/screen_entries.h"
#include "original/image/image_layout.h"
#include "original/level/level_grid.h"
#include "original/level/level_header.h"
#include "original/level/level_program.h"

namespace morvath::checks {
namespace {

namespace layout = original::layout;
using Cell = original::GridCellLayout;
using Header = original::LevelHeaderLayout;

constexpr const char* kFirstLevel = "GameData/PS1/CD/SECT11/L111LEV.MAP";
constexpr const char* kProfileFolder = "endlevel_menu_fixture";
constexpr std::uint32_t kFirstCreatureKind = 1;
constexpr std::uint32_t kLastCreatureKind = 14;
constexpr std::uint32_t kLeaperKind = 2;
constexpr std::uint32_t kCrateKind = 20;
constexpr std::uint32_t kIdTagKind = 35;
constexpr std::uint32_t kSecretTableSize = 256;
constexpr std::uint8_t kSecretId = 2;
constexpr std::uint32_t kExitFadeSteps = 25;
constexpr std::uint8_t kExitOpcode = static_cast<std::uint8_t>(original::LevelOpcode::kExtraction);

void require(bool holds, const char* sentence) {
    if (!holds) throw std::runtime_error(sentence);
}

// Required counts are two-byte words indexed by kind, so kind 2 lies 4 bytes past the header's
// start.
std::uint32_t requiredAddress(std::uint32_t kind) { return Header::kImageOffset + 2 * kind; }
// Most kinds have their done count in the tally words, but recovered ID tags have a counter of
// their own. Writing a tag count to the tally slot would leave the counter under test unchanged.
std::uint32_t doneAddress(std::uint32_t kind) {
    return kind == kIdTagKind ? layout::kIdTagsRecovered : layout::kTallies + 2 * kind;
}

// The level's walk-on program as the image holds it.
struct LevelProgram {
    explicit LevelProgram(original::PlayerControlMemory image) : image(image), header(image) {}

    // A grid with no width or no height gives 0 here, so the loops over cells do not run at all.
    std::uint32_t cells() const { return std::uint32_t{header.gridWidth()} * header.gridHeight(); }
    std::uint8_t trigger(std::uint32_t cell) const { return image.read8(header.cellTable() + Cell::kSize * cell + Cell::kTrigger); }
    // Action 0 means that the cell triggers nothing. The upper bound must be tested before
    // firstCommand, which reads the action table without a check of its own.
    bool isAction(std::uint8_t action) const { return action != 0 && action < header.actionCount(); }
    std::uint8_t firstCommand(std::uint8_t action) const {
        return image.read8(header.actionTable() + original::LevelActionLayout::kSize * action +
                           original::LevelActionLayout::kFirstCommand);
    }
    // Besides ending a chain, this bound keeps the index inside the `seen` vector of chainExits,
    // which has one entry per command.
    bool isCommand(std::uint8_t command) const {
        return command != original::kEndOfChain && command < header.commandCount();
    }
    original::LevelCommand command(std::uint8_t index) const {
        return original::LevelCommand::read(image, header.commandTable() + original::LevelCommandLayout::kSize * index);
    }
    // Walks the linked commands until an exit turns up or the chain ends. The `seen` flags stop a
    // chain that loops: 3 to 5 and back to 3 ends at the second visit to 3 and returns false if
    // neither is an exit.
    bool chainExits(std::uint8_t action) const {
        std::vector<bool> seen(header.commandCount(), false);
        for (std::uint8_t c = firstCommand(action); isCommand(c) && !seen[c];) {
            seen[c] = true;
            const original::LevelCommand command = this->command(c);
            if (command.opcode == kExitOpcode) return true;
            c = command.next;
        }
        return false;
    }

    original::PlayerControlMemory image;
    original::LevelHeaderView header;
};

// Writes made-up counts straight into the loaded image and compares the percentages worked out
// from them. The level's own counts are not put back, so a level has to be loaded again before the
// image is used for play.
void assessmentPercentages(Scene& scene) {
    const original::PlayerControlMemory image = scene.image();
    Mission& mission = scene.mission;
    // Every creature kind is zeroed first so that only the leaper counts below: 2 done of 4
    // required gives 50 percent.
    for (std::uint32_t kind = kFirstCreatureKind; kind <= kLastCreatureKind; ++kind) {
        image.write16(requiredAddress(kind), 0);
        image.write16(doneAddress(kind), 0);
    }
    image.write16(requiredAddress(kLeaperKind), 4);
    image.write16(doneAddress(kLeaperKind), 2);
    image.write16(Header::kImageOffset + Header::kSecretCount, 4);
    // Secrets already marked as found would add to the one visited below, so the whole table is
    // cleared.
    image.fill(layout::kSecretsFound, kSecretTableSize, 0);

    const std::uint32_t cell = image.read32(layout::kGridCellTable) + Cell::kSize * scene.player.cellIndex;
    image.write8(cell + Cell::kSecretArea, kSecretId);
    // The same secret cell is visited twice on purpose. Counted once it is 1 of 4, or 25 percent;
    // counted per visit it would be 50.
    mission.visitCell(cell);
    mission.visitCell(cell);
    mission.objectiveKinds = {kCrateKind};
    image.write16(requiredAddress(kCrateKind), 4);
    image.write16(doneAddress(kCrateKind), 1);
    MissionStats stats = mission.levelStats();
    require(stats.killPercent == 50 && stats.secretPercent == 25 && stats.objectivePercent == 25,
            "Original percentage formula or unique secret visits incorrect");

    // 20 kills against 4 required would be 500 percent without a cap.
    image.write16(doneAddress(kLeaperKind), 20);
    require(mission.levelStats().killPercent == 100, "Ruduz percentage did not cap at 100");

    // With nothing required the three figures differ: kills give 0 percent, while secrets and
    // objectives give 100. A shared rule for a zero divisor would therefore break one side or the
    // other.
    image.write16(requiredAddress(kLeaperKind), 0);
    image.write16(doneAddress(kLeaperKind), 0);
    image.write16(Header::kImageOffset + Header::kSecretCount, 0);
    mission.objectiveKinds.clear();
    stats = mission.levelStats();
    require(stats.killPercent == 0 && stats.secretPercent == 100 && stats.objectivePercent == 100,
            "Empty-level original assessment rules incorrect");

    mission.objectiveKinds = {kIdTagKind};
    image.write16(requiredAddress(kIdTagKind), 4);
    // Through doneAddress this goes to the ID-tag counter, so 2 of 4 reads as 50 percent only if
    // the assessment looks there.
    image.write16(doneAddress(kIdTagKind), 2);
    require(mission.levelStats().objectivePercent == 50, "Assessment did not read the actual ID-tag counter");
}

ExitCellAudit auditExitCells(Scene& scene) {
    ExitCellAudit audit;
    // The list is copied, so the loop stays valid even if a load changes the scene's own list.
    const std::vector<std::filesystem::path> levels = scene.installedLevels;
    for (const std::filesystem::path& level : levels) {
        scene.levelPath = level;
        scene.load(true);
        ++audit.levels;
        const std::uint32_t cells = countExitCells(scene.image());
        if (cells != 0) ++audit.levelsWithExits;
        audit.exitCells += cells;
    }
    // The last level audited stays loaded, so whatever runs next must load the level it needs.
    return audit;
}

struct Position {
    std::int16_t x, y, z;
    bool operator==(const Position&) const = default;
};
Position positionOf(const Scene& scene) { return {scene.player.x, scene.player.y, scene.player.z}; }

void firstLevelExit(CheckRun& run) {
    Scene& scene = run.scene;
    scene.levelPath = scene.root / kFirstLevel;
    scene.load(false);
    // The level is freshly loaded and no objective has been filled in, yet the exit must still
    // start the fade: a low score is judged in the assessment, not refused at the exit.
    require(scene.tryExitLevel(false) && scene.exitFadeActive, "Low-score mission could not reach original assessment");
    // The fade just started is undone, so that the exit cell itself has to start the one checked
    // below.
    scene.exitFadeActive = false;
    scene.exitFadeCounter = 0;
    scene.lastStats = {};

    const original::PlayerControlMemory image = scene.image();
    const std::optional<std::uint32_t> exit = firstExitCell(image);
    require(exit.has_value(), "First-level actual exit-elevator trigger missing");
    // Filling every objective makes the mission pass. endLevelChoices depends on this, since it
    // expects the offer to continue or save.
    for (const std::uint32_t kind : scene.mission.objectiveKinds) image.write16(doneAddress(kind), image.read16(requiredAddress(kind)));

    const original::LevelHeaderView header(image);
    const std::uint32_t width = header.gridWidth();
    const std::uint32_t cell = header.cellTable() + Cell::kSize * *exit;
    // Turns the cell index back into world coordinates. On a grid 32 wide, cell 70 is column 6 (70
    // % 32) and row 2 (70 / 32); the added 256 moves the point in from the cell's edge, and the
    // grid origin is then subtracted.
    scene.player.x = static_cast<std::int16_t>((*exit % width) * original::kCellSize + 256 - header.gridOriginX());
    scene.player.y = static_cast<std::int16_t>(original::kHeightUnit * image.read8(cell + Cell::kFloor));
    scene.player.z = static_cast<std::int16_t>((*exit / width) * original::kCellSize + 256 - header.gridOriginZ());
    // The cell index is stored beside the coordinates and has to be set with them, or the two
    // would name different places.
    scene.player.cellIndex = *exit;

    Menu& menu = scene.menu;
    initMenu(menu, scene.root, freshPrivateFolder(scene.root, kProfileFolder));
    // The menu must start closed, because the checks below take an open menu as the sign that the
    // results have come up.
    menu.menuOpen = false;
    // This has to follow the load above, which would put the game's own hook back.
    plantExitFault(scene);
    // Only the level logic is ticked here, not the whole scene, so the checks see the fade just
    // after it starts and `brightness` is read before the first scene tick.
    scene.logic.tick(image, scene.doors, scene.player.x, scene.player.y, scene.player.z, true);
    require(scene.exitFadeActive && scene.mission.levelFinished == 0 && !menu.menuOpen,
            "Entering original exit cell skipped fade or opened save early");

    const Position position = positionOf(scene);
    const original::CarriedLootBlock loot = scene.carriedLoot();
    std::uint32_t brightness = fadeLevel(scene);
    // The first of the 25 ticks is made here and the loop makes the other 24, so step n looks at
    // the state after n ticks. The non-zero input would move a player who was still under control.
    scene.tick(1.0, 1.0, false);
    require(positionOf(scene) == position, "Exit transition changed player position or loot");
    for (std::uint32_t step = 1; step <= kExitFadeSteps; ++step) {
        require(scene.carriedLoot() == loot && positionOf(scene) == position,
                "Exit transition changed player position or loot");
        // The fade's brightness while it runs; after the 25th tick the results are up instead.
        if (scene.exitFadeActive) {
            const std::uint32_t now = fadeLevel(scene);
            // The level may stay the same between two ticks but may not rise.
            require(now <= brightness, "Exit fade brightened");
            brightness = now;
        }
        // Leaves before the check that the level is still running, because the 25th tick is the
        // one that ends it.
        if (step == kExitFadeSteps) break;
        require(scene.mission.levelFinished == 0 && !menu.menuOpen, "Exit transition ended before native fade steps");
        scene.tick(1.0, 1.0, false);
    }
    require(scene.mission.levelFinished != 0 && !scene.exitFadeActive && menu.menuOpen && menu.screen == "results",
            "Fade did not lead to original results backdrop");
    const MissionStats& frozen = scene.lastStats;
    // The order is kills, secrets, objectives. Each figure is capped at 100 before the comparison,
    // so a frozen value of 120 has to show as 100.
    require(menu.results == std::array<std::uint32_t, 3>{std::min(frozen.killPercent, 100u),
                                                         std::min(frozen.secretPercent, 100u),
                                                         std::min(frozen.objectivePercent, 100u)},
            "Results did not use frozen exit statistics");
}

// Carries on from the menu that firstLevelExit leaves: the results are open and their count-up has
// not been revealed. Each key press depends on the screen reached by the one before it.
void endLevelChoices(CheckRun& run) {
    Menu& menu = run.scene.menu;
    handleKey(menu, MenuKey::Enter);
    // The first Enter only completes the count-up and stays on the results; the second moves on to
    // the assessment.
    require(menu.screen == "results" && resultsReady(menu), "First results key did not reveal count-up");
    capturePreview(run, run.reports() / "mission-assessment-preview.bmp");
    handleKey(menu, MenuKey::Enter);
    require(menu.screen == "assessment" && entries(menu) == std::vector<std::wstring>{L"Continue game", L"Save game"},
            "Results did not lead to original end-level choices");
    capturePreview(run, run.reports() / "ps1-postlevel-preview.bmp");
    // The selection starts on the first entry, so one step down reaches the save entry.
    handleKey(menu, MenuKey::Down);
    handleKey(menu, MenuKey::Enter);
    require(menu.screen == "save", "Post-results Save Game option missing");
    handleKey(menu, MenuKey::Escape);
    // The first Escape leaves the save screen. The second is pressed on the assessment itself and
    // must change nothing, since closing the menu there would return to a finished level.
    handleKey(menu, MenuKey::Escape);
    require(menu.menuOpen && menu.screen == "assessment", "Completed-level prompt escaped into live gameplay");
}

}  // namespace

// Counts cells, not actions, so two cells that trigger the same exiting action add two.
std::uint32_t countExitCells(original::PlayerControlMemory image) {
    const LevelProgram program(image);
    std::uint32_t exits = 0;
    for (std::uint32_t cell = 0; cell < program.cells(); ++cell) {
        const std::uint8_t action = program.trigger(cell);
        if (program.isAction(action) && program.chainExits(action)) ++exits;
    }
    return exits;
}

// Stricter than countExitCells, as only the chain's first command is looked at. A cell whose chain
// has its exit in second place is counted there but passed over here, so a level with exit cells
// can still give no result.
std::optional<std::uint32_t> firstExitCell(original::PlayerControlMemory image) {
    const LevelProgram program(image);
    for (std::uint32_t cell = 0; cell < program.cells(); ++cell) {
        const std::uint8_t action = program.trigger(cell);
        if (!program.isAction(action)) continue;
        const std::uint8_t first = program.firstCommand(action);
        if (program.isCommand(first) && program.command(first).opcode == kExitOpcode) return cell;
    }
    return std::nullopt;
}

// Only the three audit counts and the fade steps are worked out; the other facts are fixed text,
// reached once every check has held.
std::string endLevelReport(const ExitCellAudit& audit) {
    return indentedReport({{"status", jsonString("passed")},
                           {"physical_maps_audited", std::to_string(audit.levels)},
                           {"maps_with_exit_cells", std::to_string(audit.levelsWithExits)},
                           {"exit_cells", std::to_string(audit.exitCells)},
                           {"original_percentage_rules", "true"},
                           {"unique_secret_visits", "true"},
                           {"original_exit_cell_trigger", "true"},
                           {"fade_steps", std::to_string(kExitFadeSteps)},
                           {"loot_frozen_during_fade", "true"},
                           {"original_results_backdrop", "true"},
                           {"animated_percentages", "true"},
                           {"save_after_results_only", "true"}});
}

int endLevelSelfTest(CheckRun& run) {
    Scene& scene = run.scene;
    scene.levelPath = scene.root / kFirstLevel;
    scene.load(false);
    assessmentPercentages(scene);
    const ExitCellAudit audit = auditExitCells(scene);
    // This reloads the first level, which discards the counts written by assessmentPercentages and
    // the last audited level. It must run directly before endLevelChoices, which uses the menu it
    // leaves open.
    firstLevelExit(run);
    endLevelChoices(run);
    writeReport(run.reports() / "end_level_checks.json", endLevelReport(audit));
    // The start-up state: a default menu on the first level.
    scene.menu = Menu();
    scene.levelPath = scene.root / kFirstLevel;
    scene.load(false);
    return 0;
}

}  // namespace morvath::checks
