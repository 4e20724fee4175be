/*
 * Builds levels with LevelBuilder, places them in a mapped image and checks what the loading
 * routines leave there. The header routine must run first: it turns the counts of the definition
 * into table addresses, links cells and faces, and has the door and lift floors set. The cell
 * preparation then relies on that header to reset run-time bytes, mark walls and find the highest
 * secret number. Some tests go through the hook layer, which answers the loading routines and
 * forwards other ids, and some call the routines directly to control what the image holds
 * beforehand.
 */
#include "original/level/level_loading.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <vector>

#include "core/form_chunks.h"
#include "fixtures/level_builder.h"
#include "fixtures/scripted_routines.h"
#include "original/image/image_layout.h"
#include "original/level/level_definition.h"
#include "original/level/level_grid.h"
#include "original/level/level_header.h"

namespace morvath::original {
namespace {

using fixtures::LevelBuilder;
using H = LevelHeaderLayout;
using D = LevelDefinitionLayout;

// Places the level and runs the header routine through the layer, as the level load does.
struct Loaded {
    MappedGameData image;
    PlayerControlMemory mem = image.view();
    fixtures::ScriptedRoutines inner;  // the innermost function: records what reaches it, answers 0
    LevelHeaderView header{mem};

    // The order is fixed: the definition must be in the image before the header routine reads it,
    // and the cell preparation needs the table address and grid size that the header routine fills
    // in. Passing prepare as false leaves the cells as the header routine left them.
    explicit Loaded(const LevelBuilder& level, bool prepare = true) {
        level.place(mem);
        const OriginalHook chain = withLevelLoading(inner.hook());
        chain(mem, kRoutineInitLevelHeader, H::kImageOffset, 0, 0);
        if (prepare) chain(mem, kRoutinePrepareLevelCells, H::kImageOffset, 0, 0);
    }
    // Cell records are 16 bytes, stored row by row. The table address and width come from the
    // loaded header, so this works only after the header routine has run.
    GridCell cell(int column, int row) const {
        return readGridCell(mem, header.cellTable() + 16u * (column + row * header.gridWidth()));
    }
};

TEST(LevelBuilderTest, ComputesCountsAndTheSizeRule) {
    const auto level = LevelBuilder()
                           .grid({"###", "#.#"})
                           .waypoint({}).waypoint({})
                           .spawn({})
                           .pickup({}).pickup({}).pickup({})
                           .object({})
                           .door({}).door({})
                           .lift({})
                           .action({}).command({}).command({})
                           .light({})
                           .textureGroup({}).textureCommand({}).textureCommand({}).textureCommand({});
    const auto map0 = level.map0();
    const auto counts = LevelDefinitionCounts::fromHeader(map0);
    // The counts alone must give the size of the whole definition, because the header routine
    // finds the tables by adding up record sizes.
    EXPECT_EQ(counts.definitionSize(), map0.size());

    // No vertex or face is added above, so the builder supplies a square of four vertices and one
    // face. It also appends a last face, because the loader does not link the final face record,
    // which makes two.
    struct Field { const char* name; std::uint32_t value, expected; } fields[] = {
        {"vertices (automatic square)", counts.vertices, 4}, {"faces (square + unread last)", counts.faces, 2},
        {"width", counts.width, 3}, {"height", counts.height, 2}, {"waypoints", counts.waypoints, 2},
        {"spawns", counts.spawns, 1}, {"pickups", counts.pickupPlacements, 3}, {"objects", counts.objects, 1},
        {"doors", counts.doors, 2}, {"lifts", counts.lifts, 1}, {"actions", counts.actions, 1},
        {"commands", counts.commands, 2}, {"lights", counts.lights, 1}, {"texture groups", counts.textureGroups, 1},
        {"texture commands", counts.textureCommands, 3},
    };
    for (const auto& f : fields) EXPECT_EQ(f.value, f.expected) << f.name;

    // The level file holds the same chunk.
    const auto chunks = parseFormChunks(level.levelFile(), "level");
    // An assertion is used here because at() on the next line would throw if the chunk were
    // absent.
    ASSERT_EQ(chunks.count("MAP0"), 1u);
    EXPECT_EQ(chunks.at("MAP0"), map0);
}

TEST(LevelBuilderTest, LegendSetsHeightsAndTypes) {
    const auto cells = LevelBuilder()
                           .legend('^', {.floor = 8, .ceiling = 60})
                           .grid({"#.^-"})
                           .editCell(1, 0, [](fixtures::CellSpec& c) { c.zone = 3; })
                           .cells();
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[0].type, cell_type::kWall);
    // A wall cell has face index -1, meaning no face, while an open cell points at face 0. The
    // loader later turns both into addresses.
    EXPECT_EQ(static_cast<std::int32_t>(cells[0].face), -1);
    EXPECT_EQ(cells[1].zone, 3);
    EXPECT_EQ(cells[1].face, 0u);
    EXPECT_EQ(cells[2].floor, 8);
    EXPECT_EQ(cells[2].ceiling, 60);
    EXPECT_EQ(cells[3].type, '-');
    // Rows of unequal length and characters that have no legend entry are both refused, so a
    // mistyped picture fails at once and does not load as a different level.
    EXPECT_THROW(LevelBuilder().grid({"##", "#"}), std::invalid_argument);
    EXPECT_THROW(LevelBuilder().grid({"#?"}), std::invalid_argument);
}

// Every count and table address the header routine fills, for a level with all tables.
TEST(LevelHeaderTest, CopiesCountsAndLaysOutTablesInDefinitionOrder) {
    // The counts differ between many neighbouring tables, so that a wrong record size or a swapped
    // pair moves an address that is checked.
    LevelBuilder level;
    level.grid({"####", "#..#", "####"}).start(1, 1, 5).definitionWord(0xCAFEF00D);
    level.waypoint({}).spawn({}).spawn({}).pickup({}).object({}).object({}).object({}).door({.column = 1, .row = 1});
    level.lift({.column = 2, .row = 1}).action({}).action({}).command({}).light({}).light({});
    level.textureGroup({}).textureCommand({});
    const Loaded loaded(level);
    const LevelHeaderView& h = loaded.header;

    const std::uint32_t base = layout::kLevelDefinition;
    std::uint32_t at = base + 36;
    // Initializers in braces are evaluated from left to right, so each += adds the size of the
    // table before it and the order of the rows must stay as it is. After the 36 header bytes, 4
    // vertices of 8 bytes put the faces at base + 68, 2 faces of 20 bytes put the cells at base +
    // 108, and 12 cells of 16 bytes put the waypoints at base + 300.
    struct Table { const char* name; std::uint32_t address, expected; } tables[] = {
        {"vertices", h.vertexTable(), at}, {"faces", h.faceTable(), at += 8 * 4},
        {"cells", h.cellTable(), at += 20 * 2}, {"waypoints", h.waypointTable(), at += 16 * 12},
        {"spawns", h.spawnTable(), at += 8 * 1}, {"pickups", h.pickupPlacementTable(), at += 20 * 2},
        {"objects", h.objectTable(), at += 8 * 1}, {"doors", h.doorTable(), at += 16 * 3},
        {"lifts", h.liftTable(), at += 8 * 1}, {"actions", h.actionTable(), at += 16 * 1},
        {"commands", h.commandTable(), at += 4 * 2}, {"lights", h.lightTable(), at += 4 * 1},
        {"texture groups", h.textureGroupTable(), at += 28 * 2},
        {"texture commands", h.textureCommandTable(), at += 4 * 1},
    };
    for (const auto& t : tables) EXPECT_EQ(t.address, t.expected) << t.name;
    // at stops at the start of the texture commands. Adding the single 4-byte command must land
    // exactly on the end of the definition, which shows that no table was left out.
    EXPECT_EQ(at + 4, base + level.map0().size());

    // The origin is half the grid size in world units, 256 for each cell of 512, so a width of 4
    // gives 1024.
    struct Count { const char* name; std::uint32_t value, expected; } counts[] = {
        {"vertices", h.vertexCount(), 4}, {"faces", h.faceCount(), 2}, {"waypoints", h.waypointCount(), 1},
        {"spawns", h.spawnCount(), 2}, {"pickups", h.pickupPlacementCount(), 1}, {"objects", h.objectCount(), 3},
        {"doors", h.doorCount(), 1}, {"lifts", h.liftCount(), 1}, {"actions", h.actionCount(), 2},
        {"commands", h.commandCount(), 1}, {"lights", h.lightCount(), 2}, {"texture groups", h.textureGroupCount(), 1},
        {"texture commands", h.textureCommandCount(), 1}, {"width", h.gridWidth(), 4}, {"height", h.gridHeight(), 3},
        {"origin x", h.gridOriginX(), 4 * 256}, {"origin z", h.gridOriginZ(), 3 * 256},
        {"start column", h.startColumn(), 1}, {"start row", h.startRow(), 1}, {"start direction", h.startDirection(), 5},
        {"definition word", h.definitionWord(), 0xCAFEF00D}, {"definition", h.definition(), base},
    };
    for (const auto& c : counts) EXPECT_EQ(c.value, c.expected) << c.name;

    // The door and lift routines ran inside the layer, not in the innermost function.
    EXPECT_TRUE(loaded.inner.calls().empty());
    // The door and lift routines store the address and count of their tables in these copies, so
    // the copies are evidence that both ran.
    EXPECT_EQ(loaded.mem.read32(layout::kDoorTableCopy), h.doorTable());
    EXPECT_EQ(loaded.mem.read16(layout::kDoorCountCopy), 1);
    EXPECT_EQ(loaded.mem.read32(layout::kLiftTableCopy), h.liftTable());
    EXPECT_EQ(loaded.mem.read16(layout::kLiftCountCopy), 1);
}

TEST(LevelHeaderTest, ZeroesTheTotals) {
    MappedGameData image;
    const PlayerControlMemory mem = image.view();
    // The nonzero pattern makes a total that was never written visible. The fill has to come
    // before place, which supplies the definition address that the header routine reads.
    mem.fill(H::kImageOffset, H::kSize, 0xAB);
    LevelBuilder().grid({"."}).place(mem);
    initLevelHeader(mem, H::kImageOffset, withLevelLoading(fixtures::ScriptedRoutines{}.hook()));
    for (std::uint32_t k = 0; k < H::kTotalCount; ++k) EXPECT_EQ(LevelHeaderView(mem).total(k), 0) << k;
    EXPECT_EQ(mem.read16(H::kImageOffset + 74), 0xABAB);  // the word after the totals is not touched
}

// Counts above their caps are capped, and the tables after them still sit where the full
// counts put them.
TEST(LevelHeaderTest, CapsCountsButKeepsTablesWhereTheFullCountsPutThem) {
    struct Case {
        const char* name;
        void (*add)(LevelBuilder&, int);
        int count;
        std::uint32_t countField;
        std::uint16_t capped;
    } cases[] = {
        {"200 pickup placements", [](LevelBuilder& b, int n) { while (n--) b.pickup({}); }, 200,
         H::kPickupPlacementCount, 128},
        {"130 spawns", [](LevelBuilder& b, int n) { while (n--) b.spawn({}); }, 130, H::kSpawnCount, 128},
        {"129 objects", [](LevelBuilder& b, int n) { while (n--) b.object({}); }, 129, H::kObjectCount, 128},
        {"70 doors", [](LevelBuilder& b, int n) { while (n--) b.door({.column = 1}); }, 70, H::kDoorCount, 64},
        {"33 lifts", [](LevelBuilder& b, int n) { while (n--) b.lift({.column = 1}); }, 33, H::kLiftCount, 32},
        {"300 texture groups", [](LevelBuilder& b, int n) { while (n--) b.textureGroup({}); }, 300,
         H::kTextureGroupCount, 256},
        {"200 actions", [](LevelBuilder& b, int n) { while (n--) b.action({}); }, 200, H::kActionCount, 128},
        {"129 commands", [](LevelBuilder& b, int n) { while (n--) b.command({}); }, 129, H::kCommandCount, 128},
    };
    // Each row adds too many records of one kind to a level that already has one command and one
    // texture command, so the command row really holds 130. The cap applies to the stored count
    // only. If the 128 kept of 200 pickups were used for the layout, the later tables would sit 72
    // * 8 = 576 bytes too early.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LevelBuilder level;
        level.grid({"#.#"}).command({.opcode = 8}).textureCommand({.key = 7, .word = 0x800B});
        c.add(level, c.count);
        const Loaded loaded(level);
        // The action and command counts are single bytes in the header and the others are 16-bit
        // words. Reading the wrong width would mix in the neighbouring field.
        const bool byteCount = c.countField == H::kActionCount || c.countField == H::kCommandCount;
        EXPECT_EQ(byteCount ? loaded.header.u8(c.countField) : loaded.header.u16(c.countField), c.capped);
        // The last table's first record is the one the builder wrote last.
        const std::uint32_t commands = loaded.header.textureCommandTable();
        EXPECT_EQ(loaded.mem.read16(commands), 7);
        EXPECT_EQ(loaded.mem.read16(commands + 2), 0x800B);
        // The texture commands are the last table, so their address depends on the full count of
        // each table before them. One 4-byte record must end exactly where the definition does.
        EXPECT_EQ(commands + 4, layout::kLevelDefinition + level.map0().size());
    }
}

// The loader replaces indices by addresses: a cell's face index is scaled by the 20-byte face
// record, a face's vertex index by the 8-byte vertex. An index of -1 becomes 0 in a cell but stays
// -1 in a face, where it marks a triangle. A ceiling of 0 means not given and becomes floor + 48
// in a byte, so floor 250 gives 298 - 256 = 42.
TEST(LevelGeometryTest, LinksCellsAndFacesAndFillsMissingCeilings) {
    LevelBuilder level;
    level.legend('o', {.floor = 10, .ceiling = 0})
        .legend('^', {.floor = 250, .ceiling = 0})
        .legend('f', {.floor = 2, .ceiling = 40, .face = 2})
        .grid({"#of^"});
    // Five vertices are needed because the faces below use indices up to 4.
    for (int i = 0; i < 5; ++i) level.vertex({static_cast<std::int16_t>(i), 0, 0});
    level.face({.v0 = 0, .v1 = 1, .v2 = 2, .v3 = -1, .shade = 0x11, .light = 0x22})
        .face({.v0 = 1, .v1 = 2, .v2 = 3, .v3 = 4, .shade = 0x33, .light = 0x44})
        .face({.v0 = 4, .v1 = 3, .v2 = 2, .v3 = 1, .shade = 0x55, .light = 0x66});
    const Loaded loaded(level);
    const auto& h = loaded.header;
    const std::uint32_t vertices = h.vertexTable();
    const std::uint32_t faces = h.faceTable();

    struct CellCase { const char* name; int column; std::uint32_t face; std::uint8_t ceiling; } cells[] = {
        {"wall without a face", 0, 0, 48},
        {"ceiling 0 over floor 10 becomes 58", 1, faces, 58},
        {"face 2 and an explicit ceiling", 2, faces + 40, 40},
        {"missing ceiling wraps past 255", 3, faces, static_cast<std::uint8_t>(250 + 48)},
    };
    for (const auto& c : cells) {
        const GridCell cell = loaded.cell(c.column, 0);
        EXPECT_EQ(cell.face, c.face) << c.name;
        EXPECT_EQ(cell.ceiling, c.ceiling) << c.name;
    }

    // Linked faces also have their shade and light bytes exchanged: the first goes in as 0x11 and
    // 0x22 and comes out as 0x22 and 0x11. The last face is passed over, so both its indices and
    // its byte order stay as written.
    struct FaceCase { const char* name; int index; std::uint32_t v[4]; std::uint8_t shade, light; } faceCases[] = {
        {"triangle keeps -1", 0, {vertices, vertices + 8, vertices + 16, 0xFFFFFFFF}, 0x22, 0x11},
        {"quad", 1, {vertices + 8, vertices + 16, vertices + 24, vertices + 32}, 0x44, 0x33},
        {"last face keeps its indices", 2, {4, 3, 2, 1}, 0x55, 0x66},
    };
    for (const auto& f : faceCases) {
        const std::uint32_t face = faces + 20 * f.index;
        for (int k = 0; k < 4; ++k) EXPECT_EQ(loaded.mem.read32(face + 4 * k), f.v[k]) << f.name << " ref " << k;
        EXPECT_EQ(loaded.mem.read8(face + FaceRecordLayout::kShade), f.shade) << f.name;
        EXPECT_EQ(loaded.mem.read8(face + FaceRecordLayout::kLight), f.light) << f.name;
    }
}

// A lone face is also the last one, so it is not linked. Its vertex fields keep the indices 0 and
// 1, and the shade stays 1 where an exchange would have made it 2.
TEST(LevelGeometryTest, OneFaceLinksNoFace) {
    LevelBuilder level;
    level.grid({"."}).vertex({}).vertex({}).vertex({}).face({.v0 = 0, .v1 = 1, .v2 = 2, .v3 = 1, .shade = 1, .light = 2});
    const Loaded loaded(level);
    const std::uint32_t face = loaded.header.faceTable();
    EXPECT_EQ(loaded.mem.read32(face), 0u);
    EXPECT_EQ(loaded.mem.read32(face + 12), 1u);
    EXPECT_EQ(loaded.mem.read8(face + FaceRecordLayout::kShade), 1);
}

// The highest secret number is taken, not the last or the sum: 7 comes before 3 in the picture.
// The 'o' cell also carries flags and occupant values that must not survive the load.
TEST(LevelCellsTest, ResetsRunTimeBytesMarksWallsAndFindsTheHighestSecret) {
    LevelBuilder level;
    level.legend('o', {.secretArea = 7, .flags = 0x81, .occupantIndex = 9, .occupant = 255})
        .legend('S', {.secretArea = 3})
        .grid({"#XoS", "....", "abcd"});
    // Row 1 is overwritten with types 21 to 24. Together with '#' for type 1 and 'X' for type 20
    // this covers the wall types, while the last row holds diagonals, which must not be marked as
    // blocked.
    for (std::uint8_t t = 21; t <= 24; ++t) level.cell(t - 21, 1, {.type = t});
    MappedGameData image;
    const PlayerControlMemory mem = image.view();
    // The table of found secrets is filled with a pattern first, so the zeros checked below must
    // have been written by the preparation. Entry 0 is the exception and becomes 255.
    mem.fill(layout::kSecretsFound, 256, 0x5A);
    level.place(mem);
    initLevelHeader(mem, H::kImageOffset, withLevelLoading(fixtures::ScriptedRoutines{}.hook()));
    prepareLevelCells(mem, H::kImageOffset);
    const LevelHeaderView h(mem);

    EXPECT_EQ(h.secretCount(), 7);
    EXPECT_EQ(mem.read8(layout::kSecretsFound), 255);
    // Stops at the first wrong entry, which avoids up to 255 failures with one cause.
    for (std::uint32_t i = 1; i < 256; ++i) ASSERT_EQ(mem.read8(layout::kSecretsFound + i), 0) << i;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 4; ++column) {
            const GridCell cell = readGridCell(mem, h.cellTable() + 16u * (column + row * 4));
            EXPECT_EQ(cell.occupant, 0);
            EXPECT_EQ(cell.occupantIndex, 0);
            // Walls (1 and 20..24) are blocked; everything else, diagonals included, is cleared.
            EXPECT_EQ(cell.flags, cell_type::isWall(cell.type) ? kCellBlocked : 0)
                << "type " << int(cell.type) << " at " << column << "," << row;
        }
    }
}

TEST(LevelCellsTest, EmptyGridLinksAndMarksNothing) {
    // The bytes right after an empty cell table would read as a cell with no face and a wall type.
    LevelBuilder level;
    // With no cells the waypoint table starts at the cell table's address. Eight bytes of 0xFF
    // read as face -1, and the next waypoint begins with 1, where a cell would hold the wall type.
    // A loop that handled even one cell would change these bytes.
    level.size(0, 0)
        .waypoint({.column = 0xFF, .row = 0xFF, .unused = 0xFF, .flags = 0xFF})
        .waypoint({.column = 1, .row = 0, .unused = 3, .flags = 0x80});
    MappedGameData image;
    const PlayerControlMemory mem = image.view();
    // A leftover value shows that the secret count is reset even when there are no cells to
    // search.
    mem.write16(H::kImageOffset + H::kSecretCount, 77);
    level.place(mem);
    initLevelHeader(mem, H::kImageOffset, withLevelLoading(fixtures::ScriptedRoutines{}.hook()));
    prepareLevelCells(mem, H::kImageOffset);
    const LevelHeaderView h(mem);
    EXPECT_EQ(h.secretCount(), 0);
    EXPECT_EQ(h.gridOriginX(), 0);
    EXPECT_EQ(h.cellTable(), h.waypointTable());
    EXPECT_EQ(mem.read32(h.waypointTable()), 0xFFFFFFFFu);
    // Waypoints take 8 bytes, so this is the second one. Its bytes 01 00 03 80 read as 0x80030001
    // in little-endian order.
    EXPECT_EQ(mem.read32(h.waypointTable() + 8), 0x80030001u);
}

// The lower stop of a lift and the closed height of a door are replaced by the floor of their
// cell; the 77 and 99 written below must disappear. The upper stop holds a raise in the definition
// and becomes floor + raise in one byte, so 10 + 250 = 260 is stored as 4.
TEST(LevelFloorsTest, DoorsAndLiftsTakeTheFloorOfTheirCell) {
    LevelBuilder level;
    level.legend('a', {.floor = 10}).legend('b', {.floor = 3}).legend('c', {.floor = 200}).grid({"#a.", "bc#"});
    struct Case { const char* name; std::uint8_t column, row, raise, stop0, stop1; } lifts[] = {
        {"raise of 250 on floor 10 wraps to 4", 1, 0, 250, 10, 4},
        {"raise 20 on floor 3", 0, 1, 20, 3, 23},
        {"raise 0 on floor 200", 1, 1, 0, 200, 200},
    };
    for (const auto& l : lifts) level.lift({.column = l.column, .row = l.row, .stop0 = 77, .stop1 = l.raise});
    level.door({.column = 1, .row = 0, .closedHeight = 99}).door({.column = 1, .row = 1});
    const Loaded loaded(level);
    const auto& h = loaded.header;
    for (std::size_t i = 0; i < std::size(lifts); ++i) {
        // Lift records are 16 bytes apart, while the door records checked after the loop are 8
        // apart.
        const std::uint32_t record = h.liftTable() + 16 * static_cast<std::uint32_t>(i);
        EXPECT_EQ(loaded.mem.read8(record + LiftEntryLayout::kStop0), lifts[i].stop0) << lifts[i].name;
        EXPECT_EQ(loaded.mem.read8(record + LiftEntryLayout::kStop1), lifts[i].stop1) << lifts[i].name;
    }
    EXPECT_EQ(loaded.mem.read8(h.doorTable() + DoorEntryLayout::kClosedHeight), 10);
    EXPECT_EQ(loaded.mem.read8(h.doorTable() + 8 + DoorEntryLayout::kClosedHeight), 200);
}

// The marker must survive because a level without doors skips the work that records the door
// table. Lifts differ: their table address is stored even for a count of 0, so the two must not be
// treated alike.
TEST(LevelFloorsTest, NoDoorsLeavesTheDoorCopiesAlone) {
    MappedGameData image;
    const PlayerControlMemory mem = image.view();
    mem.write32(layout::kDoorTableCopy, 0x1234);
    LevelBuilder().grid({"."}).place(mem);
    initLevelHeader(mem, H::kImageOffset, withLevelLoading(fixtures::ScriptedRoutines{}.hook()));
    EXPECT_EQ(mem.read32(layout::kDoorTableCopy), 0x1234u);
    // The lift routine runs with a count of 0 and still records the table.
    EXPECT_EQ(mem.read32(layout::kLiftTableCopy), LevelHeaderView(mem).liftTable());
}

TEST(LevelLoadingLayerTest, AnswersItsRoutinesAndForwardsOthers) {
    MappedGameData image;
    PlayerControlMemory mem = image.view();
    fixtures::ScriptedRoutines inner;
    const OriginalHook chain = withLevelLoading(inner.hook());
    LevelBuilder().grid({".a"}).place(mem);
    chain(mem, kRoutineInitLevelHeader, H::kImageOffset, 0, 0);
    chain(mem, 0x12345, 1, 2, 3);
    // Exactly one entry with a count of 1 shows both halves of the rule: the unknown id was passed
    // on once, and the header routine's id did not reach the inner function.
    EXPECT_EQ(inner.unhandled(), (std::map<std::uint32_t, std::uint32_t>{{0x12345, 1}}));

    // The door routine takes only the low 16 bits of its count.
    LevelBuilder().grid({"a"}).legend('a', {.floor = 6}).place(mem);
    chain(mem, kRoutineInitLevelHeader, H::kImageOffset, 0, 0);
    const std::uint32_t doors = LevelHeaderView(mem).doorTable();
    // 0x10000 has nothing in its low 16 bits, so it counts as zero doors. Taken at full width it
    // would make the routine walk 65536 records.
    chain(mem, kRoutineSetDoorFloors, doors, 0x10000, 0);
    EXPECT_EQ(mem.read16(layout::kDoorCountCopy), 0);
}

TEST(LevelLoadingFailureTest, TablesReachingOutsideTheImageThrow) {
    MappedGameData image;
    const PlayerControlMemory mem = image.view();
    // A definition placed near the end of the image whose cell table runs past it.
    const auto map0 = LevelBuilder().size(127, 127).map0();
    const std::uint32_t at = kMappedImageSize - 0x1000;
    // Only the part that fits is copied, so this write itself does not throw and the exception
    // must come from the header routine. The definition address is then set by hand, because place
    // is not used here.
    mem.writeBytes(at, std::span(map0).first(0x1000));
    mem.write32(H::kImageOffset + H::kDefinition, at);
    try {
        initLevelHeader(mem, H::kImageOffset, withLevelLoading(fixtures::ScriptedRoutines{}.hook()));
        FAIL() << "expected std::out_of_range";
    } catch (const std::out_of_range& e) {
        // The text is compared so that the exception is known to come from the image's own bounds
        // check.
        EXPECT_STREQ(e.what(), "Mapped game data address outside buffer");
    }
}

TEST(LevelLoadingFailureTest, DoorCellOutsideTheImageThrows) {
    MappedGameData image;
    const PlayerControlMemory mem = image.view();
    // In a grid 1 cell wide, column 255 of row 255 is cell 510, 8160 bytes after the table start.
    // That is outside the grid but still inside the image, so the header routine below completes.
    LevelBuilder().grid({"."}).door({.column = 255, .row = 255}).place(mem);
    // A huge cell table address puts the door's cell past the end of the image.
    initLevelHeader(mem, H::kImageOffset, withLevelLoading(fixtures::ScriptedRoutines{}.hook()));
    // With the table moved here only cell 0 fits in the image, and the door's cell lies 8160 bytes
    // further on. The address is changed after the header routine, which would otherwise set it
    // again.
    mem.write32(layout::kGridCellTable, kMappedImageSize - 16);
    EXPECT_THROW(setLevelDoorFloors(mem), std::out_of_range);
}

}  // namespace
}  // namespace morvath::original
