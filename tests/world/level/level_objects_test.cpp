/*
 * Builds small levels in a memory image, loads LevelObjects on them and checks the effects of
 * loading, ticking, cell clearing and restoring. ObjectLevel ties this together: its specs become
 * the level's object entries in order, and recorders on the hooks append to one list, so a
 * comparison covers the order of calls too. To break an object, a test calls spend and then tick.
 * The spent flag and the countdown live in the image record, while the destroyed flags and the
 * explosions live in the component.
 */
#include "world/level/level_objects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/error_of.h"
#include "fixtures/level_builder.h"
#include "original/image/image_layout.h"
#include "original/level/level_grid.h"
#include "original/level/level_header.h"
#include "original/level/object_record.h"
#include "original/projectiles/projectile_impacts.h"

namespace morvath {
namespace {

using fixtures::LevelBuilder;
using fixtures::LoadedLevel;
using fixtures::ObjectSpec;
using original::GridCellLayout;
using original::ObjectRecordView;
using testing::errorOf;
namespace layout = original::layout;

// A level of the given size holding the objects, loaded into the component with every hook
// recording its calls as "pickup 3", "sound 41", ...
struct ObjectLevel {
    LoadedLevel level;
    LevelObjects objects;
    std::vector<std::string> calls;

    // A spec's position in the list is the index that record, spend and isIntact take later. The
    // default grid matches the 6 by 5 pictures in the footprint tests.
    explicit ObjectLevel(std::vector<ObjectSpec> specs, bool skipType21Cells = false, std::uint16_t width = 6,
                         std::uint16_t height = 5) {
        LevelBuilder builder;
        builder.size(width, height);
        for (const ObjectSpec& o : specs) builder.object(o);
        level = builder.load();
        objects.load(mem(), skipType21Cells);
        // The hooks capture this, so an ObjectLevel has to stay where it was constructed; hooks in
        // a copy would go on appending to the calls of the first one.
        auto record = [this](const char* what) {
            return [this, what](std::uint32_t a, std::uint32_t b) {
                calls.push_back(std::string(what) + " " + std::to_string(a) + " " + std::to_string(b));
            };
        };
        objects.pickupHook = record("pickup");
        objects.enemySpawnHook = record("enemy");
        objects.routineHook = record("routine");
        objects.textureHook = record("texture");
        objects.soundHook = [this](std::uint32_t sound) { calls.push_back("sound " + std::to_string(sound)); };
    }

    original::PlayerControlMemory mem() const { return level.mem(); }
    ObjectRecordView record(std::uint32_t n) const {
        return ObjectRecordView(mem(), original::objectRecordAddress(layout::kObjectTable, n));
    }
    std::uint32_t cell(std::uint32_t column, std::uint32_t row) const {
        return original::ImageGrid(mem()).cellAddress(column, row);
    }
    std::uint8_t occupant(std::uint32_t column, std::uint32_t row) const {
        return mem().read8(cell(column, row) + GridCellLayout::kOccupant);
    }
    std::uint8_t occupantIndex(std::uint32_t column, std::uint32_t row) const {
        return mem().read8(cell(column, row) + GridCellLayout::kOccupantIndex);
    }
    // Tallies are 16-bit words indexed by type: type 20 is read 40 bytes into the table. They rise
    // when objects break, whereas total below comes from the header and is counted at load.
    std::uint16_t tally(std::uint32_t type) const { return mem().read16(layout::kTallies + 2 * type); }
    std::uint16_t total(std::uint32_t type) const { return original::LevelHeaderView(mem()).total(type); }
    // What the damage routine leaves when an object's hit points run out.
    void spend(std::uint32_t n, std::uint8_t countdown) const {
        // The flag is OR-ed in so the others survive; a crate needs its 0x02 when it breaks,
        // because that bit sends its contents to the enemy hook. A countdown of 1 breaks the
        // object on the next tick.
        record(n).setFlags(record(n).flags() | original::kObjectFlagDestroyed);
        record(n).setCountdown(countdown);
    }
    void tick(int times = 1) {
        for (int i = 0; i < times; ++i) objects.tick();
    }
    // The occupant bytes of the whole grid, row by row ('.' for 0, '#' for anything else).
    std::vector<std::string> occupants() const {
        const original::ImageGrid grid(mem());
        std::vector<std::string> rows;
        for (std::uint32_t r = 0; r < grid.height; ++r) {
            std::string row;
            for (std::uint32_t c = 0; c < grid.width; ++c) row += occupant(c, r) ? '#' : '.';
            rows.push_back(row);
        }
        return rows;
    }
};

TEST(LevelObjects, LoadBuildsRecordsOfCataloguedTypesOnly) {
    ObjectLevel level({
        {.column = 1, .row = 2, .type = 20, .flags = 0x02, .hitPoints = 3, .contents = 7, .secondContents = 9,
         .firstTextureGroup = 4, .textureGroupCount = 2, .direction = 5},
        {.column = 2, .row = 2, .type = 22},  // a panel: the level logic's
        {.column = 3, .row = 2, .type = 19},  // not an object type of this component
        {.column = 4, .row = 1, .type = 35, .hitPoints = 1},
        {.column = 0, .row = 0, .type = 38},
    });
    // The catalogue holds entry indices, not types: types 20 and 35 sit at 0 and 3. Skipped
    // entries keep their place, so flags and records stay aligned with the level's own list.
    EXPECT_EQ(level.objects.catalogue, (std::vector<std::uint32_t>{0, 3}));
    EXPECT_EQ(level.objects.destroyed.size(), 5u) << "one flag per entry, catalogued or not";

    const original::LevelHeaderView header(level.mem());
    const ObjectRecordView crate = level.record(0);
    EXPECT_EQ(crate.type(), 20);
    EXPECT_EQ(crate.flags(), 0x02);
    // Hit points are stored sixteenfold: 3 in the level becomes 48 in the record.
    EXPECT_EQ(crate.hitPoints(), 48);
    EXPECT_EQ(crate.contents(), 7);
    EXPECT_EQ(crate.secondContents(), 9);
    EXPECT_EQ(crate.index(), 0);
    EXPECT_EQ(crate.countdown(), 0);
    EXPECT_EQ(crate.direction(), 5);
    EXPECT_EQ(crate.firstTextureGroup(), 4);
    EXPECT_EQ(crate.textureGroupCount(), 2);
    // Record coordinates are relative to the grid origin; adding it back gives the centre of a
    // 512-unit cell, 768 for column 1 and 1280 for row 2.
    EXPECT_EQ(crate.x() + header.gridOriginX(), 1 * 512 + 256);
    EXPECT_EQ(crate.z() + header.gridOriginZ(), 2 * 512 + 256);
    EXPECT_EQ(crate.cell(), level.cell(1, 2));
    EXPECT_EQ(level.occupant(1, 2), 20);
    EXPECT_EQ(level.occupant(2, 2), 0) << "panels are marked by the level logic";
    EXPECT_EQ(level.occupant(3, 2), 0);

    const ObjectRecordView fixture = level.record(3);
    EXPECT_EQ(fixture.flags() & original::kObjectFlagDestroyed, 1) << "fixtures start spent";
    EXPECT_EQ(fixture.index(), 3);
    EXPECT_EQ(level.occupant(4, 1), 35);
    EXPECT_EQ(level.occupantIndex(4, 1), 3);
    EXPECT_EQ(level.total(20), 1);
    EXPECT_EQ(level.total(35), 0) << "fixtures count in no level total";
    // Entry 3 has the spent flag set in its record and still reads 0 here: being spent and having
    // been destroyed are kept apart.
    EXPECT_EQ(level.objects.snapshot(), (std::vector<std::uint8_t>{0, 0, 0, 0, 0}));
}

TEST(LevelObjects, ObjectHeightIsItsCellFloor) {
    LevelBuilder builder;
    builder.size(4, 4).editCell(2, 1, [](fixtures::CellSpec& c) { c.floor = 5; }).object({.column = 2, .row = 1, .type = 25});
    LoadedLevel level = builder.load();
    LevelObjects objects;
    objects.load(level.mem(), false);
    EXPECT_EQ(ObjectRecordView(level.mem(), layout::kObjectTable).y(), 5 * 32);
}

TEST(LevelObjects, CrateBreaksWhenItsCountdownRunsOutAndItsDebrisLasts17Ticks) {
    ObjectLevel level({{.column = 2, .row = 1, .type = 20, .contents = 4}});
    level.spend(0, 3);
    // The countdown goes 3, 2, 1 over these two ticks, and the third tick breaks the crate.
    level.tick(2);
    EXPECT_TRUE(level.objects.isIntact(0));
    EXPECT_TRUE(level.calls.empty());
    EXPECT_EQ(level.record(0).countdown(), 1);

    level.tick();
    EXPECT_FALSE(level.objects.isIntact(0));
    EXPECT_EQ(level.calls, (std::vector<std::string>{"sound 41", "pickup " + std::to_string(level.record(0).address()) + " 4"}));
    ASSERT_EQ(level.objects.explosions.size(), 1u);
    const ExplosionRecord debris = level.objects.explosions[0];
    EXPECT_EQ(debris.blast, 0);
    // The explosion appears in the breaking tick without being aged by it, so 17 more ticks leave
    // it at exactly 17 and the one after removes it.
    EXPECT_EQ(debris.age, 0);
    EXPECT_EQ(debris.x, level.record(0).x());
    EXPECT_EQ(debris.z, level.record(0).z());
    EXPECT_EQ(level.occupant(2, 1), 0) << "its cell is freed";
    EXPECT_EQ(level.occupantIndex(2, 1), 0) << "index byte untouched (it was 0)";
    EXPECT_EQ(level.tally(20), 1);
    EXPECT_EQ(level.objects.destroyedCount, 1u);
    EXPECT_EQ(level.objects.snapshot(), (std::vector<std::uint8_t>{1}));

    level.tick(17);
    ASSERT_EQ(level.objects.explosions.size(), 1u);
    EXPECT_EQ(level.objects.explosions[0].age, 17);
    level.tick();
    EXPECT_TRUE(level.objects.explosions.empty());
    EXPECT_EQ(level.calls.size(), 2u) << "destroyed once";
    EXPECT_EQ(level.tally(20), 1);
}

TEST(LevelObjects, DestructionByType) {
    // Each case breaks one object and lists the calls this must cause, in order. Contents reach
    // the pickup hook even when the value is 0, as for the locker, but the barrel and the type 21
    // wall make no pickup call. With flag 0x02 the first contents go to the enemy hook and the
    // second to the pickup hook. Texture calls start at the first group and run for the count: 5
    // with a count of 3 gives 5, 6 and 7.
    struct Case {
        const char* name;
        ObjectSpec object;
        std::vector<std::string> calls;  // "@" stands for the record's address, "#" for its cell
        std::uint8_t blast;
        // Concerns the tally in the image; the type 28 wall leaves it at 0 although destroyedCount
        // still counts the break.
        bool tallied;
    } cases[] = {
        {"barrel: blast, sound 33, its routine once, no contents",
         {.column = 1, .row = 1, .type = 23, .contents = 3, .secondContents = 4},
         {"sound 33", "routine @ #"}, 1, true},
        {"untallied wall: texture groups, sound 108",
         {.column = 1, .row = 1, .type = 28, .contents = 2, .width = 2, .depth = 1, .firstTextureGroup = 5,
          .textureGroupCount = 3},
         {"texture 1 5", "texture 1 6", "texture 1 7", "sound 108", "pickup @ 2"}, 0, false},
        {"seismic wall: texture groups, sound 41",
         {.column = 1, .row = 1, .type = 21, .firstTextureGroup = 9, .textureGroupCount = 1},
         {"texture 1 9", "sound 41"}, 0, true},
        {"crate holding an enemy: the second contents is still a pickup",
         {.column = 1, .row = 1, .type = 20, .flags = 0x02, .contents = 7, .secondContents = 8},
         {"sound 41", "enemy @ 7", "pickup @ 8"}, 0, true},
        {"locker: texture groups only belong to walls",
         {.column = 1, .row = 1, .type = 25, .secondContents = 0, .firstTextureGroup = 5, .textureGroupCount = 3},
         {"sound 41", "pickup @ 0"}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectLevel level({c.object});
        level.spend(0, 1);
        level.tick();
        const std::string address = std::to_string(level.record(0).address());
        const std::string cell = std::to_string(level.cell(1, 1));
        std::vector<std::string> expected;
        // Addresses are known only after the load, so the cases hold placeholders. The string is
        // copied so the const case stays intact, and replacing the first match is enough because
        // no string repeats a placeholder.
        for (std::string call : c.calls) {
            if (auto at = call.find('@'); at != std::string::npos) call.replace(at, 1, address);
            if (auto at = call.find('#'); at != std::string::npos) call.replace(at, 1, cell);
            expected.push_back(call);
        }
        EXPECT_EQ(level.calls, expected);
        ASSERT_EQ(level.objects.explosions.size(), 1u);
        EXPECT_EQ(level.objects.explosions[0].blast, c.blast);
        EXPECT_EQ(level.tally(c.object.type), c.tallied ? 1 : 0);
        EXPECT_EQ(level.objects.barrelsDestroyed, c.object.type == 23 ? 1u : 0u);
        EXPECT_EQ(level.objects.destroyedCount, 1u);
    }
}

TEST(LevelObjects, EmptyHooksAreSkipped) {
    ObjectLevel level({{.column = 1, .row = 1, .type = 23}, {.column = 2, .row = 1, .type = 20, .contents = 1}});
    // A barrel and a crate with contents would call these three hooks. The breaks must still go
    // through without them, as the count of 2 shows.
    level.objects.pickupHook = nullptr;
    level.objects.routineHook = nullptr;
    level.objects.soundHook = nullptr;
    level.spend(0, 1);
    level.spend(1, 1);
    level.tick();
    EXPECT_TRUE(level.calls.empty());
    EXPECT_EQ(level.objects.destroyedCount, 2u);
}

TEST(LevelObjects, ObjectsThatAreNotSpentOrHaveNoCountdownStay) {
    ObjectLevel level({{.column = 1, .row = 1, .type = 20}, {.column = 2, .row = 1, .type = 34},
                       {.column = 3, .row = 1, .type = 25}});
    // A break needs the spent flag and a non-zero countdown together. Without the flag the
    // countdown does not run, so record 0 still reads 2 after ten ticks. A countdown of 0 means
    // that nothing is pending, not that the break is due; fixtures load already spent, so the flag
    // alone must not break an object.
    level.record(0).setCountdown(2);  // counting, but not spent
    level.spend(2, 0);                // spent, but no countdown
    level.tick(10);
    EXPECT_EQ(level.objects.snapshot(), (std::vector<std::uint8_t>{0, 0, 0}));
    EXPECT_EQ(level.record(0).countdown(), 2);
    EXPECT_TRUE(level.calls.empty());
}

TEST(LevelObjects, WallFootprints) {
    // The wall's column and row are its upper left corner; width runs right and depth runs down,
    // cut off at the grid edge. At column 5 a width of 3 would cover columns 5 to 7, of which 5
    // exists; from row 3 a depth of 4 would reach row 6, and rows 3 and 4 are marked.
    struct Case {
        const char* name;
        ObjectSpec wall;
        bool skipType21Cells;
        std::vector<std::string> marked;
    } cases[] = {
        {"3 x 2 wall in the middle", {.column = 1, .row = 1, .type = 29, .width = 3, .depth = 2}, false,
         {"......", ".###..", ".###..", "......", "......"}},
        {"3 x 2 wall in the last column marks only that column",
         {.column = 5, .row = 1, .type = 21, .width = 3, .depth = 2}, false,
         {"......", ".....#", ".....#", "......", "......"}},
        {"wall reaching past the last row", {.column = 0, .row = 3, .type = 28, .width = 2, .depth = 4}, false,
         {"......", "......", "......", "##....", "##...."}},
        {"a crate's size bytes are ignored", {.column = 2, .row = 0, .type = 20, .width = 3, .depth = 3}, false,
         {"..#...", "......", "......", "......", "......"}},
        {"a seismic wall on the walk-through level marks nothing",
         {.column = 1, .row = 1, .type = 21, .width = 3, .depth = 2}, true,
         {"......", "......", "......", "......", "......"}},
        {"only seismic walls are skipped there", {.column = 1, .row = 1, .type = 29, .width = 1, .depth = 2}, true,
         {"......", ".#....", ".#....", "......", "......"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectLevel level({c.wall}, c.skipType21Cells);
        EXPECT_EQ(level.occupants(), c.marked);
        EXPECT_EQ(level.total(c.wall.type), 1) << "counted whether or not it marks cells";
        level.spend(0, 1);
        level.tick();
        // Freeing has to cover the same clipped area that loading marked, or part of a wall would
        // go on occupying the grid after its break.
        EXPECT_EQ(level.occupants(), (std::vector<std::string>(5, "......"))) << "destruction frees its cells";
    }
}

TEST(LevelObjects, AWallAtTheLastColumnNeitherMarksNorFreesTheNextRows) {
    // Cells past the last column would be the first cells of the following rows.
    ObjectLevel level({{.column = 5, .row = 1, .type = 21, .width = 3, .depth = 2},
                       {.column = 0, .row = 2, .type = 20},
                       {.column = 1, .row = 3, .type = 25}});
    // Uncut, the wall would also touch columns 0 and 1 of rows 2 and 3. Two of those cells are
    // empty, so marking too far would show here; the other two hold objects, which freeing too far
    // would wipe out below.
    EXPECT_EQ(level.occupants(), (std::vector<std::string>{"......", ".....#", "#....#", ".#....", "......"}));
    level.spend(0, 1);
    level.tick();
    EXPECT_EQ(level.occupants(), (std::vector<std::string>{"......", "......", "#.....", ".#....", "......"}));
}

TEST(LevelObjects, ClearCellsKeepsTheIndexByteAndOtherCells) {
    ObjectLevel level({{.column = 0, .row = 0, .type = 20}, {.column = 4, .row = 3, .type = 25}});
    level.objects.clearCells(level.record(1).address());
    EXPECT_EQ(level.occupant(4, 3), 0);
    // The leftover index means that the occupant byte has to be read first: a cell is free when
    // that byte is 0, whatever the index byte holds.
    EXPECT_EQ(level.occupantIndex(4, 3), 1);
    EXPECT_EQ(level.occupant(0, 0), 20);
}

TEST(LevelObjects, DamageRoutineStartsTheDestruction) {
    ObjectLevel level({{.column = 1, .row = 1, .type = 25, .hitPoints = 2, .contents = 6}});
    level.mem().write32(layout::kObjectTableAddress, layout::kObjectTable);  // as the level logic's load leaves it
    const original::OriginalHook none = [](original::PlayerControlMemory&, std::uint32_t, std::uint32_t,
                                           std::uint32_t, std::uint32_t) -> original::PlayerControlResult { return 0; };
    // At sixteen units per hit point the object holds 32, so a first hit of 20 leaves 12 and the
    // second spends it. The component learns of this from the record in the image.
    original::damageLevelObject(level.mem(), 0, 20, none);
    EXPECT_TRUE(level.objects.isIntact(0));
    original::damageLevelObject(level.mem(), 0, 20, none);
    level.tick(8);  // the damage routine's countdown is 1..8
    EXPECT_FALSE(level.objects.isIntact(0));
    ASSERT_FALSE(level.calls.empty());
    EXPECT_EQ(level.calls.back(), "pickup " + std::to_string(level.record(0).address()) + " 6");
}

TEST(LevelObjects, SnapshotAndRestore) {
    ObjectLevel level({{.column = 1, .row = 1}, {.column = 2, .row = 1}, {.column = 3, .row = 1}});
    level.spend(1, 1);
    level.tick();
    const std::vector<std::uint8_t> before = level.objects.snapshot();
    ASSERT_EQ(before, (std::vector<std::uint8_t>{0, 1, 0}));

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string error;
    } rejected[] = {
        {"a flag of 2 after a valid first flag", {1, 2, 0}, "Invalid co-op object flag"},
        {"a bad last flag", {1, 0, 255}, "Invalid co-op object flag"},
        {"too short", {1, 0}, "Co-op object catalogue differs"},
        {"too long", {1, 0, 0, 0}, "Co-op object catalogue differs"},
    };
    for (const Case& c : rejected) {
        SCOPED_TRACE(c.name);
        // The snapshot has to be checked as a whole before a flag is written: writing while
        // checking would set the first flag of {1, 2, 0} before the 2 is found. Flags are matched
        // to objects by position, so another length is refused.
        EXPECT_EQ(errorOf([&] { level.objects.restore(c.bytes); }), c.error);
        EXPECT_EQ(level.objects.snapshot(), before) << "a rejected snapshot changes no flag";
    }

    level.objects.restore(std::vector<std::uint8_t>{1, 0, 1});
    EXPECT_EQ(level.objects.snapshot(), (std::vector<std::uint8_t>{1, 0, 1}));
    EXPECT_FALSE(level.objects.isIntact(0));
    EXPECT_TRUE(level.objects.isIntact(1));
    EXPECT_FALSE(level.objects.isIntact(3)) << "past the flags";

    level.spend(0, 1);
    level.tick();
    // The 1 is the break of object 1 near the top. Restoring two set flags added nothing to
    // destroyedCount, and tick passes over object 0 because its flag is already set.
    EXPECT_EQ(level.objects.destroyedCount, 1u) << "an object already flagged destroyed is not destroyed again";
}

TEST(LevelObjects, LevelWithoutObjects) {
    ObjectLevel level({});
    EXPECT_TRUE(level.objects.catalogue.empty());
    EXPECT_TRUE(level.objects.snapshot().empty());
    EXPECT_EQ(errorOf([&] { level.objects.restore(std::vector<std::uint8_t>{}); }), "(no error)");
    level.tick();
}

TEST(LevelObjects, ExplosionsAgeAndExpireInOrder) {
    ObjectLevel level({});
    // The first entry expires in this tick. Its removal must neither skip its neighbour nor age it
    // twice: 3 becomes 4, and 16 becomes 17, the last age that is kept.
    level.objects.explosions = {{.x = 1, .age = 17}, {.x = 2, .age = 3, .blast = 1}, {.x = 3, .age = 16}};
    level.tick();
    ASSERT_EQ(level.objects.explosions.size(), 2u);
    EXPECT_EQ(level.objects.explosions[0].x, 2);
    EXPECT_EQ(level.objects.explosions[0].age, 4);
    EXPECT_EQ(level.objects.explosions[1].x, 3);
    EXPECT_EQ(level.objects.explosions[1].age, 17);
}

TEST(LevelObjects, TableOutsideTheImageFailsTheLoadAndChangesNothing) {
    ObjectLevel level({{.column = 1, .row = 1, .type = 20}, {.column = 2, .row = 1, .type = 25}});
    // Breaking an object first gives the component a set flag and an explosion, so a failed load
    // that resets its state would be noticed.
    level.spend(0, 1);
    level.tick();
    const std::vector<std::uint8_t> image(level.mem().data, level.mem().data + level.mem().size);
    original::LevelHeaderView(level.mem()).setU32(original::LevelHeaderLayout::kObjectTable, original::kMappedImageSize - 20);
    // The copy was taken before the header edit and now gets the same edit, so the comparison
    // below finds just what load wrote.
    std::vector<std::uint8_t> expected = image;
    original::LevelHeaderView({expected.data(), expected.size()}).setU32(original::LevelHeaderLayout::kObjectTable,
                                                                          original::kMappedImageSize - 20);

    EXPECT_EQ(errorOf([&] { level.objects.load(level.mem(), false); }), "out_of_range");
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), level.mem().data)) << "the image is unchanged";
    // The old catalogue, flags and explosion are still there: load has to get past reading the new
    // table before it replaces them.
    EXPECT_EQ(level.objects.catalogue.size(), 2u);
    EXPECT_EQ(level.objects.snapshot(), (std::vector<std::uint8_t>{1, 0}));
    EXPECT_EQ(level.objects.explosions.size(), 1u);
}

}  // namespace
}  // namespace morvath
