/*
 * Turns a level definition lying in the image into tables the other routines can use, and offers
 * each step as a hooked routine. initLevelHeader copies the counts, derives the table addresses,
 * has linkLevelGeometry replace indices with image offsets, caps the counts and finally has the
 * door and lift floors set. prepareLevelCells is a separate pass that resets the cells' occupants
 * and flags. All state lives in image memory and is rewritten in place, so linking and the lift
 * pass must run just once on a freshly loaded definition.
 */
#include "original/level/level_loading.h"

#include <algorithm>
#include <array>

#include "original/image/image_layout.h"
#include "original/level/level_definition.h"
#include "original/level/level_grid.h"
#include "original/level/level_header.h"

namespace morvath::original {

namespace {

using H = LevelHeaderLayout;
using D = LevelDefinitionLayout;

// These adapters unpack the hook call: a0 carries the header or table address, a1 the record
// count, cut to 16 bits. The level-wide door and lift routines take no arguments, and all of them
// return 0.
PlayerControlResult runLinkLevelGeometry(const HookCall& c) { linkLevelGeometry(c.mem, c.a0); return 0; }
PlayerControlResult runInitLevelHeader(const HookCall& c) {
    // The console routine calls routines of its own layer: it runs over a fresh copy of the layer.
    const OriginalHook self = withLevelLoading(c.chain);
    initLevelHeader(c.mem, c.a0, self);
    return 0;
}
PlayerControlResult runPrepareLevelCells(const HookCall& c) { prepareLevelCells(c.mem, c.a0); return 0; }
PlayerControlResult runSetDoorFloors(const HookCall& c) {
    setDoorFloors(c.mem, c.a0, static_cast<std::uint16_t>(c.a1));
    return 0;
}
PlayerControlResult runSetLevelDoorFloors(const HookCall& c) { setLevelDoorFloors(c.mem); return 0; }
PlayerControlResult runSetLiftFloors(const HookCall& c) {
    setLiftFloors(c.mem, c.a0, static_cast<std::uint16_t>(c.a1));
    return 0;
}
PlayerControlResult runSetLevelLiftFloors(const HookCall& c) { setLevelLiftFloors(c.mem); return 0; }

// Every routine id this layer answers.
constexpr std::array<HookEntry, 7> kLevelLoadingTable = {{
    {kRoutineLinkLevelGeometry, runLinkLevelGeometry},
    {kRoutineInitLevelHeader, runInitLevelHeader},
    {kRoutinePrepareLevelCells, runPrepareLevelCells},
    {kRoutineSetDoorFloors, runSetDoorFloors},
    {kRoutineSetLevelDoorFloors, runSetLevelDoorFloors},
    {kRoutineSetLiftFloors, runSetLiftFloors},
    {kRoutineSetLevelLiftFloors, runSetLevelLiftFloors},
}};

constexpr std::uint8_t kDefaultHeadroom = 48;  // a missing ceiling lies 1536 units above the floor

// The walk the door and lift routines share: note the table and count in the routine's own
// copies, then hand every record the floor byte of the cell its column and row bytes name. That
// cell is not range-tested against the grid: only the image bounds apply.
template <typename SetFloor>
void walkRecordFloors(PlayerControlMemory mem, std::uint32_t table, std::uint16_t count, std::uint32_t recordSize,
                      std::uint32_t tableCopy, std::uint32_t countCopy, SetFloor setFloor) {
    // Both copies are written before the loop, so a count of 0 still updates them.
    mem.write32(tableCopy, table);
    mem.write16(countCopy, count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t record = table + recordSize * i;
        const std::uint32_t column = mem.read8(record);
        const std::uint32_t row = mem.read8(record + 1);
        // Grid width and cell table come from fixed image locations, not from a header passed in.
        // With width 64, column 3 and row 2 name cell 131, which lies 2096 bytes into the table.
        const std::uint32_t width = mem.read16(layout::kGridWidth);
        const std::uint32_t cell = mem.read32(layout::kGridCellTable) + GridCellLayout::kSize * (column + row * width);
        setFloor(record, mem.read8(cell + GridCellLayout::kFloor));
    }
}

}  // namespace

OriginalHook withLevelLoading(const OriginalHook& next) { return makeHookLayer(kLevelLoadingTable, next); }

void initLevelHeader(PlayerControlMemory mem, std::uint32_t header, const OriginalHook& chain) {
    const LevelHeaderView h(mem, header);
    // The header must already hold the definition's address, because nothing here sets that field
    // and every copy below reads through it.
    const std::uint32_t def = h.definition();

    mem.fill(header + H::kTotals, 2 * H::kTotalCount, 0);

    struct Copy { std::uint32_t from, to; };
    static constexpr Copy kWords[] = {
        {D::kVertexCount, H::kVertexCount},     {D::kFaceCount, H::kFaceCount},
        {D::kGridWidth, H::kGridWidth},         {D::kGridHeight, H::kGridHeight},
        {D::kStartColumn, H::kStartColumn},     {D::kStartRow, H::kStartRow},
        {D::kSpawnCount, H::kSpawnCount},       {D::kPickupPlacementCount, H::kPickupPlacementCount},
        {D::kObjectCount, H::kObjectCount},     {D::kDoorCount, H::kDoorCount},
        {D::kLiftCount, H::kLiftCount},         {D::kStartDirection, H::kStartDirection},
        {D::kTextureGroupCount, H::kTextureGroupCount}, {D::kTextureCommandCount, H::kTextureCommandCount},
    };
    for (const Copy& c : kWords) h.setU16(c.to, mem.read16(def + c.from));
    // These two counts are single bytes in the definition but words in the header, so they can't
    // join the word list above.
    h.setU16(H::kWaypointCount, mem.read8(def + D::kWaypointCount));
    h.setU16(H::kLightCount, mem.read8(def + D::kLightCount));
    h.setU8(H::kActionCount, mem.read8(def + D::kActionCount));
    h.setU8(H::kCommandCount, mem.read8(def + D::kCommandCount));
    h.setU32(H::kDefinitionWord, mem.read32(def + D::kDefinitionWord));

    // Table addresses in definition order, from the counts before any cap, so that a count
    // above its cap still steps over its whole table.
    const std::uint32_t width = h.gridWidth();
    const std::uint32_t height = h.gridHeight();
    std::uint32_t at = def + D::kHeaderSize;
    // Stores the running address in the field, then steps over that table. The calls below must
    // therefore follow the order of the tables in the definition, as a swapped pair would misplace
    // both. An empty table shares its address with the next one.
    auto place = [&](std::uint32_t field, std::uint32_t recordSize, std::uint32_t count) {
        h.setU32(field, at);
        at += recordSize * count;
    };
    place(H::kVertexTable, D::kVertexSize, h.vertexCount());
    place(H::kFaceTable, D::kFaceSize, h.faceCount());
    place(H::kCellTable, D::kCellSize, width * height);
    place(H::kWaypointTable, D::kWaypointSize, h.waypointCount());
    place(H::kSpawnTable, D::kSpawnSize, h.spawnCount());
    place(H::kPickupPlacementTable, D::kPickupPlacementSize, h.pickupPlacementCount());
    place(H::kObjectTable, D::kObjectSize, h.objectCount());
    place(H::kDoorTable, D::kDoorSize, h.doorCount());
    place(H::kLiftTable, D::kLiftSize, h.liftCount());
    place(H::kActionTable, D::kActionSize, h.actionCount());
    place(H::kCommandTable, D::kCommandSize, h.commandCount());
    place(H::kLightTable, D::kLightSize, h.lightCount());
    place(H::kTextureGroupTable, D::kTextureGroupSize, h.textureGroupCount());
    h.setU32(H::kTextureCommandTable, at);

    // The origin is half the grid's extent, since a cell spans 512 units, so world 0 falls in the
    // middle. A width of 64 gives 16384, and world x = -16384 maps to grid coordinate 0. The field
    // holds 16 bits, enough for widths up to 255.
    h.setU16(H::kGridOriginX, static_cast<std::uint16_t>(width << 8));
    h.setU16(H::kGridOriginZ, static_cast<std::uint16_t>(height << 8));

    // Linking reads the cell, face and vertex tables from the header, so it has to follow the
    // placement above.
    linkLevelGeometry(mem, header);

    auto cap16 = [&](std::uint32_t field, std::uint16_t limit) { h.setU16(field, std::min(h.u16(field), limit)); };
    auto cap8 = [&](std::uint32_t field, std::uint8_t limit) { h.setU8(field, std::min(h.u8(field), limit)); };
    // Capping only lowers the count that later readers see. With 200 spawns the pickup table still
    // starts after all 200 records, while the spawn count reads 128.
    cap16(H::kSpawnCount, H::kMaxSpawns);
    cap16(H::kPickupPlacementCount, H::kMaxPickupPlacements);
    cap16(H::kObjectCount, H::kMaxObjects);
    cap16(H::kDoorCount, H::kMaxDoors);
    cap16(H::kLiftCount, H::kMaxLifts);
    cap16(H::kTextureGroupCount, H::kMaxTextureGroups);
    cap8(H::kActionCount, H::kMaxActions);
    cap8(H::kCommandCount, H::kMaxCommands);

    PlayerControlMemory view = mem;
    // These run after the caps, and so handle at most 64 doors and 32 lifts when this is the
    // image's own header. They are passed no header address and read the one at the default
    // offset. Going through the chain lets the hook layer choose which implementation answers.
    chain(view, kRoutineSetLevelDoorFloors, 0, 0, 0);
    chain(view, kRoutineSetLevelLiftFloors, 0, 0, 0);
}

// Rewrites indices as image offsets in the same fields, with nothing to mark them as done. A
// second run would treat offsets as indices and swap the face bytes back.
void linkLevelGeometry(PlayerControlMemory mem, std::uint32_t header) {
    const LevelHeaderView h(mem, header);
    const std::uint32_t cellCount = std::uint32_t{h.gridWidth()} * h.gridHeight();
    const std::uint32_t cellTable = h.cellTable();
    const std::uint32_t faceTable = h.faceTable();
    const std::uint32_t vertexTable = h.vertexTable();

    for (std::uint32_t i = 0; i < cellCount; ++i) {
        const std::uint32_t address = cellTable + GridCellLayout::kSize * i;
        GridCell cell = readGridCell(mem, address);
        const auto faceIndex = static_cast<std::int32_t>(cell.face);
        cell.face = faceIndex < 0 ? 0 : faceTable + D::kFaceSize * cell.face;
        // A ceiling byte of 0 means none was given. Floor 10 gets ceiling 58, that is 320 and 1856
        // units. The sum fits the byte for floors up to 207.
        if (cell.ceiling == 0) cell.ceiling = static_cast<std::uint8_t>(cell.floor + kDefaultHeadroom);
        writeGridCell(mem, address, cell);
    }

    const std::uint32_t faceCount = h.faceCount();
    if (faceCount < 2) return;
    // The last face keeps its indices, as the console game leaves it.
    for (std::uint32_t k = 0; k + 1 < faceCount; ++k) {
        const std::uint32_t face = faceTable + D::kFaceSize * k;
        for (std::uint32_t ref : {FaceRecordLayout::kVertex0, FaceRecordLayout::kVertex1, FaceRecordLayout::kVertex2}) {
            mem.write32(face + ref, vertexTable + D::kVertexSize * mem.read32(face + ref));
        }
        // A negative fourth reference is no table index and is left as it is, so later readers can
        // still tell it from an offset.
        const std::int32_t fourth = mem.readI32(face + FaceRecordLayout::kVertex3);
        if (fourth >= 0) {
            mem.write32(face + FaceRecordLayout::kVertex3, vertexTable + D::kVertexSize * static_cast<std::uint32_t>(fourth));
        }
        // Exchanges the shade and light bytes; the old shade is saved first because the next write
        // overwrites it.
        const std::uint8_t shade = mem.read8(face + FaceRecordLayout::kShade);
        mem.write8(face + FaceRecordLayout::kShade, mem.read8(face + FaceRecordLayout::kLight));
        mem.write8(face + FaceRecordLayout::kLight, shade);
    }
}

void prepareLevelCells(PlayerControlMemory mem, std::uint32_t header) {
    const LevelHeaderView h(mem, header);
    const std::uint32_t cellCount = std::uint32_t{h.gridWidth()} * h.gridHeight();
    const std::uint32_t cellTable = h.cellTable();
    std::uint8_t highestSecret = 0;
    for (std::uint32_t i = 0; i < cellCount; ++i) {
        const std::uint32_t address = cellTable + GridCellLayout::kSize * i;
        GridCell cell = readGridCell(mem, address);
        cell.occupant = 0;
        cell.occupantIndex = 0;
        // Replaces the whole flags byte, so visited marks go too. Only types 1 and 20 to 24 become
        // blocked; diagonals stay enterable, and moveAxis keeps bodies out of their solid half.
        cell.flags = cell_type::isWall(cell.type) ? kCellBlocked : 0;
        highestSecret = std::max(highestSecret, cell.secretArea);
        writeGridCell(mem, address, cell);
    }
    mem.fill(layout::kSecretsFound, 256, 0);
    // Has to follow the fill, which would otherwise clear this first byte again.
    mem.write8(layout::kSecretsFound, 255);
    // Stores the highest area number, not how many areas exist: areas 1, 2 and 5 give 5.
    h.setU16(H::kSecretCount, highestSecret);
}

void setDoorFloors(PlayerControlMemory mem, std::uint32_t table, std::uint16_t count) {
    walkRecordFloors(mem, table, count, D::kDoorSize, layout::kDoorTableCopy, layout::kDoorCountCopy,
                     [&](std::uint32_t record, std::uint8_t floor) {
                         // A plain overwrite, so repeating the door pass gives the same result as
                         // long as the cell floors are unchanged.
                         mem.write8(record + DoorEntryLayout::kClosedHeight, floor);
                     });
}

void setLevelDoorFloors(PlayerControlMemory mem) {
    const LevelHeaderView h(mem);
    const std::uint16_t count = h.doorCount();
    // Without doors the image's table and count copies keep their old values, unlike in the lift
    // version below, which writes them even for a count of 0.
    if (count != 0) setDoorFloors(mem, h.doorTable(), count);
}

void setLiftFloors(PlayerControlMemory mem, std::uint32_t table, std::uint16_t count) {
    walkRecordFloors(mem, table, count, D::kLiftSize, layout::kLiftTableCopy, layout::kLiftCountCopy,
                     [&](std::uint32_t record, std::uint8_t floor) {
                         mem.write8(record + LiftEntryLayout::kStop0, floor);
                         // The upper stop is stored as a raise over the floor; it wraps past 255 as on the console.
                         mem.write8(record + LiftEntryLayout::kStop1,
                                    static_cast<std::uint8_t>(mem.read8(record + LiftEntryLayout::kStop1) + floor));
                     });
}

void setLevelLiftFloors(PlayerControlMemory mem) {
    const LevelHeaderView h(mem);
    setLiftFloors(mem, h.liftTable(), h.liftCount());
}

}  // namespace morvath::original
