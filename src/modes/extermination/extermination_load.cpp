/*
 * Loads one Extermination deck into the Scene and turns it into a mission. loadExtermination first
 * reads and parses what needs no change to the Scene; setUpDeck then clears the last deck, loads
 * the level and lays the deck's own data over it. The order matters, since the records are checked
 * against the doors and containers of the level just loaded, and the Autogun is placed relative to
 * the player. Errors during the set-up are caught once, to mark the level as not loaded, and go on
 * to the caller.
 */
#include "modes/extermination/extermination_load.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

#include "enemies/weapons/weapon_table.h"
#include "modes/extermination/deck_files.h"
#include "modes/level_pack.h"
#include "modes/progress_fields.h"
#include "original/image/image_layout.h"
#include "original/level/level_grid.h"
#include "original/pickups/pickup_award.h"
#include "original/player/carried_loot.h"

namespace morvath {

namespace {

using original::CarriedLootLayout;

constexpr const char* kMarrowfenFolder = "GameData/Marrowfen";
constexpr const char* kObjectivesFile = "objectives.txt";
constexpr const char* kPropsFile = "props.txt";
constexpr const char* kStitchFile = "stitch.txt";
constexpr const char* kPartsFile = "parts.bin";
constexpr std::string_view kDeckMapFirstLetters = "L";

constexpr const char* kDeckMapMissing = "Extermination deck map is missing";
constexpr const char* kSquadIncomplete = "Extermination requires three squad members";
constexpr const char* kNoIdTags = "Marrowfen has no ID tags";
constexpr const char* kQueenNotReleased = "Could not release the Queen";

constexpr std::uint32_t kDeckDifficulty = 1;
constexpr std::size_t kSquadSize = 3;
constexpr std::uint32_t kTransitionTicks = 25;  // the deck brightens from black over these
constexpr std::uint32_t kQueenBannerTicks = 150;

// Creature kinds: 1..6 are toughened, 2..6 also sharpened; 13 (the Synthetics) join the squad.
constexpr std::uint8_t kFirstCreature = 1;
constexpr std::uint8_t kFirstSharpCreature = 2;
constexpr std::uint8_t kLastSmallCreature = 4;  // kinds up to here gain 30 % health, above 75 %
constexpr std::uint8_t kLastCreature = 6;
constexpr std::uint8_t kSquadKind = static_cast<std::uint8_t>(original::EnemyKind::Synth);
constexpr std::uint32_t kQueenKind = static_cast<std::uint32_t>(original::EnemyKind::Queen);
constexpr std::uint16_t kSharpIdleTicks = 8;

// The loadout: a carbine with 99 rounds and 4 clips, at least 4 grenades and 2 seismic charges.
constexpr std::int16_t kStartHealth = 100;
constexpr std::uint16_t kCarbinePickup = 2;
constexpr std::uint16_t kCarbineRounds = 99;
constexpr std::uint16_t kCarbineClips = 4;
constexpr std::uint16_t kGrenadesBelow = 5;
constexpr std::uint16_t kGrenades = 4;
constexpr std::uint16_t kSeismicCharges = 2;

// The Queen's Lair: spawn entry 1 is the Queen; the Autogun with 100 rounds and 8 clips.
constexpr std::uint32_t kQueenSpawnEntry = 1;
constexpr std::uint32_t kAutogunPickup = 4;
constexpr int kAutogunRounds = 100;
constexpr int kAutogunClips = 8;
constexpr int kHeadroomUnits = 32;  // ceiling over floor, in height units of 32, an item needs

constexpr const wchar_t* kBriefOpening = L"Mission brief: ";
constexpr const wchar_t* kBriefBody =
    L"\n\nSweep the deck with your squad of Ruduz Handlers. Kill every Creature - Leapers, Hatchlings, "
    L"Runners, Dogs and Warriors; eggs can be left - and recover every crew ID tag, then reach the exit "
    L"elevator. The deck's own doors, lifts and switches stand between you and the tags. Medikits heal you "
    L"and the whole squad; hold Use on a downed marine to get them back up.";
constexpr const wchar_t* kEggChambersBrief =
    L"\n\nOnce Egg Chambers is clear - every creature, every tag - its exit elevator takes the squad down to "
    L"the Queen's Lair. A Autogun waits there. Kill the Queen.";
constexpr const wchar_t* kQueensLairBanner = L"QUEEN'S LAIR - TAKE THE AUTOGUN AND LET RIP";

// Each byte one character, as the deck's files are read.
std::wstring widenBytes(std::string_view text) {
    std::wstring wide;
    wide.reserve(text.size());
    // Going through unsigned char keeps bytes from 128 up positive where char is signed: byte 233
    // becomes character 233.
    for (const char c : text) wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    return wide;
}

std::int16_t within16(std::int32_t v) { return static_cast<std::int16_t>(std::clamp<std::int32_t>(v, -32768, 32767)); }

// The facts are those of the level loaded at the moment, so this must run after Scene::load.
// holdsTag keeps a reference to the Scene and asks it on each call, so the map must not outlive
// the Scene.
DeckMap deckMap(Scene& scene) {
    DeckMap map;
    map.width = scene.grid.width;
    map.height = scene.grid.height;
    for (const KelvarinDoor& door : scene.doors.doors) map.doorCodes.push_back(door.switchesRequired);
    map.holdsTag = [&scene](std::uint32_t cell) { return scene.findContainerAtCell(cell) != 0; };
    return map;
}

// Everything the last deck left behind, so that nothing of it survives a failed load either.
void clearDeck(Scene& scene, std::uint32_t level) {
    scene.exterminationStage = level;
    scene.queenReleased = false;
    scene.queenRecord = 0;
    scene.exterminationTags.clear();
    scene.exterminationProps.clear();
    scene.accessPanels.clear();
    scene.deckParts.clear();
    // −1 stands for no cell. The elevator cells stay so when the deck names none, and the use key
    // then passes over the elevator; a boarding cell of −1 is passed over the same way.
    scene.objectiveCell = scene.boardingCell = -1;
    scene.exitElevatorCell = scene.arrivalElevatorCell = -1;
    scene.exitElevatorFacing = scene.arrivalElevatorFacing = 0;
    scene.exitElevatorName.clear();
    scene.arrivalElevatorName.clear();
    scene.useConsumed = false;
    scene.reviveTarget = scene.reviveTicks = 0;
    // The level load keeps the exit fade; a fade the last deck ended with would end this one too.
    scene.exitFadeActive = false;
    scene.exitFadeCounter = 0;
    scene.elevatorTransfer = false;
    scene.queenDeadCounter = 0;
    scene.missionPassed = false;
}

// The creatures made tougher and the Synthetics turned into the squad.
void prepareSquad(Scene& scene) {
    KelvarinEnemies& enemies = *scene.enemies;
    for (const std::uint32_t address : enemies.activeEnemyList()) {
        const original::EnemyRecord enemy(scene.image(), address);
        if (enemy.kind() == kSquadKind) {
            enemies.makeHandler(address);
        } else {
            toughenCreature(enemy);
        }
    }
    // Exactly three Handlers are required; a fourth is refused just like a missing one.
    if (enemies.handlerMaxHealth.size() != kSquadSize) throw std::runtime_error(kSquadIncomplete);
}

void readPropMetrics(Scene& scene, const std::filesystem::path& folder) {
    const auto text = readSmallFile(folder / kPropsFile);
    // Without the file, or with fewer than three readable numbers in it, the texture numbers stay
    // as they were and the deck loads all the same.
    if (!text) return;
    if (const auto metrics = parsePropMetrics(*text)) {
        for (std::size_t i = 0; i < metrics->size(); ++i) {
            scene.exterminationPropTextures[i] = static_cast<std::int32_t>((*metrics)[i]);
        }
    }
}

void readElevators(Scene& scene, const std::filesystem::path& folder, const DeckMap& map) {
    const auto text = readSmallFile(folder / kStitchFile);
    // A deck may have no stitch.txt and then has no elevators and no part table. Once the file is
    // read, though, its exit line and parts.bin must both pass their checks, or the load fails.
    if (!text) return;
    const DeckStitch stitch = parseStitch(*text);
    if (!stitch.exit || stitch.exit->x >= map.width || stitch.exit->y >= map.height) {
        throw std::runtime_error(kInvalidElevator);
    }
    const std::uint32_t exitCell = stitch.exit->y * map.width + stitch.exit->x;
    // One byte more than the map's cells: a larger file reads as no file, which fails the check.
    const auto parts = readSmallFile(folder / kPartsFile, std::size_t{map.width} * map.height);
    std::vector<std::uint8_t> bytes;
    if (parts) bytes.assign(parts->begin(), parts->end());
    checkDeckParts(bytes, map, exitCell);
    // Moved in before the arrival check below, which reads the table from the Scene. Its size has
    // been matched to the grid, so a cell inside the grid has a byte.
    scene.deckParts = std::move(bytes);

    constexpr std::uint32_t kFacingMask = 7;
    scene.exitElevatorCell = static_cast<std::int32_t>(exitCell);
    // Only the low three bits of the facing count, so 9 turns into 1.
    scene.exitElevatorFacing = stitch.exit->facing & kFacingMask;
    scene.exitElevatorName = widenBytes(stitch.exit->name);
    // A bad arrival line is no error: outside the grid or not in part 1, the arrival stays unset
    // and the ride is not offered.
    if (const auto& arrival = stitch.arrival; arrival && arrival->x < map.width && arrival->y < map.height) {
        const std::uint32_t cell = arrival->y * map.width + arrival->x;
        if (scene.deckParts[cell] == kArrivalPart) {
            scene.arrivalElevatorCell = static_cast<std::int32_t>(cell);
            scene.arrivalElevatorFacing = arrival->facing & kFacingMask;
            scene.arrivalElevatorName = widenBytes(arrival->name);
        }
    }
}

// Nobody walks through a tag lying in the open, a billboard or a panel.
void blockRecordCells(Scene& scene) {
    for (const ExterminationTag& tag : scene.exterminationTags) {
        if (tag.kind <= deck_record::kLastLyingTag) scene.flagGridCell(tag.cellIndex);
    }
    for (const ExterminationProp& marker : scene.exterminationProps) scene.flagGridCell(marker.cellIndex);
    for (const AccessPanel& panel : scene.accessPanels) scene.flagGridCell(panel.cellIndex);
    const original::ImageGrid grid(scene.image());
    const std::uint32_t cells = grid.width * grid.height;
    for (const PanelRecord& panel : scene.logic.panels) {
        // The panel holds the address of its cell in the grid's table. An address below the table
        // is skipped before the subtraction, which is unsigned and would wrap to a huge offset.
        if (panel.cell < grid.cellTable) continue;
        const std::uint32_t offset = panel.cell - grid.cellTable;
        // The offset must fall exactly on the start of a cell, and then divides into the cell
        // index. Anything between two cells or past the last one is skipped.
        if (offset % original::GridCellLayout::kSize == 0 && offset / original::GridCellLayout::kSize < cells) {
            scene.flagGridCell(offset / original::GridCellLayout::kSize);
        }
    }
}

void handOutLoadout(Scene& scene) {
    // The block starts as zeros and only health is filled in, low byte first: 100 is stored as 100
    // and 0. It is applied before the carbine, grenades and charges, which are then handed out on
    // top of it.
    original::CarriedLootBlock block{};
    block[CarriedLootLayout::kHealth] = static_cast<std::uint8_t>(kStartHealth);
    block[CarriedLootLayout::kHealth + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(kStartHealth) >> 8);
    scene.applyCarriedLoot(block, 0);
    const original::PlayerControlMemory mem = scene.image();
    original::givePickup(mem, kCarbinePickup, kCarbineRounds, kCarbineClips);
    const original::CarriedLoot loot(mem);
    // 0 to 4 grenades become 4, while 5 or more stay. The charges are set to 2 whatever was there.
    if (loot.word(CarriedLootLayout::kGrenades) < kGrenadesBelow) loot.setWord(CarriedLootLayout::kGrenades, kGrenades);
    loot.setWord(CarriedLootLayout::kSeismicCharges, kSeismicCharges);
    scene.weapons.selectWeapon(kCarbine);
    scene.weapons.refreshRounds();
}

void startMission(Scene& scene, std::uint32_t level, std::string_view title) {
    Mission& mission = scene.mission;
    mission.countdown = 0;
    mission.objectiveKinds.clear();
    mission.name = widenBytes(title);
    std::wstring brief = kBriefOpening + mission.name + kBriefBody;
    if (level == kEggChambersLevel) brief += kEggChambersBrief;
    mission.plainBriefing = mission.markedBriefing = brief;
    mission.briefShowing = level != kQueensLairLevel ? 1 : 0;
    scene.briefRevealed = false;
    scene.briefStartTick = scene.clock ? scene.clock->tickMs() : 0;
    Menu& menu = scene.menu;
    menu.gameInProgress = true;
    menu.difficultyLocked = true;
    menu.menuOpen = false;
}

void releaseQueen(Scene& scene) {
    KelvarinEnemies& enemies = *scene.enemies;
    const std::uint32_t queen = enemies.spawnEnemy(kQueenSpawnEntry);
    // A record of 0 means that nothing was spawned; the load then fails with queenReleased still
    // false.
    if (queen == 0) throw std::runtime_error(kQueenNotReleased);
    scene.queenRecord = queen;
    enemies.loadKindBundle(kQueenKind);
    enemies.resetEnemy(queen);
    scene.queenReleased = true;
    // When autogunCell finds no free cell, the Autogun is left out and the load goes on. The
    // player must be in place by now, as the search starts from that cell and yaw.
    if (const auto cell = autogunCell(scene)) {
        scene.pickups.placeItem(kAutogunPickup, kAutogunRounds, kAutogunClips, cell->first, cell->second);
    }
    scene.banner = {kQueenBannerTicks, kQueensLairBanner};
}

void setUpDeck(Scene& scene, std::uint32_t level, const std::filesystem::path& folder,
               const std::filesystem::path& map, const DeckObjectives& objectives) {
    clearDeck(scene, level);
    scene.difficulty = kDeckDifficulty;
    scene.levelPath = map;
    scene.load(true);

    const DeckMap deck = deckMap(scene);
    scene.objectiveCell = headerCell(objectives.header[0], objectives.header[1], deck);
    scene.boardingCell = headerCell(objectives.header[2], objectives.header[3], deck);
    prepareSquad(scene);
    DeckRecords records = sortDeckRecords(objectives.records, deck);
    scene.exterminationTags = std::move(records.tags);
    scene.exterminationProps = std::move(records.markers);
    scene.accessPanels = std::move(records.panels);
    readPropMetrics(scene, folder);
    readElevators(scene, folder, deck);
    if (scene.exterminationTags.empty() && level != kQueensLairLevel) throw std::runtime_error(kNoIdTags);

    blockRecordCells(scene);
    handOutLoadout(scene);
    startMission(scene, level, objectives.title);
    if (level == kQueensLairLevel) releaseQueen(scene);
    // Set at the end, so a deck that failed on the way does not become the last level the menu
    // remembers.
    scene.menu.exterminationActive = true;
    scene.menu.lastExterminationLevel = level;
    scene.fadeInCounter = kTransitionTicks;
}

}  // namespace

void loadExtermination(Scene& scene, std::uint32_t level) {
    if (level < 1 || level > kExterminationLevels) throw std::runtime_error(kMissionDataMissing);
    const std::filesystem::path folder = scene.root / kMarrowfenFolder / std::to_string(level);
    // Everything up to the try block only reads files, so a missing title, header number or map
    // throws while the Scene still holds what it had.
    const auto text = readSmallFile(folder / kObjectivesFile, kObjectivesLimit);
    if (!text) throw std::runtime_error(kMissionDataMissing);
    const DeckObjectives objectives = parseObjectives(*text);
    const std::filesystem::path map = findLevelMap(folder, kDeckMapFirstLetters);
    if (map.empty()) throw std::runtime_error(kDeckMapMissing);
    try {
        setUpDeck(scene, level, folder, map, objectives);
    } catch (...) {
        // The deck may be half built at this point. Stage 0 and the two flags mark it as not
        // loaded, and the rethrow hands the same error to the caller.
        scene.exterminationStage = 0;
        scene.menu.exterminationActive = false;
        scene.levelLoaded = false;
        throw;
    }
}

void toughenCreature(original::EnemyRecord creature) {
    const std::uint8_t kind = creature.kind();
    if (kind < kFirstCreature || kind > kLastCreature) return;
    const std::int32_t health = creature.health();
    // Integer arithmetic, rounded down: 100 becomes 130 for kinds 1..4 and 175 for 5 and 6, and 15
    // becomes 19 for the small kinds. Large values stop at 32767 instead of wrapping to negative
    // health.
    creature.setHealth(within16(kind <= kLastSmallCreature ? health * 13 / 10 : health * 7 / 4));
    creature.setRecoveryTimer(0);
    // Kind 1 stops here, with more health and a cleared recovery timer but its own speed and
    // hearing.
    if (kind < kFirstSharpCreature) return;
    const std::uint32_t speed = static_cast<std::uint16_t>(creature.speed());
    // A factor of 1.12, where adding 25 before dividing by 50 rounds to the nearest: 24 gives 1369
    // / 50 = 27, while plain division would give 26.
    creature.setSpeed(static_cast<std::int16_t>(static_cast<std::uint16_t>((speed * 56 + 25) / 50)));
    creature.setIdleTimer(kSharpIdleTicks);
    creature.setHearingRange(within16(creature.hearingRange() * 8 / 5));
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> autogunCell(Scene& scene) {
    const original::PlayerControlMemory mem = scene.image();
    const original::ImageGrid grid(mem);
    if (grid.width == 0) return std::nullopt;
    // A full turn is 4096 units. Rounding sine and cosine leaves one of eight directions: yaw 0
    // gives (0, 1), 1024 gives (−1, 0) and 512 the diagonal (−1, 1).
    const double a = scene.playerYaw * 2.0 * std::numbers::pi / 4096.0;
    const auto dx = static_cast<std::int64_t>(std::lround(-std::sin(a)));
    const auto dz = static_cast<std::int64_t>(std::lround(std::cos(a)));
    const std::int64_t column = scene.player.cellIndex % grid.width;
    const std::int64_t row = scene.player.cellIndex / grid.width;
    // Two cells ahead is tried first, then one, then the player's own cell, so the weapon lands as
    // far ahead as it can. A blocked nearer cell does not rule out the farther one.
    for (const std::int64_t steps : {2, 1, 0}) {
        const std::int64_t x = column + steps * dx;
        const std::int64_t z = row + steps * dz;
        if (x < 0 || z < 0 || x >= grid.width || z >= grid.height) continue;
        const auto cx = static_cast<std::uint32_t>(x);
        const auto cz = static_cast<std::uint32_t>(z);
        const original::GridCell cell = original::readGridCell(mem, grid.cellAddress(cx, cz));
        // The top bit of the face word marks a solid cell, so as a signed number it is negative.
        // The gap from floor to ceiling must be more than 32: 33 passes, 32 does not.
        const bool solid = static_cast<std::int32_t>(cell.face) < 0;
        if (solid || (cell.flags & original::kCellBlocked) != 0 || cell.occupant != 0 ||
            cell.ceiling - cell.floor <= kHeadroomUnits) {
            continue;
        }
        return std::pair{cx, cz};
    }
    return std::nullopt;
}

}  // namespace morvath
