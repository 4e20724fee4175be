/*
 * Builds small level files and loaded levels in memory, varies one property at a time, and checks
 * what the level map code makes of each. The tests follow a level from raw bytes to use: finding
 * and validating its MAP0 chunk, reading the display faces, sorting them into sectors with
 * bounding spheres, and placing and turning the player. A last test covers the separate reader for
 * the egg sacs of the Queen's lair. Failures are compared by their exact text, with "(no error)"
 * standing for a call that returned normally. No test depends on another, since each builds its
 * own input.
 */
#include "world/level/level_map.h"

#include <gtest/gtest.h>

#include <cmath>

#include "fixtures/error_of.h"
#include "fixtures/form_builder.h"
#include "fixtures/level_builder.h"
#include "fixtures/queen_lair.h"
#include "original/level/level_definition.h"
#include "original/level/level_header.h"

namespace morvath {
namespace {

using fixtures::Bytes;
using fixtures::FormBuilder;
using fixtures::LevelBuilder;
using fixtures::sourceFaces;
using fixtures::stripOfFaces;
using original::LevelDefinitionLayout;

// Wraps the bytes as the only chunk of a well-formed container, so an error in such a row comes
// from the MAP0 rules and not from the container.
Bytes fileWithMap0(Bytes map0) { return FormBuilder().chunk("MAP0", std::move(map0)).build(); }

// The expected texts also show which check catches an input: container, chunk bounds, MAP0 extent,
// dimensions and counts, and finally the exact size of the tables.
TEST(LevelDefinition, ValidationOfTheLevelFile) {
    const LevelBuilder small = LevelBuilder().size(3, 3);
    Bytes longer = small.map0();
    longer.push_back(0);
    // At 36 bytes the chunk is just long enough to pass the extent check, which refuses 35. It
    // then fails on its contents, as it holds no faces.
    Bytes zeroFaces(36, 0);
    zeroFaces[4] = zeroFaces[6] = 1;
    Bytes notForm = small.levelFile();
    // Spoils only the last letter of the FORM tag and leaves the rest of the file intact, so
    // nothing but the tag can cause the refusal.
    notForm[3] = 'X';
    struct Case {
        const char* name;
        // Rows built with rawChunk state a length of their own, such as 37 for a payload of 36
        // bytes, to reach exactly one byte past the end.
        Bytes file;
        std::string error;  // "(no error)": accepted
    } cases[] = {
        {"19 bytes", Bytes(19, 'F'), "Level has no FORM container"},
        {"not FORM", notForm, "Level has no FORM container"},
        {"no MAP0 chunk", FormBuilder().chunk("DOOR", {1, 2, 3}).chunk("LIGH", {4, 5, 6, 7}).build(),
         "Unsupported MAP0 extent"},
        {"chunk one byte past the end", FormBuilder().rawChunk("MAP0", 37, Bytes(36, 0)).build(),
         "Bad level chunk bounds"},
        {"earlier chunk one byte past the end", FormBuilder().chunk("DOOR", {1}).rawChunk("XXXX", 5, {1, 2, 3, 4}).build(),
         "Bad level chunk bounds"},
        {"MAP0 of 35 bytes", fileWithMap0(Bytes(35, 0)), "Unsupported MAP0 extent"},
        {"MAP0 of 0x130001 bytes", fileWithMap0(Bytes(0x130001, 0)), "Unsupported MAP0 extent"},
        {"MAP0 of 36 bytes without faces", fileWithMap0(zeroFaces),
         "Level dimensions/counts exceed exploration harness limits"},
        {"width 127 and height 127", LevelBuilder().size(127, 127).levelFile(), "(no error)"},
        {"width 128", LevelBuilder().size(128, 2).levelFile(),
         "Level dimensions/counts exceed exploration harness limits"},
        {"height 128", LevelBuilder().size(2, 128).levelFile(),
         "Level dimensions/counts exceed exploration harness limits"},
        {"height 0", LevelBuilder().size(3, 3).patchU16(LevelDefinitionLayout::kGridHeight, 0).levelFile(),
         "Level dimensions/counts exceed exploration harness limits"},
        {"vertex count bit 15", LevelBuilder().size(3, 3).patchU16(LevelDefinitionLayout::kVertexCount, 0x8004).levelFile(),
         "Level dimensions/counts exceed exploration harness limits"},
        {"face count bit 15", LevelBuilder().size(3, 3).patchU16(LevelDefinitionLayout::kFaceCount, 0x8002).levelFile(),
         "Level dimensions/counts exceed exploration harness limits"},
        {"one byte more than the size rule", fileWithMap0(longer), "Level region layout is incomplete"},
        {"a count that does not match the tables",
         LevelBuilder().size(3, 3).patchU16(LevelDefinitionLayout::kDoorCount, 1).levelFile(),
         "Level region layout is incomplete"},
        {"MAP0 after an odd-length chunk", FormBuilder().chunk("ODD1", {1, 2, 3}).chunk("MAP0", small.map0()).build(),
         "(no error)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(testing::errorOf([&] { findLevelDefinition(c.file); }), c.error);
    }
    const Bytes good = small.levelFile();
    const auto map0 = findLevelDefinition(good);
    // The result is the chunk's payload alone, without its tag and length.
    EXPECT_EQ(Bytes(map0.begin(), map0.end()), small.map0());
}

// A loaded strip is damaged in memory and then read back. The last face is left out even when
// intact, so five faces give four and one face gives none.
TEST(LevelGeometry, DisplayFacesSkipTheLastAndUnlinkedFaces) {
    struct Case {
        const char* name;
        int faces;
        // Runs after loading, so the bad reference meets the face reader and not the file
        // validation. A face record takes 20 bytes with its four references first, 4 bytes each,
        // so t + 20 * 2 + 8 is the third reference of face 2. References are addresses: vertex n
        // lies at 0x100024 + 8 * n.
        std::function<void(original::PlayerControlMemory, std::uint32_t faceTable)> damage;
        // Numbers of the faces in the table, not positions in the result. When face 1 is skipped
        // the list reads 0, 2, 3, so later faces keep their numbers.
        std::vector<std::int32_t> expected;
    } cases[] = {
        {"five faces give faces 0..3", 5, nullptr, {0, 1, 2, 3}},
        {"one face gives none", 1, nullptr, {}},
        {"two faces give face 0", 2, nullptr, {0}},
        {"a reference 2 mod 8 is skipped, indices keep counting", 5,
         [](original::PlayerControlMemory m, std::uint32_t t) { m.write32(t + 20 * 1 + 4, m.read32(t + 20 * 1 + 4) - 2); },
         {0, 2, 3}},
        {"a reference past the last vertex is skipped", 5,
         [](original::PlayerControlMemory m, std::uint32_t t) { m.write32(t + 20 * 2 + 8, 0x100024 + 8 * 12); },
         {0, 1, 3}},
        {"a reference below the vertex table is skipped", 5,
         [](original::PlayerControlMemory m, std::uint32_t t) { m.write32(t + 20 * 0, 0x100024 - 8); },
         {1, 2, 3}},
        {"a fourth reference with bit 31 makes a triangle", 5,
         [](original::PlayerControlMemory m, std::uint32_t t) { m.write32(t + 20 * 3 + 12, 0x80000000u); },
         {0, 1, 2, 3}},
        {"an unlinked fourth reference without bit 31 is skipped", 5,
         [](original::PlayerControlMemory m, std::uint32_t t) { m.write32(t + 20 * 3 + 12, 7); },
         {0, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto level = stripOfFaces(c.faces).load();
        const auto mem = level.mem();
        const original::LevelHeaderView header(mem);
        if (c.damage) c.damage(mem, header.faceTable());
        const auto faces = readDisplayFaces(mem, header.vertexCount(), header.faceCount());
        EXPECT_EQ(sourceFaces(faces), c.expected);
    }

    auto level = stripOfFaces(5).load();
    const auto mem = level.mem();
    // Bit 31 in the fourth reference turns face 3 into a triangle, which the check on its d corner
    // below expects as -1.
    mem.write32(original::LevelHeaderView(mem).faceTable() + 20 * 3 + 12, 0x80000000u);
    // Five faces in a strip have 2 * (5 + 1) = 12 vertices, so valid vertex numbers run from 0 to
    // 11.
    const auto faces = readDisplayFaces(mem, 12, 5);
    // The corners go around the quad and not across it: face n uses vertices 2n, 2n + 2, 2n + 3
    // and 2n + 1, which gives 2, 4, 5, 3 for face 1.
    EXPECT_EQ(faces[1].a, 2);
    EXPECT_EQ(faces[1].b, 4);
    EXPECT_EQ(faces[1].c, 5);
    EXPECT_EQ(faces[1].d, 3);
    EXPECT_EQ(faces[3].d, -1);
    EXPECT_EQ(faces[1].extraWord, 0x93 & 0x7F) << "the light byte comes first";
    EXPECT_EQ(faces[1].textureRect, 0x101);
    // The top bit is removed here as it is for the light byte, so 0x85 is stored as 0x05.
    EXPECT_EQ(faces[1].faceType, 0x85 & 0x7F);
    EXPECT_EQ(faces[1].alternativeOrientation, 0);
    EXPECT_EQ(faces[1].textureSet, 0);
}

// A face belongs to the sector that holds the mean of its corners, and each sector gets a sphere
// around the box of its faces.
TEST(LevelGeometry, SectorsAndSpheres) {
    // An 8 × 8 grid is 4096 units a side: 2 × 2 sectors of 2048.
    std::vector<RenderVertex> v(12);
    auto at = [&](int i, double x, double y, double z) { v[i].x = x, v[i].y = y, v[i].z = z; };
    at(0, -1000, 0, -1000), at(1, -500, 100, -1000), at(2, -500, 0, -500), at(3, -1000, 0, -500);  // sector 0
    at(4, 1000, 0, 1000), at(5, 1500, 0, 1000), at(6, 1500, 0, 1500);                            // sector 3
    at(7, 9000, 0, -9000), at(8, 9100, 0, -9000), at(9, 9000, 0, -9100);                          // clamped: 1
    at(10, -2100, 0, 0), at(11, -2100, 0, 10);  // mean x -2100 truncates towards zero: column 0
    auto face = [](int a, int b, int c, int d = -1) {
        DisplayFace f;
        f.a = a, f.b = b, f.c = c, f.d = d;
        return f;
    };
    const std::vector<DisplayFace> faces = {face(0, 1, 2, 3), face(4, 5, 6), face(7, 8, 9), face(10, 11, 10)};
    const LevelSectors s = buildSectors(v, faces, 8, 8);
    // Sectors are numbered row by row. Face 1 has a mean x and z of about 1333; adding the half
    // width of 2048 and dividing by 2048 gives column 1 and row 1, so sector 1 * 2 + 1 = 3.
    EXPECT_EQ(s.faceSectors, (std::vector<std::int32_t>{0, 3, 1, 2}));
    ASSERT_EQ(s.spheres.size(), 4u);
    EXPECT_DOUBLE_EQ(s.spheres[0].centre.x, -750);
    EXPECT_DOUBLE_EQ(s.spheres[0].centre.y, 50);
    EXPECT_DOUBLE_EQ(s.spheres[0].centre.z, -750);
    // Half the diagonal of the box, plus 1. The box measures 500 by 100 by 500, which gives a
    // radius of about 358.07.
    EXPECT_DOUBLE_EQ(s.spheres[0].radius, std::sqrt(500.0 * 500 + 100 * 100 + 500 * 500) / 2 + 1);
    EXPECT_EQ(s.spheres[0].centre.r, 128);

    // Partial sectors are rounded up: 9 cells are 4608 units, or 2.25 sectors, and so need 3
    // columns.
    const LevelSectors none = buildSectors(v, {}, 9, 4);  // 3 × 1 sectors
    ASSERT_EQ(none.spheres.size(), 3u);
    // A sector without faces still has an entry, marked by a radius of -1, so sector numbers
    // remain valid indices into the spheres.
    EXPECT_EQ(none.spheres[2].radius, -1.0);
    EXPECT_EQ(none.spheres[2].centre.x, 0.0);
    EXPECT_EQ(none.spheres[2].centre.g, 128.0);

    std::vector<RenderVertex> huge(3);
    // The square of 1e300 is beyond the range of a double, so a radius taken from a plain sum of
    // squares would come out infinite.
    huge[1].x = 1e300, huge[2].z = -1e300;
    const LevelSectors big = buildSectors(huge, {face(0, 1, 2)}, 1, 1);
    EXPECT_TRUE(std::isfinite(big.spheres[0].radius)) << "large boxes do not overflow";
}

// A usable start is kept as given, and an unusable one is moved to the nearest interior cell that
// is neither solid nor too low.
TEST(LevelGeometry, PlayerStart) {
    // 5 × 5 grid, walls around a 3 × 3 interior; a solid block (X) and a low cell (l).
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::uint16_t column, row;
        // A kept start lies on its cell corner, so column 2 gives 2 * 512 - 1280 = -256. A moved
        // start lies in the middle of its new cell, so column 1 gives 512 + 256 - 1280 = -512.
        std::int32_t x, z;  // world position (origin 1280, 1280)
        std::string error;
    } cases[] = {
        {"an interior start stays on its cell corner", {"#####", "#...#", "#...#", "#...#", "#####"}, 2, 3, 1024 - 1280, 1536 - 1280, ""},
        {"on the border: the nearest interior cell, the earlier of a tie", {"#####", "#...#", "#...#", "#...#", "#####"},
         0, 2, 768 - 1280, 768 - 1280, ""},
        {"on the far border", {"#####", "#...#", "#...#", "#...#", "#####"}, 4, 4, 1792 - 1280, 1792 - 1280, ""},
        {"in a solid cell", {"#####", "#.X.#", "#...#", "#...#", "#####"}, 2, 1, 768 - 1280, 768 - 1280, ""},
        {"a cell without headroom is no candidate", {"#####", "#l..#", "#...#", "#...#", "#####"}, 0, 1,
         768 - 1280, 1280 - 1280, ""},
        {"nothing to stand in", {"#####", "#XXX#", "#XXX#", "#lll#", "#####"}, 0, 0, 0, 0,
         "No valid player start in level"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cell l leaves 41 - 10 = 31 between floor and ceiling, which is too little to stand in.
        auto level = LevelBuilder()
                         .legend('X', {.type = 20})
                         .legend('l', {.floor = 10, .ceiling = 41})
                         .grid(c.rows)
                         .start(c.column, c.row)
                         .load();
        PlayerStart start;
        const std::string error = testing::errorOf([&] { start = findPlayerStart(level.grid(), c.column, c.row, 1280, 1280); });
        EXPECT_EQ(error, c.error.empty() ? "(no error)" : c.error);
        // After an expected failure start still holds its default values, so there is no position
        // to compare.
        if (!c.error.empty()) continue;
        EXPECT_EQ(start.x, c.x);
        EXPECT_EQ(start.z, c.z);
        // Index is row * width + column. The division drops the half cell of a moved start: 768 /
        // 512 is 1, the same cell as its corner at 512.
        EXPECT_EQ(start.cellIndex, static_cast<std::uint32_t>(((start.z + 1280) / 512) * 5 + (start.x + 1280) / 512));
    }
    auto tiny = LevelBuilder().grid({"..", ".."}).load();
    EXPECT_EQ(testing::errorOf([&] { findPlayerStart(tiny.grid(), 0, 0, 512, 512); }), "No valid player start in level")
        << "a grid without interior cells";
    // The start takes its height from the floor of its cell: floor 8 becomes 256, a factor of 32.
    auto raised = LevelBuilder().legend('^', {.floor = 8}).grid({"###", "#^#", "###"}).load();
    EXPECT_EQ(findPlayerStart(raised.grid(), 1, 1, 768, 768).y, 256);
}

// A full turn is 4096, so each of the eight directions adds 512 to the 2048 of direction 0.
// Directions 2 to 7 come out one turn lower: direction 2 is 2048 + 1024 - 4096 = -1024. Values
// above 7 give 0, the same yaw as direction 4.
TEST(LevelGeometry, StartDirectionGivesTheYaw) {
    const std::int32_t expected[] = {2048, 2560, -1024, -512, 0, 512, 1024, 1536, 0, 0};
    const std::uint16_t directions[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 0xFFFF};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(startYaw(directions[i]), expected[i]) << directions[i];
}

// The reader accepts only the exact lair it expects, so one face too many is as much an error as
// one too few. The default spec is the valid lair, and each failing row changes what it needs to.
TEST(LevelGeometry, EggSacsOfTheQueensLair) {
    struct Case {
        const char* name;
        fixtures::QueenLairSpec spec;
        std::string error;
    } cases[] = {
        {"632 egg-sac faces", {}, "(no error)"},
        {"one egg-sac face too few", {.eggFaces = 631}, "Incomplete egg sac geometry in PS1 lair"},
        {"one egg-sac face too many", {.eggFaces = 633}, "Incomplete egg sac geometry in PS1 lair"},
        {"no Queen in the first placement", {.queenKind = 6}, "Queen missing from PS1 lair"},
        {"too few vertices", {.eggFaces = 0, .vertexCount = 5424}, "Egg sac vertices missing from PS1 lair"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes map0 = fixtures::queenLair(c.spec).map0();
        EXPECT_EQ(testing::errorOf([&] { readEggSacs(map0); }), c.error);
    }
    // Twelve bytes are shorter than the 36-byte header, so the reader fails by running out of data
    // and not with one of its own messages.
    EXPECT_EQ(testing::errorOf([] { readEggSacs(Bytes(12, 0)); }), "out_of_range");
    Bytes cut = fixtures::queenLair().map0();
    // Adds up the tables in front of the placements: the header, 5425 vertices of 8 bytes, 634
    // faces of 20 and 12 cells of 16, which comes to 56308.
    const std::size_t marker = 36 + 8 * 5425 + 20 * 634 + 16 * 12;  // the Queen's placement
    // Confirms the offset before the cut. If the layout of the fixture changed, the cut would
    // otherwise fall elsewhere and test something different.
    ASSERT_EQ(cut.at(marker), 7);
    // Ends the data two bytes into the placement, with all the tables before it still whole.
    cut.resize(marker + 2);
    EXPECT_EQ(testing::errorOf([&] { readEggSacs(cut); }), "out_of_range") << "the marker lies past the chunk";

    const EggSacGeometry eggs = readEggSacs(fixtures::queenLair().map0());
    ASSERT_EQ(eggs.faces.size(), kEggSacFaces);
    // Neighbouring faces share corners, so 632 faces need only 635 vertices, renumbered from 0 in
    // the order they are first met.
    EXPECT_EQ(eggs.vertices.size(), 632u + 3u) << "each vertex is mapped once, on first use";
    // Queen in column 1, row 2 of a 3 × 4 grid: x shift 768 - 512 - 256 = 0, z shift 1024 - 1024 - 256 = -256.
    const RenderVertex& first = eggs.vertices[0];  // vertex 4773
    EXPECT_DOUBLE_EQ(first.x, (4773 + 0) * 0.85);
    // Height is scaled by 0.85 around 768 and not around 0. Here 4773 % 7 is 6, so 1006 - 768 =
    // 238 becomes 202.3, and the result is 970.3.
    EXPECT_DOUBLE_EQ(first.y, (1000 + 4773 % 7 - 768) * 0.85 + 768);
    // The stored z changes sign before the shift of -256 is added, and the sum is then scaled.
    EXPECT_DOUBLE_EQ(first.z, (-4773 - 256) * 0.85);
    const DisplayFace& f = eggs.faces[0];
    EXPECT_EQ(f.a, 0);
    EXPECT_EQ(f.d, 3);
    EXPECT_EQ(eggs.faces[2].d, -1);
    // The first egg face has position 0 in this list but number 1 in the lair, and it is the
    // lair's number that is kept here.
    EXPECT_EQ(f.lightRecord, 1) << "face 0 of the lair is ordinary geometry";
    EXPECT_EQ(f.extraWord, 0x81 & 0x7F) << "byte 18 of the file first";
    EXPECT_EQ(f.faceType, 0x42);
    EXPECT_EQ(f.alternativeOrientation, 1);
}

}  // namespace
}  // namespace morvath
