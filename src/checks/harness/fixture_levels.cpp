/*
 * Loads a level through the Scene, then overwrites parts of the Scene and of its memory image
 * until one projectile or one enemy is left to test. The load comes first in each loader, since it
 * works from the level file and the edits must land on its result. The two enemy loaders rewrite
 * the level's cells and first spawn entry in the image and only then build a new enemy component,
 * which takes its enemy from those bytes. An edit to the spawn entry after that point would come
 * too late for the enemy whose record is returned.
 */
#include "checks/harness/fixture_levels.h"

#include <stdexcept>
#include <vector>

#include "enemies/kelvarin_enemies.h"
#include "original/enemies/enemy_record.h"
#include "original/enemies/spawn_entry.h"
#include "original/image/image_layout.h"
#include "original/level/level_grid.h"
#include "original/level/level_header.h"
#include "original/projectiles/projectile_pool.h"
#include "original/projectiles/projectile_record.h"

namespace morvath::checks {

namespace {

using original::GridCellLayout;
using original::SpawnEntryLayout;

constexpr const char* kFirstLevel = "GameData/PS1/CD/SECT11/L111LEV.MAP";
constexpr const char* kSecondLevel = "GameData/PS1/CD/SECT11/L112LEV.MAP";

constexpr std::uint32_t kFixtureFov = 70;
constexpr std::uint16_t kFixtureDifficulty = 1;
constexpr std::uint8_t kGateOpen = 1;  // pickup and flame objects act

// The first level's one projectile.
constexpr std::int16_t kProjectileX = 128, kProjectileY = 640, kProjectileZ = 1024;
constexpr std::int16_t kProjectileSpeedZ = 256;
constexpr std::uint8_t kProjectileLife = 10, kProjectileFullLife = 20;

constexpr std::uint8_t kOpenCeiling = 128;  // 4096 units
constexpr std::uint16_t kVisibleEverywhere = 0xFFFF;
constexpr std::uint8_t kWallType = 20;

// The single spawn: cell (10, 10), its parameters.
constexpr std::uint8_t kSpawnCell = 10;
constexpr std::uint8_t kSpawnDropEntry = 16;
constexpr std::int16_t kSpawnViewHalfAngle = 1024, kSpawnSpeed = 20, kSpawnFarRange = 80, kSpawnNearRange = 20;
constexpr std::int16_t kPlayerDistance = 600;      // in -z of the enemy
// Kinds below this one get the player at a distance; from it upwards the player shares the enemy's
// x and z.
constexpr std::uint32_t kFirstStandingHazard = 18;  // 18 and 19: the player stands on them
constexpr std::int16_t kPlayerHealth = 100;

// The leaper's box: the block in rows and columns 7..9, the leaper on its centre cell.
constexpr std::uint32_t kBlockFirst = 7, kBlockLast = 9;
constexpr std::uint8_t kLeaperKind = 2, kLeaperCell = 8, kLeaperStrength = 255, kLeaperDropEntry = 255;
constexpr std::int16_t kLeaperViewHalfAngle = 2048, kLeaperHearing = 8192, kLeaperSpeed = 80, kLeaperFarRange = 4096,
                       kLeaperNearRange = 1536;
// The first four bytes of a cell keep what the level file gave them, so the walled room still
// carries the loaded values there.
constexpr std::uint32_t kClearedFirstByte = 4;  // bytes 4..15 of every cell are cleared

// Scene::load takes no path and works from levelPath, so the path has to be set first. The exact
// flag goes through unchanged: false loads as in play, true as stored.
void loadLevel(Scene& scene, const char* relative, bool exact) {
    scene.levelPath = scene.root / relative;
    scene.load(exact);
}

// The mechanisms the first two fixtures take away: doors (with their cells), lifts, panels, the
// object catalogue; pickups back to none.
void emptyMechanisms(Scene& scene) {
    // These lists belong to the Scene's components, so emptying them before the load would be
    // pointless: the load fills them for the new level.
    scene.doors.doors.clear();
    scene.logic.lifts.clear();
    scene.logic.panels.clear();
    scene.levelObjects.catalogue.clear();
    scene.pickups.reset();
}

// A new enemy component on the Scene's image in place of the load's, set up at difficulty 1; the
// first active enemy it spawned.
std::uint32_t respawnEnemies(Scene& scene) {
    // The new component is built before the assignment destroys the old one. A pointer or
    // reference into the old component dangles from here on, so callers must go through
    // scene.enemies again.
    scene.enemies = std::make_unique<KelvarinEnemies>(scene.image(), scene.root);
    scene.enemies->setupLevelEnemies(kFixtureDifficulty);
    const std::vector<std::uint32_t> active = scene.enemies->activeEnemyList();
    // Without this test front() on an empty list would be undefined behaviour, and the caller
    // would get a meaningless record address.
    if (active.empty()) throw std::runtime_error("Fixture level spawned no enemy");
    return active.front();
}

// Writes the five 16-bit parameters both enemy fixtures set. The casts keep the bit pattern, so a
// negative value would be stored in two's complement.
void writeSpawnParameters(original::PlayerControlMemory image, std::uint32_t entry, std::int16_t viewHalfAngle,
                          std::int16_t hearing, std::int16_t speed, std::int16_t farRange, std::int16_t nearRange) {
    image.write16(entry + SpawnEntryLayout::kViewHalfAngle, static_cast<std::uint16_t>(viewHalfAngle));
    image.write16(entry + SpawnEntryLayout::kHearingRange, static_cast<std::uint16_t>(hearing));
    image.write16(entry + SpawnEntryLayout::kSpeed, static_cast<std::uint16_t>(speed));
    image.write16(entry + SpawnEntryLayout::kFarRange, static_cast<std::uint16_t>(farRange));
    image.write16(entry + SpawnEntryLayout::kNearRange, static_cast<std::uint16_t>(nearRange));
}

}  // namespace

std::uint32_t loadFirstLevelFixture(Scene& scene) {
    loadLevel(scene, kFirstLevel, false);
    scene.menu.menuOpen = false;
    scene.menu.fov = kFixtureFov;
    scene.mission.briefShowing = 0;

    scene.displayVertices.clear();
    scene.displayFaces.clear();
    emptyMechanisms(scene);

    const original::PlayerControlMemory image = scene.image();
    // Zeroing the list head detaches the whole active list at once, without visiting the records.
    image.write32(original::layout::kEnemyActiveHead, 0);  // no enemy acts; the records stay

    scene.player.x = scene.player.y = scene.player.z = 0;
    // The previous position is set along with the current one, so no leftover movement from the
    // load lies between the two.
    scene.oldX = scene.oldY = scene.oldZ = 0;
    scene.playerYaw = 0;
    scene.playerPitch = 0;
    scene.interpolationEnabled = false;

    image.write16(original::layout::kDifficulty, kFixtureDifficulty);
    image.write8(original::layout::kRenderGate, kGateOpen);

    // The order is reset, allocate, fill, link. The reset guarantees a free record, and linking
    // last means the record joins the active ones with its fields already set.
    original::resetProjectilePool(image);
    const std::uint32_t record = original::allocProjectileRecord(image);  // never 0 right after the reset
    const original::ProjectileRecordView projectile(image, record);
    projectile.position().setX(kProjectileX);
    projectile.position().setY(kProjectileY);
    projectile.position().setZ(kProjectileZ);
    projectile.velocity().setX(0);
    projectile.velocity().setY(0);
    projectile.velocity().setZ(kProjectileSpeedZ);
    projectile.setType(original::ProjectileType::kPistolShot);
    // Life 10 of an initial 20 puts the projectile halfway through its flight, so a check sees one
    // that is neither new nor about to expire.
    projectile.setLife(kProjectileLife);
    projectile.setInitialLife(kProjectileFullLife);
    projectile.setHarmless(0);
    original::linkProjectileRecord(image, record);
    return record;
}

// Both kind and strength are cut to one byte when stored in the spawn entry, so a strength of 300
// would arrive as 44. The choice of where the player stands uses the uncut kind.
std::uint32_t loadSingleSpawnFixture(Scene& scene, std::uint32_t kind, std::int32_t strength) {
    loadLevel(scene, kSecondLevel, true);
    scene.menu.menuOpen = false;
    scene.mission.briefShowing = 0;
    scene.mission.countdown = 0;
    emptyMechanisms(scene);

    // Open floor at height 0, nothing blocked: as many cells as the Scene's copy holds. The copy
    // itself follows at the next tick.
    const original::PlayerControlMemory image = scene.image();
    const original::LevelHeaderView header(image);
    const std::uint32_t cells = header.cellTable();
    // Each cell is cleared whole before its ceiling and visibility are written, so floor, flags
    // and type end up 0. The loop writes to the image while its bound comes from the Scene's own
    // copy of the grid.
    for (std::uint32_t i = 0; i < scene.gridCells.size(); ++i) {
        const std::uint32_t cell = cells + GridCellLayout::kSize * i;
        image.fill(cell, GridCellLayout::kSize, 0);
        image.write8(cell + GridCellLayout::kCeiling, kOpenCeiling);
        image.write16(cell + GridCellLayout::kVisibility, kVisibleEverywhere);
    }

    // With a count of 1 only the first table entry is in use; the level's further entries stay in
    // the image but are not spawned.
    header.setU16(original::LevelHeaderLayout::kSpawnCount, 1);
    const std::uint32_t entry = header.spawnTable();
    // Clearing the entry first makes the fields not written below, such as the facing, 0 instead
    // of whatever the level stored there.
    image.fill(entry, SpawnEntryLayout::kSize, 0);
    image.write8(entry + SpawnEntryLayout::kKind, static_cast<std::uint8_t>(kind));
    image.write8(entry + SpawnEntryLayout::kColumn, kSpawnCell);
    image.write8(entry + SpawnEntryLayout::kRow, kSpawnCell);
    image.write8(entry + SpawnEntryLayout::kStrength, static_cast<std::uint8_t>(strength));
    image.write8(entry + SpawnEntryLayout::kDropEntry, kSpawnDropEntry);
    image.write8(entry + SpawnEntryLayout::kCounter, 1);
    image.write8(entry + SpawnEntryLayout::kTarget, 1);
    writeSpawnParameters(image, entry, kSpawnViewHalfAngle, 0, kSpawnSpeed, kSpawnFarRange, kSpawnNearRange);

    // The spawn entry must be complete here, because the component reads it during setup. The
    // player is placed afterwards, since the position depends on the record this returns.
    const std::uint32_t enemy = respawnEnemies(scene);
    const original::EnemyRecord record(image, enemy);
    original::WorldPlayerState& player = scene.player;
    player.x = record.x();
    player.y = 0;
    // An enemy of kind 17 at z 5000 puts the player at z 4400; one of kind 18 puts the player at z
    // 5000. The cast is needed because the subtraction is done in int.
    player.z = kind < kFirstStandingHazard ? static_cast<std::int16_t>(record.z() - kPlayerDistance) : record.z();
    scene.oldX = player.x;
    scene.oldY = player.y;
    scene.oldZ = player.z;
    // The cell index is kept in step with the position by hand, since the player was moved without
    // a tick. Adding the offsets turns world coordinates into grid coordinates, and the shift
    // turns those into a row and a column. On a grid 64 cells wide, row 9 and column 10 give 9 x
    // 64 + 10 = 586.
    const auto gridX = static_cast<std::uint32_t>(player.x + player.offsetX);
    const auto gridZ = static_cast<std::uint32_t>(player.z + player.offsetZ);
    player.cellIndex = (gridZ >> original::kCellShift) * scene.grid.width + (gridX >> original::kCellShift);
    player.health = kPlayerHealth;
    scene.playerSpeed.speed = 0;
    scene.playerYaw = 0;
    return enemy;
}

// Unlike the single-spawn fixture, this one leaves the player, the menu and the level's mechanisms
// as the load set them.
std::uint32_t loadLeaperBoxFixture(Scene& scene, std::int32_t blockHeight) {
    loadLevel(scene, kFirstLevel, false);

    const original::PlayerControlMemory image = scene.image();
    const original::LevelHeaderView header(image);
    const std::uint32_t width = header.gridWidth(), height = header.gridHeight(), cells = header.cellTable();
    for (std::uint32_t row = 0; row < height; ++row) {
        for (std::uint32_t column = 0; column < width; ++column) {
            const std::uint32_t cell = cells + GridCellLayout::kSize * (row * width + column);
            // The clearing comes before the writes below, which would otherwise be wiped again.
            image.fill(cell + kClearedFirstByte, GridCellLayout::kSize - kClearedFirstByte, 0);
            if (row == 0 || column == 0 || row + 1 == height || column + 1 == width) {
                image.write8(cell + GridCellLayout::kFlags, original::kCellBlocked);
                image.write8(cell + GridCellLayout::kType, kWallType);
            }
            image.write8(cell + GridCellLayout::kCeiling, kOpenCeiling);
            // The block: inside the grid only (a grid narrower than ten cells has none of it).
            if (row >= kBlockFirst && row <= kBlockLast && column >= kBlockFirst && column <= kBlockLast) {
                // The height counts steps of 32 units, so 4 raises the block by 128. Only the low
                // byte is kept: 256 would give a block of height 0.
                image.write8(cell + GridCellLayout::kFloor, static_cast<std::uint8_t>(blockHeight));
            }
        }
    }

    header.setU16(original::LevelHeaderLayout::kSpawnCount, 1);
    const std::uint32_t entry = header.spawnTable();  // its other bytes stay as loaded
    image.write8(entry + SpawnEntryLayout::kKind, kLeaperKind);
    image.write8(entry + SpawnEntryLayout::kColumn, kLeaperCell);
    image.write8(entry + SpawnEntryLayout::kRow, kLeaperCell);
    // Facing, counter and target are written as 0 explicitly, because this entry is not cleared
    // first and would keep the level's values.
    image.write8(entry + SpawnEntryLayout::kFacing, 0);
    image.write8(entry + SpawnEntryLayout::kStrength, kLeaperStrength);
    image.write8(entry + SpawnEntryLayout::kDropEntry, kLeaperDropEntry);
    image.write8(entry + SpawnEntryLayout::kCounter, 0);
    image.write8(entry + SpawnEntryLayout::kTarget, 0);
    writeSpawnParameters(image, entry, kLeaperViewHalfAngle, kLeaperHearing, kLeaperSpeed, kLeaperFarRange,
                         kLeaperNearRange);
    return respawnEnemies(scene);
}

}  // namespace morvath::checks
