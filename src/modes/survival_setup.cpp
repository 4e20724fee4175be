/*
 * Turns a freshly loaded level into a Survival arena by changing the Scene and its memory image
 * together. setUpSurvivalArena leads: it checks the pack against the level, places the player and
 * hands out weapons, then takes one of three ways. A kill-them-all pack is ready at once, Dirov'i
 * Ravoder seals the doors and spawns its Queens, and any other run may seat a Queen on her throne
 * before the first wave's countdown starts. A false result can leave the level partly changed, so
 * the caller has to give up the run.
 */
#include "modes/survival_setup.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "original/enemies/enemy_pool.h"
#include "original/enemies/enemy_record.h"
#include "original/enemies/spawn_entry.h"
#include "original/image/image_layout.h"
#include "original/level/level_grid.h"
#include "original/level/level_header.h"
#include "original/pickups/pickup_award.h"
#include "original/player/carried_loot.h"
#include "original/player/player_damage.h"

namespace morvath {

namespace {

using original::EnemyRecord;
using original::GridCellLayout;
using original::SpawnEntryLayout;
namespace layout = original::layout;

constexpr std::uint32_t kSpawnEntriesNeeded = 2;
// Entry 0 serves as the pattern and the five Queens take entries 1 to 5, which makes six. The
// check in setUpSurvivalArena keeps those writes within the level's spawn entries.
constexpr std::uint32_t kDirovRavoderSpawnEntriesNeeded = 6;
constexpr std::uint32_t kWeaponCount = 5;
constexpr std::uint32_t kBannerTicks = 150;
constexpr std::uint32_t kFirstWaveCountdown = 180;
constexpr std::int32_t kCellUnits = 512;
// Added to a cell's corner to reach its middle: cell 3 starts at 1536 and its middle is 1792.
constexpr std::int32_t kHalfCell = 256;
constexpr std::int16_t kStartHealth = 100;
constexpr std::uint16_t kStartImmunityTicks = 90;

// The enemy bundles a run may spawn: kinds 2..9 and 11..14 (not the Queen's 1 or the COLONIST's 10).
constexpr std::uint32_t kRunKinds[] = {2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14};

// A sealed Dirov'i Ravoder door: its cells closed for good.
constexpr std::uint8_t kSealedShape = 20;
constexpr std::uint8_t kHeightUnit = 32;

// The egg sac stands turned an eighth of a turn about the Queen; its spans are rows of 128 z
// units widened by 128 on every side.
constexpr double kCos45 = 0.7071067811865476;
constexpr double kSin45 = 0.7071067811865475;
constexpr double kSpanRow = 128.0;
constexpr double kSpanMargin = 128.0;
// The minimum starts far above and the maximum far below any real coordinate, so the first value
// replaces both. A row that no face touches keeps minimum above maximum and so holds no x at all.
constexpr double kEmptySpanMin = 1e20;
constexpr double kEmptySpanMax = -1e20;

// The Dirov'i Ravoder Queens: faster (x 165 / 128) and twice as tough.
constexpr std::int32_t kQueenSpeedFactor = 165;
constexpr std::int32_t kQueenSpeedRound = 64;
constexpr std::int32_t kQueenSpeedShift = 7;
constexpr std::int32_t kQueenHealthFactor = 2;

std::int64_t distanceSquared(ArenaCell a, ArenaCell b) {
    const std::int64_t dx = a.x - b.x;
    const std::int64_t dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// Cells lie row by row: in a grid 10 wide, x 2 and z 3 is cell 32. The range is not checked here;
// placeDirovRavoderQueens tests the bounds before it reads from the address, and findSpawnDoors
// just compares it.
std::uint32_t cellAddress(const original::LevelHeaderView& header, std::int32_t x, std::int32_t z) {
    return header.cellTable() +
           GridCellLayout::kSize * (static_cast<std::uint32_t>(z) * header.gridWidth() + static_cast<std::uint32_t>(x));
}

// Maps every pack door to the first level door on its cell; false when one has none.
bool findSpawnDoors(Scene& scene, const original::LevelHeaderView& header) {
    SurvivalState& run = scene.survival;
    run.groupDoors.clear();
    for (const ArenaDoor& door : run.pack.doors) {
        const std::uint32_t cell = cellAddress(header, door.x, door.y);
        const auto found = std::find_if(scene.doors.doors.begin(), scene.doors.doors.end(),
                                        [&](const KelvarinDoor& d) { return d.cell == cell; });
        if (found == scene.doors.doors.end()) return false;
        // An index is kept, in the order of the pack's doors.
        run.groupDoors.push_back(static_cast<std::uint32_t>(found - scene.doors.doors.begin()));
    }
    // A second pass, so that no door is changed unless each pack door has found its match.
    for (const std::uint32_t d : run.groupDoors) {
        scene.doors.doors[d].opening = 0;
        scene.doors.doors[d].holdCounter = 0;
    }
    return true;
}

// The five Queens around the player, each on the nearest free candidate cell at least five
// cells from the start and from every Queen placed before her.
bool placeDirovRavoderQueens(Scene& scene, const original::LevelHeaderView& header) {
    SurvivalState& run = scene.survival;
    const LevelPack& pack = run.pack;
    original::PlayerControlMemory mem = scene.image();

    scene.pickups.reset();
    for (const std::uint32_t d : run.groupDoors) {
        KelvarinDoor& door = scene.doors.doors[d];
        // Both values are set, so no movement is left between the last openness and this one.
        door.openness = 0;
        door.previousOpenness = 0;
        for (const std::uint32_t cell : door.cells) {
            mem.write8(cell + GridCellLayout::kType, kSealedShape);
            const std::uint8_t flags = mem.read8(cell + GridCellLayout::kFlags);
            // The flag is added with OR to keep the cell's other flags.
            mem.write8(cell + GridCellLayout::kFlags, flags | original::kCellBlocked);
            // The cell stores its ceiling in steps of 32 units, so a closed height of 128 is
            // written as 4.
            mem.write8(cell + GridCellLayout::kCeiling, static_cast<std::uint8_t>(door.closedHeight / kHeightUnit));
        }
    }

    // The pack's ammunition cells serve as the places a Queen may stand. The stable sort keeps the
    // pack's order among cells equally far away, so the same pack and level give the same
    // arrangement.
    std::vector<ArenaCell> candidates = pack.ammo;
    std::stable_sort(candidates.begin(), candidates.end(), [&](ArenaCell a, ArenaCell b) {
        return distanceSquared(a, pack.start) < distanceSquared(b, pack.start);
    });
    // The start cell goes in first, so one spacing test covers the player and the Queens alike. It
    // also makes the list's size the number of the next spawn entry, beginning at 1.
    std::vector<ArenaCell> chosen = {pack.start};
    const std::uint32_t table = header.spawnTable();
    for (const ArenaCell& c : candidates) {
        if (chosen.size() == kDirovRavoderQueens + 1) break;
        // Has to come before the occupant test, which reads the level's memory at this cell.
        if (c.x < 0 || c.z < 0 || c.x >= header.gridWidth() || c.z >= header.gridHeight()) continue;
        if (mem.read8(cellAddress(header, c.x, c.z) + GridCellLayout::kOccupant) != 0) continue;
        const bool crowded = std::any_of(chosen.begin(), chosen.end(), [&](ArenaCell other) {
            // Squares are compared, so no root is needed. With a spacing of five the limit is 25:
            // an offset of 3 and 4 cells gives 25 and passes, 4 and 2 gives 20 and is too close.
            return distanceSquared(c, other) < std::int64_t{kQueenSpacingCells} * kQueenSpacingCells;
        });
        if (crowded) continue;

        const auto n = static_cast<std::uint32_t>(chosen.size());
        std::array<std::uint8_t, SpawnEntryLayout::kSize> entry{};
        // Copies entry 0 whole, so the new entry keeps all its other settings; the cell, counter
        // and target are then replaced before the spawn uses the entry.
        mem.readBytes(table, entry);
        mem.writeBytes(table + SpawnEntryLayout::kSize * n, entry);
        const original::SpawnEntry spawn(mem, table + SpawnEntryLayout::kSize * n);
        spawn.setColumn(static_cast<std::uint8_t>(c.x));
        spawn.setRow(static_cast<std::uint8_t>(c.z));
        spawn.setCounter(0);
        spawn.setTarget(0);
        const std::uint32_t queen = scene.enemies->spawnEnemy(n);
        if (queen == 0) return false;
        const EnemyRecord record(mem, queen);
        // Adding half of 128 before the shift rounds to the nearest step: speed 100 gives 16500,
        // then 16564, and 129 after the shift.
        record.setSpeed(static_cast<std::int16_t>((record.speed() * kQueenSpeedFactor + kQueenSpeedRound) >>
                                                  kQueenSpeedShift));
        record.setHealth(static_cast<std::int16_t>(record.health() * kQueenHealthFactor));
        // Taken after the doubling, so the damage record starts from the raised health.
        run.damage[queen] = EnemyDamage{record.health(), 0};
        scene.enemies->resetEnemy(queen);
        chosen.push_back(c);
    }
    // Fails when the pack has too few cells far enough apart, even though some Queens may stand
    // already.
    if (chosen.size() < kDirovRavoderQueens + 1) return false;

    // Entry 1 is the first Queen placed and the nearest to the start, so the player begins facing
    // her. The size check above guarantees that she exists.
    scene.playerYaw = static_cast<std::int32_t>(yawTowards(double(chosen[1].x - pack.start.x) * kCellUnits,
                                                           double(chosen[1].z - pack.start.z) * kCellUnits));
    // The Queens are already standing and no countdown is set on this path, so the wave is marked
    // as under way here.
    run.wave = 1;
    run.liveEnemies = kDirovRavoderQueens;
    scene.banner = {kBannerTicks, L"DIROV'I RAVODER!"};
    return true;
}

}  // namespace

// A full turn is 4096 steps and yaw 0 looks along +z. The rounded value may be negative, and the
// mask wraps it into 0..4095: straight along +x gives -1024, which becomes 3072.
std::uint32_t yawTowards(double dx, double dz) {
    const double turns = std::atan2(-dx, dz) * 4096.0 / (2.0 * std::numbers::pi);
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(std::lround(turns))) & 0xFFF;
}

// The name "Survival" alone is put in capitals; another pack's name is shown as written. A pack
// "Colony" with 10 waves and 3 lives gives "Colony - 10 WAVES, 3 LIVES".
std::wstring survivalStartBanner(const LevelPack& pack, std::int32_t lives) {
    return (pack.name == L"Survival" ? std::wstring(L"SURVIVAL") : pack.name) + L" - " + std::to_wstring(pack.waves) +
           L" WAVES, " + std::to_wstring(lives) + L" LIVES";
}

void placeSurvivalStart(Scene& scene) {
    original::PlayerControlMemory mem = scene.image();
    const original::LevelHeaderView header(mem);
    const ArenaCell start = scene.survival.pack.start;
    const auto gridX = static_cast<std::uint32_t>(start.x * kCellUnits + kHalfCell);
    const auto gridZ = static_cast<std::uint32_t>(start.z * kCellUnits + kHalfCell);

    // The player's marker leaves the grid. A step that ended in a death (a lethal floor) moved
    // the marker in the Scene's copy without writing the copy back, so the image may still hold
    // it on the cell before: every marker goes, or the stale one would block that cell for good.
    const std::uint32_t cells = std::uint32_t{header.gridWidth()} * header.gridHeight();
    for (std::uint32_t i = 0; i < cells; ++i) {
        const std::uint32_t occupant = header.cellTable() + GridCellLayout::kSize * i + GridCellLayout::kOccupant;
        if (mem.read8(occupant) == original::kOccupantPlayer) mem.write8(occupant, 0);
        original::GridCell* copy = scene.grid.cellAtIndex(i);
        if (copy != nullptr && copy->occupant == original::kOccupantPlayer) copy->occupant = 0;
    }

    // gridX and gridZ count from the grid's corner, and taking off the origin gives the player's
    // own coordinates. The floor height below is looked up with the grid values, so the two must
    // not be mixed.
    scene.player.x = static_cast<std::int16_t>(gridX - header.gridOriginX());
    scene.player.z = static_cast<std::int16_t>(gridZ - header.gridOriginZ());
    scene.player.y = scene.grid.floorHeight(gridX, gridZ);
    scene.player.cellIndex =
        static_cast<std::uint32_t>(start.z) * header.gridWidth() + static_cast<std::uint32_t>(start.x);
    scene.player.health = kStartHealth;
    // The old position is set to the new one, so the jump to the start does not look like a step
    // across the arena.
    scene.oldX = scene.player.x;
    scene.oldY = scene.player.y;
    scene.oldZ = scene.player.z;
    scene.playerPitch = 0;
    original::CarriedLoot(mem).setHealth(kStartHealth);
    // Comes after the position, cell and health are set, since it is what carries the player into
    // the image.
    scene.writePlayerToImage();
    // Clears the one bit and keeps the player's other state flags.
    mem.write32(layout::kPlayerStateFlags, mem.read32(layout::kPlayerStateFlags) & ~original::kPlayerDead);
    // 90 ticks are three seconds at 30 ticks a second.
    mem.write16(layout::kDamagePause, kStartImmunityTicks);
}

// Spawns the throne Queen from entry 0 and holds her there, then turns the egg sac's mesh into one
// x range for each row of z. Without a mesh the Queen is still held and the result is true with
// empty spans; false means that she could not be spawned.
bool buildArenaSpans(Scene& scene) {
    SurvivalState& run = scene.survival;
    original::PlayerControlMemory mem = scene.image();
    const original::LevelHeaderView header(mem);
    const original::SpawnEntry throne(mem, header.spawnTable());
    throne.setCounter(0);
    throne.setTarget(0);
    const std::uint32_t queen = scene.enemies->spawnEnemy(0);
    if (queen == 0) return false;
    const EnemyRecord record(mem, queen);
    run.heldEnemy = queen;
    run.queenX = record.x();
    run.queenY = record.floorHeight();
    run.queenZ = record.z();
    scene.enemies->holdEnemy(queen);

    // Emptied before the early return, so an arena without an egg sac does not keep the spans of
    // the last one.
    scene.arenaSpans = ArenaSpans{};
    const std::vector<RenderVertex>& vertices = scene.eggSacVertices;
    if (vertices.empty() || scene.eggSacFaces.empty()) return true;

    std::vector<std::pair<double, double>> turned;  // (x', z') about the Queen
    turned.reserve(vertices.size());
    double minZ = kEmptySpanMin;
    double maxZ = kEmptySpanMax;
    for (const RenderVertex& v : vertices) {
        // A vertex 100 units along x from the Queen ends up about 70.7 units below her in both x
        // and z.
        const double x = v.z * kCos45 - v.x * kSin45 + run.queenX;
        const double z = -v.z * kSin45 + run.queenZ - v.x * kCos45;
        turned.emplace_back(x, z);
        minZ = std::min(minZ, z);
        maxZ = std::max(maxZ, z);
    }
    // Rounds down rather than towards zero, so z -1 falls in row -1; a plain cast would put it in
    // row 0 together with z 1.
    auto rowOf = [](double z) { return static_cast<std::int32_t>(std::floor(z / kSpanRow)); };
    // The first and last row use the same margin as the face loop below, which keeps `row -
    // firstRow` inside the vector. With z from 300 to 700 the rows run from 1 to 6.
    const std::int32_t firstRow = rowOf(minZ - kSpanMargin);
    const std::int32_t lastRow = rowOf(maxZ + kSpanMargin);
    ArenaSpans spans{firstRow, std::vector<std::pair<double, double>>(static_cast<std::size_t>(lastRow - firstRow + 1),
                                                                       {kEmptySpanMin, kEmptySpanMax})};

    for (const DisplayFace& face : scene.eggSacFaces) {
        double x0 = kEmptySpanMin, x1 = kEmptySpanMax, z0 = kEmptySpanMin, z1 = kEmptySpanMax;
        bool any = false;
        for (const std::int32_t index : {face.a, face.b, face.c, face.d}) {
            // A corner index outside the vertex list is passed over, and a face left with no
            // corner adds nothing.
            if (index < 0 || static_cast<std::size_t>(index) >= turned.size()) continue;
            const auto [x, z] = turned[static_cast<std::size_t>(index)];
            x0 = std::min(x0, x), x1 = std::max(x1, x);
            z0 = std::min(z0, z), z1 = std::max(z1, z);
            any = true;
        }
        if (!any) continue;
        // Each row the face's box touches is widened to the box's whole x range. A span therefore
        // covers at least the face's outline, and gaps between faces in one row are covered too.
        for (std::int32_t row = rowOf(z0 - kSpanMargin); row <= rowOf(z1 + kSpanMargin); ++row) {
            auto& span = spans.rows[static_cast<std::size_t>(row - firstRow)];
            span = {std::min(span.first, x0 - kSpanMargin), std::max(span.second, x1 + kSpanMargin)};
        }
    }
    scene.arenaSpans = std::move(spans);
    return true;
}

bool setUpSurvivalArena(Scene& scene) {
    SurvivalState& run = scene.survival;
    const LevelPack& pack = run.pack;
    original::PlayerControlMemory mem = scene.image();
    const original::LevelHeaderView header(mem);
    const bool dirov = pack.isQueensRevenge();

    const std::uint32_t needed = dirov ? kDirovRavoderSpawnEntriesNeeded : kSpawnEntriesNeeded;
    // The pack gives its places as cells, which fit only a grid of the size it names. These checks
    // come before anything is changed.
    if (header.gridWidth() != pack.size.width || header.gridHeight() != pack.size.height) return false;
    if (pack.isNotExterminate() && header.spawnCount() < needed) return false;
    if (!scene.enemies) return false;

    for (const std::uint32_t kind : kRunKinds) scene.enemies->loadKindBundle(kind);
    placeSurvivalStart(scene);
    scene.playerYaw = 0;

    for (const std::int32_t w : pack.weapons) {
        // A weapon number outside the table is skipped and does not fail the set-up; the test also
        // guards the index below.
        if (w < 0 || w >= static_cast<std::int32_t>(kWeaponCount)) continue;
        const WeaponHandOut& h = kSurvivalWeaponHandOut[static_cast<std::size_t>(w)];
        original::givePickup(mem, h.type, h.first, h.second);
    }
    if (dirov) {
        for (const SupplyEntry& ammo : survival::kWeaponAmmo) {
            original::givePickup(mem, ammo.item, ammo.first, ammo.second);
        }
    }
    // Comes after the hand-outs, so the rounds are taken from what the player now carries.
    scene.weapons.refreshRounds();
    const std::int32_t last = pack.weapons.empty() ? 0 : pack.weapons.back();
    // An empty list or a last number out of range falls back to weapon 0.
    scene.weapons.selectWeapon(last >= 0 && last < static_cast<std::int32_t>(kWeaponCount) ? static_cast<std::uint32_t>(last) : 0);
    run.setupPending = false;

    // This kind of run ends its set-up here: it needs no spawn doors, no Queen and no countdown.
    if (!pack.isNotExterminate()) {
        scene.banner = {kBannerTicks, pack.name + L" - KILL THEM ALL"};
        return true;
    }
    // Must come before placeDirovRavoderQueens, which seals the doors listed in groupDoors.
    if (!findSpawnDoors(scene, header)) return false;
    if (dirov) return placeDirovRavoderQueens(scene, header);

    if (pack.queen && !buildArenaSpans(scene)) return false;
    // Replaces the yaw of 0 set earlier, so that the player starts out facing the throne.
    if (run.heldEnemy != 0) {
        const EnemyRecord queen(mem, run.heldEnemy);
        scene.playerYaw = static_cast<std::int32_t>(
            yawTowards(double(queen.x()) - scene.player.x, double(queen.z()) - scene.player.z));
    }
    // 180 ticks give the player six seconds before the first wave.
    run.betweenWaveCountdown = kFirstWaveCountdown;
    scene.placeSurvivalSupplies(true);
    scene.banner = {kBannerTicks, survivalStartBanner(pack, run.lives)};
    return true;
}

}  // namespace morvath
