// The rules that end a level or a life: the exit gate, the player's death in each mode, and the
// small services the gate and Extermination use (deck clear, carried loot, ID tags in containers).
#include <array>
#include <string>

#include "original/enemies/enemy_record.h"
#include "original/image/image_layout.h"
#include "original/level/level_grid.h"
#include "original/level/object_record.h"
#include "original/pickups/pickup_record.h"
#include "scene/scene.h"

namespace morvath {

namespace {

namespace layout = original::layout;

// Image items the exit sets when the player leaves the level.
struct LevelExitLayout {
    static constexpr std::uint32_t kPlayerStateFlags = layout::kPlayerStateFlags;  // |= kLeftLevel
    static constexpr std::uint8_t kLeftLevel = 0x04;
    static constexpr std::uint32_t kLevelLeftByte = 642525;  // 1 once the level is left
};

constexpr std::uint32_t kBannerTicks = 90;
constexpr std::uint32_t kLifeBannerTicks = 120;
// The password's mission index is capped here: a next index of 35 becomes 34, so the snapshot
// stays within 0..34.
constexpr std::uint32_t kLastCampaignMission = 34;
constexpr std::uint32_t kLatchTimer = 340;

// Death movies by the last damage kind, the kind capped at 5.
constexpr std::array<const char*, 6> kDeathMovies = {"DEATH2", "DEATH5", "DEATH3", "DEATH4", "DEATH1", "DEATH6"};

// Creature kinds whose living members keep the deck from being clear: LEAPER .. WAR.
constexpr std::uint8_t kFirstDeckKind = 2;
constexpr std::uint8_t kLastDeckKind = 6;
// AI states from 7 on are dying or dead.
constexpr std::uint8_t kFirstDeadState = 7;

// Used in two roles: a container's contents byte that names no placement entry, and the result of
// idTagInContainer when it finds no tag.
constexpr std::uint8_t kNoEntry = 255;

}  // namespace

// Refusals come in a fixed order, tags, then deck, then Queen, and only the first that applies is
// shown. An empty result means the gate is open.
std::optional<std::wstring> Scene::exterminationGateText() {
    for (const ExterminationTag& tag : exterminationTags) {
        if (tag.recovered == 0) return L"RECOVER ALL ID TAGS FIRST";
    }
    if (!isDeckClear()) return L"CLEAR THE DECK FIRST";
    // Address 0 means there is no Queen, so it is tested before a record is read through it.
    if (queenRecord != 0 && original::EnemyRecord(image(), queenRecord).health() >= 1) {
        return L"DEFEAT THE QUEEN BEFORE BOARDING";
    }
    return std::nullopt;
}

// True means the exit is taken or already under way, false that it is refused. `forced` only
// matters to the co-op hook and, in the campaign, to get past a level already marked finished; it
// does not lift the Extermination refusals.
bool Scene::tryExitLevel(bool forced) {
    if (survival.runActive) return false;
    if (coopSessionActive && coopExitHook) return coopExitHook(forced);

    if (exterminationStage != 0) {
        // Standing on a cell marked 1 rides to the arrival elevator without starting the fade or
        // asking the gate. From any other cell control falls through to the gate text below.
        if (!exitFadeActive && elevatorCell >= 0) {
            if (player.cellIndex < cellMarkers.size() && cellMarkers[player.cellIndex] == 1) {
                if (services.gameModes) services.gameModes->placeAtElevator(0);
                return true;
            }
        } else if (exitFadeActive) {
            return true;
        }
        if (auto refusal = exterminationGateText()) {
            // The banner takes a copy first because the text is moved into the status two lines
            // on; the other way round the banner would read a moved-from string.
            banner.text = *refusal;
            banner.countdown = kBannerTicks;
            exterminationStatus = std::move(*refusal);
            return false;
        }
        exitFadeActive = true;
        exitFadeCounter = 0;
        fireHeld = false;
        return true;
    }

    // Once the fade runs, further calls stop here, so the password, the statistics and the
    // level-complete check are not done again for the same exit.
    if (exitFadeActive || (!forced && mission.levelFinished != 0)) return true;

    mission.levelFinished = 0;
    const bool met = mission.objectivesMet();
    ProgressSnapshot progress;
    // A failed level is replayed with the equipment it started with.
    progress.loot = met ? carriedLoot() : levelStartLoot;
    progress.missionIndex = std::min(mission.nextMissionIndex(), kLastCampaignMission);
    progress.difficulty = difficulty;
    progress.weapon = weapons.weapon;
    if (services.gameModes) {
        menu.levelPassword = services.gameModes->encodePassword(progress);
    }

    lastStats = mission.levelStats();
    // Runs for a failed level too; `met` tells the game modes which case it is.
    if (services.gameModes) services.gameModes->checkLevelComplete(mission.levelCode, met, lastStats, difficulty);

    exitFadeActive = true;
    exitFadeCounter = 0;
    fireHeld = false;
    useRequest = false;
    fireCooldown = 0;
    playerSpeed.speed = 0;
    // With the previous position equal to the current one, no movement is left over between them.
    oldX = player.x;
    oldY = player.y;
    oldZ = player.z;
    enemyStarts.clear();
    weapons.resetAnimation();
    // Sounds still queued are played before the queue is emptied, unlike on death, where they are
    // discarded. Without audio the queue is emptied all the same.
    for (const std::uint32_t sound : weapons.soundQueue) {
        if (audio) audio->playExclusive(sound, false);
    }
    weapons.soundQueue.clear();

    const original::PlayerControlMemory mem = image();
    mem.write8(LevelExitLayout::kPlayerStateFlags,
               mem.read8(LevelExitLayout::kPlayerStateFlags) | LevelExitLayout::kLeftLevel);
    mem.write8(LevelExitLayout::kLevelLeftByte, 1);
    return true;
}

// Extermination reloads its current stage with no movie, Survival spends a life or ends the run,
// and otherwise the campaign state is reset and the main menu opens. The death tallies are cleared
// first in all three cases.
void Scene::handlePlayerDeath() {
    const auto deathMovie = [this] {
        const std::uint16_t kind = image().read16(layout::kLastDamageKind);
        queueMovie(kDeathMovies[std::min<std::size_t>(kind, kDeathMovies.size() - 1)]);
    };
    menu.achievements.clearDeathTallies();

    if (exterminationStage != 0) {
        if (services.gameModes) services.gameModes->loadExtermination(exterminationStage);
        return;
    }
    if (survival.runActive) {
        // A death while the run is already ending costs no life and is not counted.
        if (survival.runEnding) return;
        ++survival.deaths;
        // Decided before the life is taken. From 2 lives play goes on with 1 and "LAST LIFE"; from
        // 1 the count drops to 0 and the run ends; at 0 it stays 0 rather than going negative.
        const bool livesRemain = survival.lives > 1;
        if (survival.lives > 0) --survival.lives;
        if (livesRemain) {
            if (enemies) {
                // Ends a grip still held at the moment of death, so that it does not carry over
                // into the next life.
                enemies->latchedLeaper = 0;
                enemies->gripStruggle = kLatchTimer;
                enemies->overlayFrames = {};
            }
            if (services.gameModes) services.gameModes->placeSurvivalStart();
            fireHeld = false;
            weapons.resetAnimation();
            banner.text = survival.lives == 1 ? L"LAST LIFE" : L"LIVES LEFT: " + std::to_wstring(survival.lives);
            banner.countdown = kLifeBannerTicks;
        } else {
            deathMovie();
            if (services.gameModes) services.gameModes->finishSurvivalRun(false);
        }
        return;
    }

    menu.gameInProgress = false;
    deathMovie();
    exitFadeActive = false;
    exitFadeCounter = 0;
    mission.briefShowing = 0;
    mission.levelFinished = 0;
    mission.countdown = 0;
    fireHeld = false;
    throwRequest = false;
    useRequest = false;
    fireCooldown = 0;
    playerSpeed.speed = 0;
    banner.text.clear();
    banner.countdown = 0;
    weapons.resetAnimation();
    weapons.soundQueue.clear();  // dropped unplayed
    // Comes last, after the level's state is reset; false because no game is left behind the menu
    // to resume.
    if (services.menuScreens) services.menuScreens->openMain(false);
}

bool Scene::isDeckClear() { return deckCreaturesLeft() == 0; }

// Without an enemy system the count is 0, so the deck is clear. A creature in a dying state is
// left out even if it still has health.
std::uint32_t Scene::deckCreaturesLeft() {
    if (!enemies) return 0;
    std::uint32_t left = 0;
    for (const std::uint32_t address : enemies->activeEnemyList()) {
        const original::EnemyRecord enemy(image(), address);
        if (enemy.kind() >= kFirstDeckKind && enemy.kind() <= kLastDeckKind && enemy.health() >= 1 &&
            enemy.aiState() < kFirstDeadState) {
            ++left;
        }
    }
    return left;
}

// The block goes into the image first, and health, weapon and rounds are then set up from there.
// The level-start copy is taken last, so a failed level is replayed with the loot as it stood
// after the reset, not with the raw block.
std::uint16_t Scene::applyCarriedLoot(const original::CarriedLootBlock& block, std::uint32_t weapon) {
    const original::PlayerControlMemory mem = image();
    mem.writeBytes(layout::kCarriedLoot, block);
    resetCarriedLoot();
    player.health = original::CarriedLoot(mem).health();
    weapons.selectWeapon(weapon);
    weapons.refreshRounds();
    levelStartLoot = carriedLoot();
    levelStartWeapon = weapon;
    // The block's last two bytes, low byte first: 0x34 then 0x12 give 0x1234.
    return static_cast<std::uint16_t>(levelStartLoot[levelStartLoot.size() - 2] |
                                      (levelStartLoot[levelStartLoot.size() - 1] << 8));
}

// Gives the placement index of the tag, or 255. The second contents byte is tried first; the first
// is skipped when the object's flags say it holds an enemy, since it is then no pickup. Indexes
// are checked against the placement count before the table is read.
int Scene::idTagInContainer(std::uint32_t object) {
    const original::PlayerControlMemory mem = image();
    const original::ObjectRecordView record(mem, object);
    const std::uint32_t table = mem.read32(original::PickupPoolLayout::kPlacementTable);
    const std::uint32_t count = mem.read16(original::PickupPoolLayout::kPlacementCount);
    const auto isTag = [&](std::uint32_t entry) {
        return original::PickupPlacementView(mem, table + original::PickupPlacementLayout::kSize * entry).kind() ==
               original::pickup_kind::kIdentityTag;
    };
    const std::uint8_t second = record.secondContents();
    if (second != kNoEntry && second < count && isTag(second)) return second;
    const std::uint8_t first = record.contents();
    if (first == kNoEntry || (record.flags() & original::kObjectFlagEnemyContents) != 0 || first >= count) {
        return kNoEntry;
    }
    return isTag(first) ? first : kNoEntry;
}

std::uint32_t Scene::findContainerAtCell(std::uint32_t cell) {
    const original::PlayerControlMemory mem = image();
    // Object records hold their cell as an address, so the index is turned into one for the
    // comparison.
    const std::uint32_t cellAddress = mem.read32(layout::kGridCellTable) + original::GridCellLayout::kSize * cell;
    for (const std::uint32_t index : levelObjects.catalogue) {
        const std::uint32_t address = original::objectRecordAddress(layout::kObjectTable, index);
        const original::ObjectRecordView record(mem, address);
        if (record.type() != level_object::kLocker && record.type() != level_object::kCrate) continue;
        if (record.cell() != cellAddress) continue;
        // A crate or locker without a tag does not end the search, as another in the same cell may
        // hold one. Address 0 means none was found.
        if (idTagInContainer(address) != kNoEntry) return address;
    }
    return 0;
}

void Scene::flagGridCell(std::uint32_t cell) {
    const original::PlayerControlMemory mem = image();
    const std::uint32_t address = mem.read32(layout::kGridCellTable) + original::GridCellLayout::kSize * cell +
                                  original::GridCellLayout::kFlags;
    // The bit is set in both the image's grid and the Scene's own copy so that the two agree;
    // other flags are kept, and repeating the call changes nothing.
    mem.write8(address, mem.read8(address) | original::kCellBlocked);
    if (cell < gridCells.size()) gridCells[cell].flags |= original::kCellBlocked;
}

}  // namespace morvath
