#pragma once
// The level's destructible objects: crates and lockers that break and release what they hold,
// barrels that blow up, walls that crumble, and fixtures that never break. Load turns the level's
// object entries into object records of the image and marks the cells they stand in; each tick
// carries out the destructions the damage routine has started (debris or blast, freed cells,
// tallies, texture groups, sounds, contents). The destroyed flags travel in co-op snapshots and
// replay frames.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "original/image/player_control_memory.h"
#include "original/level/object_record.h"

namespace morvath {

// A blast or debris effect the renderer draws by age, 20 bytes; copied byte for byte into co-op
// snapshots, so the layout is fixed.
struct ExplosionRecord {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;
    std::int32_t age = 0;          // ticks, 0 when added
    std::uint8_t blast = 0;        // 1 a blast, 0 the debris of a broken object
    std::uint8_t zero[3] = {0, 0, 0};
};
static_assert(sizeof(ExplosionRecord) == 20);
static_assert(offsetof(ExplosionRecord, age) == 12 && offsetof(ExplosionRecord, blast) == 16);

// Object types (record +24) and what this component does with them; the panels belong to the
// level logic.
namespace level_object {
inline constexpr std::uint8_t kCrate = 20;
inline constexpr std::uint8_t kSeismicWall = 21;  // a wall only a seismic charge breaks
inline constexpr std::uint8_t kBarrel = 23;
inline constexpr std::uint8_t kLocker = 25;
inline constexpr std::uint8_t kUntalliedWall = 28;  // crumbles without counting towards the objectives
inline constexpr std::uint8_t kBlastableWall = 29;
inline constexpr std::uint8_t kFixtureFirst = 33;  // 33..37: spent from the start, never destroyed
inline constexpr std::uint8_t kLastType = 37;

inline constexpr std::uint8_t kNoContents = 255;
inline constexpr std::uint32_t kBreakSound = 41;
inline constexpr std::uint32_t kBarrelSound = 33;
inline constexpr std::uint32_t kCrumbleSound = 108;  // the untallied wall
inline constexpr std::int32_t kExplosionLifetime = 17;  // ticks an explosion record is drawn

// Types 20..37 except the panels.
constexpr bool isCatalogued(std::uint8_t type) {
    return type >= kCrate && type <= kLastType && !original::object_type::isPanel(type);
}
// Walls fill width × depth cells; everything else its own cell.
constexpr bool isWall(std::uint8_t type) {
    return type == kSeismicWall || type == kUntalliedWall || type == kBlastableWall;
}
}  // namespace level_object

class LevelObjects {
public:
    std::vector<ExplosionRecord> explosions;
    std::vector<std::uint32_t> catalogue;  // entry indices turned into records, in entry order
    std::function<void(std::uint32_t object, std::uint32_t entry)> pickupHook;      // release a placement entry
    std::function<void(std::uint32_t object, std::uint32_t entry)> enemySpawnHook;  // release an enemy
    std::function<void(std::uint32_t object, std::uint32_t cell)> routineHook;      // a barrel's blast
    std::function<void(std::uint32_t amount, std::uint32_t group)> textureHook;     // advance a texture group
    std::function<void(std::uint32_t sound)> soundHook;
    std::uint32_t destroyedCount = 0;    // since load
    std::uint32_t barrelsDestroyed = 0;  // since load
    original::PlayerControlMemory memory;
    std::vector<bool> destroyed;  // one per level object entry, set once its destruction is carried out

    // Builds the records and marks the cells from the level's object entries. With
    // `skipType21Cells` (one level whose seismic walls are walked through) those walls count but
    // mark no cell. Every entry and cell is read before anything is written: a table that reaches
    // outside the image throws std::out_of_range and changes nothing.
    void load(original::PlayerControlMemory mem, bool skipType21Cells);
    void tick();

    bool isIntact(std::uint32_t index) const { return index < destroyed.size() && !destroyed[index]; }
    // Frees the grid cells of the object record at that image offset.
    void clearCells(std::uint32_t object);

    // One byte per destroyed flag, 0 or 1.
    std::vector<std::uint8_t> snapshot() const;
    // Sets the destroyed flags from such bytes (a co-op peer or a replay file). The whole vector is
    // checked first (checkRestore), and a refused one changes nothing.
    void restore(std::span<const std::uint8_t> bytes);
    // Throws what restore would for these bytes: "Co-op object catalogue differs" (another count
    // than the level's objects) or "Invalid co-op object flag" (a byte above 1).
    void checkRestore(std::span<const std::uint8_t> bytes) const;

private:
    void destroy(std::uint32_t index, std::uint32_t object);
};

}  // namespace morvath
