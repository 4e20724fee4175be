/*
 * Turns the level's object entries into records in the image, marks the grid cells they stand in
 * and later carries out their destruction. Loading plans the objects first and writes afterwards,
 * and it keeps the image handle the other methods work on, so it has to run before them. A
 * destruction is delayed: the tick counts a flagged record's countdown to zero and only then frees
 * the cells, updates the tallies and calls the hooks. One number serves as entry index, record
 * index and position in the destroyed flags, so a snapshot can be a plain row of flags.
 */
#include "world/level/level_objects.h"

#include <algorithm>
#include <stdexcept>

#include "original/image/image_layout.h"
#include "original/level/level_definition.h"
#include "original/level/level_grid.h"
#include "original/level/level_header.h"
#include "original/level/object_record.h"

namespace morvath {

namespace {

using original::GridCellLayout;
using original::ImageGrid;
using original::ObjectEntryLayout;
using original::ObjectRecordView;
using original::PlayerControlMemory;
namespace layout = original::layout;
namespace lo = level_object;

constexpr std::uint32_t kHalfCell = original::kCellSize / 2;

std::uint32_t recordAddress(std::uint32_t index) {
    return original::objectRecordAddress(layout::kObjectTable, index);
}

// The cells an object covers, from its top-left cell: width × depth for walls, else one cell.
// Cells outside the grid are left out.
template <typename Visit>
void forEachFootprintCell(const ImageGrid& grid, std::uint32_t column, std::uint32_t row, std::uint8_t type,
                          std::uint32_t widthCells, std::uint32_t depthCells, Visit&& visit) {
    // Only walls use the stored width and depth; a crate covers one cell whatever its entry says.
    if (!lo::isWall(type)) widthCells = depthCells = 1;
    for (std::uint32_t i = 0; i < depthCells; ++i) {
        for (std::uint32_t j = 0; j < widthCells; ++j) {
            // A wall 3 cells wide at column 8 of a 10-wide grid visits columns 8 and 9. Without
            // the test, column 10 would land on the first cell of the next row.
            if (column + j < grid.width && row + i < grid.height) visit(grid.cellAddress(column + j, row + i));
        }
    }
}

void addToU16(PlayerControlMemory mem, std::uint32_t address, std::uint16_t amount) {
    mem.write16(address, static_cast<std::uint16_t>(mem.read16(address) + amount));
}

// One object entry as the level stores it.
struct ObjectEntry {
    std::uint8_t column, row, type, flags, hitPoints, contents, secondContents, widthCells, depthCells;
    std::uint16_t firstTextureGroup, textureGroupCount, facing;

    static ObjectEntry read(PlayerControlMemory mem, std::uint32_t e) {
        using L = ObjectEntryLayout;
        // The values fill the members in declaration order. Most are plain bytes, so reordering
        // the members without this list would mix them up with no compile error.
        return {mem.read8(e + L::kColumn),         mem.read8(e + L::kRow),        mem.read8(e + L::kType),
                mem.read8(e + L::kFlags),          mem.read8(e + L::kHitPoints),  mem.read8(e + L::kContents),
                mem.read8(e + L::kSecondContents), mem.read8(e + L::kWidthCells), mem.read8(e + L::kDepthCells),
                mem.read16(e + L::kFirstTextureGroup), mem.read16(e + L::kTextureGroupCount),
                mem.read16(e + L::kFacing)};
    }
};

// What the writing pass of load needs for one object, gathered while nothing has been changed yet.
struct PlannedObject {
    std::uint32_t index;
    ObjectEntry entry;
    std::uint32_t cell;
    std::uint8_t floor;
    bool marksCells;
};

}  // namespace

void LevelObjects::load(PlayerControlMemory mem, bool skipType21Cells) {
    const original::LevelHeaderView header(mem);
    const ImageGrid grid(mem);
    const std::uint32_t count = header.objectCount();
    const std::uint32_t table = header.objectTable();

    // Read everything first, so that a table or grid reaching outside the image throws before
    // the image or this component has changed.
    std::vector<PlannedObject> planned;
    for (std::uint32_t n = 0; n < count; ++n) {
        const ObjectEntry e = ObjectEntry::read(mem, table + original::LevelDefinitionLayout::kObjectSize * n);
        // A skipped entry still uses up its number, so the records keep the numbering of the
        // level's table and leave gaps.
        if (!lo::isCatalogued(e.type)) continue;
        const std::uint32_t cell = grid.cellAddress(e.column, e.row);
        const std::uint8_t floor = mem.read8(cell + GridCellLayout::kFloor);
        const bool marks = !(skipType21Cells && e.type == lo::kSeismicWall);
        if (marks) {
            forEachFootprintCell(grid, e.column, e.row, e.type, e.widthCells, e.depthCells,
                                 [&](std::uint32_t c) { mem.check(c + GridCellLayout::kOccupant, 1); });
        }
        planned.push_back({n, e, cell, floor, marks});
    }
    // Indices rise through the plan, so the last record is the one that reaches furthest into the
    // image.
    if (!planned.empty()) mem.check(recordAddress(planned.back().index), original::ObjectRecordLayout::kSize);

    memory = mem;
    explosions.clear();
    catalogue.clear();
    // Sized by all entries, not just the catalogued ones, because the flags are looked up by entry
    // index.
    destroyed.assign(count, false);
    destroyedCount = 0;
    barrelsDestroyed = 0;

    for (const PlannedObject& p : planned) {
        const ObjectEntry& e = p.entry;
        catalogue.push_back(p.index);
        const ObjectRecordView o(mem, recordAddress(p.index));
        o.setType(e.type);
        const bool fixture = e.type >= lo::kFixtureFirst;
        // Fixtures begin with the destroyed flag set and, below, a countdown of 0. The tick passes
        // over that pair, so they are never carried through destroy.
        o.setFlags(static_cast<std::uint8_t>(e.flags | (fixture ? original::kObjectFlagDestroyed : 0)));
        o.setHitPoints(static_cast<std::int16_t>(e.hitPoints * ObjectEntryLayout::kHitPointUnit));
        o.setContents(e.contents);
        o.setSecondContents(e.secondContents);
        o.setIndex(static_cast<std::uint8_t>(p.index));
        o.setCountdown(0);
        o.setWidthCells(e.widthCells);
        o.setDepthCells(e.depthCells);
        o.setDirection(e.facing);
        o.setFirstTextureGroup(e.firstTextureGroup);
        o.setTextureGroupCount(e.textureGroupCount);
        // The centre of the cell relative to the grid origin: column 0 gives half a cell minus
        // originX.
        o.setX(static_cast<std::int16_t>(e.column * original::kCellSize + kHalfCell - grid.originX));
        o.setZ(static_cast<std::int16_t>(e.row * original::kCellSize + kHalfCell - grid.originZ));
        o.setY(static_cast<std::int16_t>(p.floor * original::kHeightUnit));
        o.setCell(p.cell);

        // One 16-bit counter per type, so type 20 is counted at offset 40 of the totals.
        if (!fixture) addToU16(mem, header.fieldAddress(original::LevelHeaderLayout::kTotals + 2 * e.type), 1);
        if (!p.marksCells) continue;
        forEachFootprintCell(grid, e.column, e.row, e.type, e.widthCells, e.depthCells, [&](std::uint32_t c) {
            // Where footprints overlap, the later entry owns the cell.
            mem.write8(c + GridCellLayout::kOccupant, e.type);
            mem.write8(c + GridCellLayout::kOccupantIndex, static_cast<std::uint8_t>(p.index));
        });
    }
}

void LevelObjects::tick() {
    // Ageing comes before the destructions below, so a record added in this tick leaves it with
    // age 0. It is kept through age 17 and dropped on the 18th tick after it was added.
    for (ExplosionRecord& r : explosions) ++r.age;
    std::erase_if(explosions, [](const ExplosionRecord& r) { return r.age > lo::kExplosionLifetime; });

    // The hooks may reach back into this component, so the catalogue and the flags are read
    // afresh for every object.
    for (std::size_t k = 0; k < catalogue.size(); ++k) {
        const std::uint32_t n = catalogue[k];
        // The flag keeps an object from being destroyed twice. The size test matters because a
        // hook can change the vectors during the loop.
        if (n >= destroyed.size() || destroyed[n]) continue;
        const ObjectRecordView o(memory, recordAddress(n));
        // A destruction is pending only with both the flag set and a countdown above 0. A
        // countdown of 1 is carried out in this tick, one of 3 on the third tick.
        if (!(o.flags() & original::kObjectFlagDestroyed) || o.countdown() == 0) continue;
        o.setCountdown(static_cast<std::uint8_t>(o.countdown() - 1));
        if (o.countdown() > 0) continue;
        destroy(n, o.address());
    }
}

// Carries out one destruction. The flag, the cells and the counters are settled before the first
// hook runs, so a hook that reaches back in finds this object already gone and its cells free.
void LevelObjects::destroy(std::uint32_t n, std::uint32_t object) {
    const ObjectRecordView o(memory, object);
    const std::uint8_t type = o.type();
    const std::uint8_t blast = type == lo::kBarrel ? 1 : 0;
    explosions.push_back({.x = o.x(), .y = o.y(), .z = o.z(), .age = 0, .blast = blast});
    destroyed[n] = true;
    clearCells(object);
    ++destroyedCount;
    if (type != lo::kUntalliedWall) addToU16(memory, layout::kTallies + 2 * type, 1);

    if (lo::isWall(type) && textureHook) {
        // With first group 12 and a count of 3, groups 12, 13 and 14 each advance by 1.
        for (std::uint32_t i = 0; i < o.textureGroupCount(); ++i) textureHook(1, o.firstTextureGroup() + i);
    }
    if (type == lo::kBarrel) {
        ++barrelsDestroyed;
        if (soundHook) soundHook(lo::kBarrelSound);
        if (routineHook) routineHook(object, o.cell());
        // A barrel ends here, so whatever contents its record names are not released.
        return;
    }
    if (soundHook) soundHook(type == lo::kUntalliedWall ? lo::kCrumbleSound : lo::kBreakSound);
    if (o.contents() != lo::kNoContents) {
        // The flag decides what the first contents number means: an enemy or a placement entry. A
        // flagged object with no enemy hook releases nothing rather than falling back to a pickup.
        if (o.flags() & original::kObjectFlagEnemyContents) {
            if (enemySpawnHook) enemySpawnHook(object, o.contents());
        } else if (pickupHook) {
            pickupHook(object, o.contents());
        }
    }
    // The second contents are a pickup even when the flag marks the first as an enemy.
    if (o.secondContents() != lo::kNoContents && pickupHook) pickupHook(object, o.secondContents());
}

void LevelObjects::clearCells(std::uint32_t object) {
    const ObjectRecordView o(memory, object);
    const ImageGrid grid(memory);
    const std::uint32_t cell = o.cell();
    // The width test also protects the division and remainder below from a zero divisor.
    if (grid.width == 0 || cell < grid.cellTable) return;  // no cell of the grid
    // The record holds only a cell address, so column and row are worked back from it: in a grid
    // 10 wide, index 23 is column 3 of row 2. Only the occupant byte is zeroed; the occupant index
    // keeps its old value.
    const std::uint32_t index = (cell - grid.cellTable) / GridCellLayout::kSize;
    forEachFootprintCell(grid, index % grid.width, index / grid.width, o.type(), o.widthCells(), o.depthCells(),
                         [&](std::uint32_t c) { memory.write8(c + GridCellLayout::kOccupant, 0); });
}

std::vector<std::uint8_t> LevelObjects::snapshot() const {
    std::vector<std::uint8_t> bytes(destroyed.size());
    // The flags are a packed vector of bools, so each is widened to a byte of its own.
    for (std::size_t n = 0; n < destroyed.size(); ++n) bytes[n] = destroyed[n] ? 1 : 0;
    return bytes;
}

void LevelObjects::checkRestore(std::span<const std::uint8_t> bytes) const {
    if (bytes.size() != destroyed.size()) throw std::runtime_error("Co-op object catalogue differs");
    // The bytes come from a peer or a replay file: a bad one rejects the whole snapshot.
    if (std::any_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b > 1; })) {
        throw std::runtime_error("Invalid co-op object flag");
    }
}

void LevelObjects::restore(std::span<const std::uint8_t> bytes) {
    checkRestore(bytes);
    // Only the flags change here. Records, grid cells, counters and tallies stay as they are, and
    // no hook is called; the tick then skips the objects flagged as destroyed.
    for (std::size_t n = 0; n < bytes.size(); ++n) destroyed[n] = bytes[n] == 1;
}

}  // namespace morvath
