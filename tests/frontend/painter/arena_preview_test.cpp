// The Survival arena preview: the picture built from the pack and the map's cell table, its
// errors, the cache that builds each arena once, and where it is painted.
#include "frontend/painter/arena_preview.h"

#include <gtest/gtest.h>

#include "fixtures/error_of.h"
#include "painter_rig.h"

namespace morvath {
namespace {

using testing::errorOf;
using testing::expectSamePicture;
using testing::PainterRig;

constexpr std::uint32_t W = 0x0B261B;  // wall
constexpr std::uint32_t E = 0x358D6C;  // floor, column + row even
constexpr std::uint32_t O = 0x47AD83;  // floor, odd
constexpr std::uint32_t D = 0xFFAD52;  // door
constexpr std::uint32_t S = 0xFFFFFF;  // start

// The level's cell table goes in as the only chunk, since a preview needs nothing else of the map.
FormChunks mapOf(const fixtures::LevelBuilder& level) { return {{"MAP0", level.map0()}}; }

// Sets only the size. It has to agree with the map's own counts, because a preview whose two sizes
// differ is refused.
LevelPack packOf(std::int32_t width, std::int32_t height) {
    LevelPack pack;
    pack.size = {width, height};
    return pack;
}

TEST(ArenaPreview, OneCellAPixelWithTheTablesLastRowOnTop) {
    // Picture rows run along the table's rows: row 0 is the first, drawn at the bottom. 'X' is a
    // wall shape (20).
    const auto level = fixtures::LevelBuilder().grid({"X...", "..X.", "...."});
    LevelPack pack = packOf(4, 3);
    pack.start = {1, 2};
    // The door on (1, 2) shares its cell with the start, and the last three lie right of, left of
    // and above the 4 x 3 grid.
    pack.doors = {ArenaDoor{3, 0, 0, 1, {}}, ArenaDoor{1, 2, 0, 1, {}}, ArenaDoor{9, 0, 0, 1, {}},
                  ArenaDoor{-1, 1, 0, 1, {}}, ArenaDoor{0, 3, 0, 1, {}}};
    const MenuPicture picture = arenaPreviewPicture(pack, mapOf(level));
    EXPECT_EQ(picture.width, 4u);
    EXPECT_EQ(picture.height, 3u);
    EXPECT_EQ(picture.pixels, (std::vector<std::uint32_t>{
                                  E, S, E, O,   // table row 2; the start covers a door on its cell
                                  O, E, W, E,   // table row 1
                                  W, O, E, D,   // table row 0; doors outside the grid are skipped
                              }));

    // Column 4 is one past the last. With the start gone, the door on (1, 2) shows again: table
    // row 2 is the top picture row, so its pixel is index 1.
    pack.start = {4, 0};
    EXPECT_EQ(arenaPreviewPicture(pack, mapOf(level)).pixels[1], D) << "a start outside the grid is skipped";
}

TEST(ArenaPreview, BadGridsAreRefused) {
    const auto level = fixtures::LevelBuilder().size(5, 4);
    std::vector<std::uint8_t> shortCells = level.map0();
    // One byte less at the end leaves the counts at the front as they were, so only the check of
    // the table's length can catch it.
    shortCells.pop_back();
    std::vector<std::uint8_t> zeroWidth = level.map0();
    // Bytes 4 and 5 hold the width. The case below pairs this map with a pack that is also 0 wide,
    // so the two sizes agree and the zero itself must be refused.
    zeroWidth[4] = 0;
    zeroWidth[5] = 0;
    struct Case {
        const char* name;
        FormChunks map;
        LevelPack pack;
        // A missing chunk or one too short for its counts ends in out_of_range from the read
        // itself. A grid that can be read but breaks a rule gets the message. The side limit is
        // 127 both ways, and the packs for 128 agree with their maps so that only the limit
        // decides.
        std::string error;
    } cases[] = {
        {"a map that fits", mapOf(level), packOf(5, 4), "(no error)"},
        {"no MAP0", {{"MAP1", level.map0()}}, packOf(5, 4), "out_of_range"},
        {"shorter than its counts", {{"MAP0", {1, 2, 3, 4, 5, 6, 7}}}, packOf(5, 4), "out_of_range"},
        {"width other than the pack's", mapOf(level), packOf(6, 4), "Invalid arena preview grid"},
        {"height other than the pack's", mapOf(level), packOf(5, 3), "Invalid arena preview grid"},
        {"zero width", {{"MAP0", zeroWidth}}, packOf(0, 4), "Invalid arena preview grid"},
        {"the cell table cut short", {{"MAP0", shortCells}}, packOf(5, 4), "Invalid arena preview grid"},
        {"127 a side", mapOf(fixtures::LevelBuilder().size(127, 127)), packOf(127, 127), "(no error)"},
        {"128 wide", mapOf(fixtures::LevelBuilder().size(128, 3)), packOf(128, 3), "Invalid arena preview grid"},
        {"128 high", mapOf(fixtures::LevelBuilder().size(3, 128)), packOf(3, 128), "Invalid arena preview grid"},
    };
    for (const Case& c : cases) EXPECT_EQ(errorOf([&] { arenaPreviewPicture(c.pack, c.map); }), c.error) << c.name;
}

TEST(ArenaPreview, ReadThroughTheGameModesReader) {
    PainterRig rig;
    EXPECT_EQ(errorOf([&] { readArenaPreview(rig.menu, 0); }), "Missing Survival arena") << "no such arena";
    // The first arena's name has no number, so index 1 is "SURVIVAL2" and index 2 "SURVIVAL3".
    rig.writeArena("SURVIVAL2", fixtures::LevelBuilder().size(6, 5), packOf(6, 5));
    EXPECT_EQ(readArenaPreview(rig.menu, 1).width, 6u);
    // The failed try for arena 0 counts too: the reader is asked before the error is raised.
    EXPECT_EQ(rig.packReads, 2);
    rig.menu.services.loadLevelPack = nullptr;
    EXPECT_EQ(errorOf([&] { readArenaPreview(rig.menu, 1); }), "Missing Survival arena") << "no reader";

    // A second rig, because the first has just lost its reader.
    PainterRig other;
    LevelPack pack = packOf(6, 5);
    other.writeArena("SURVIVAL3", fixtures::LevelBuilder().size(6, 5), pack);
    // The arena stays registered and only its map file goes. The exact error is left open, so the
    // test asks for no more than that there is one.
    std::filesystem::remove(other.arenas["SURVIVAL3"].mapPath);
    EXPECT_NE(errorOf([&] { readArenaPreview(other.menu, 2); }), "(no error)") << "a map file that is gone";
}

TEST(ArenaPreview, EachArenaIsBuiltOnceAndAFailureIsKept) {
    PainterRig rig;
    Menu& menu = rig.menu;
    rig.writeArena("SURVIVAL", fixtures::LevelBuilder().size(4, 4), packOf(4, 4));
    Canvas canvas(320, 240);
    // Arena 0 builds and arena 1, never written, fails; their second visits must come from the
    // cache. 7 is past the end and builds the last arena, which the final 2 then finds ready.
    for (const std::uint32_t arena : {0u, 1u, 0u, 1u, 7u, 2u}) {
        menu.survivalArena = arena;
        drawArenaPreview(menu, canvas, 320, 40, 86);
    }
    EXPECT_EQ(rig.packReads, 3) << "arenas 0, 1 and 2 (7 shows the last) each read once";
    EXPECT_EQ(menu.arenaPreviews[0].pixels.size(), 16u);
    // This mark tells a failed arena from one not tried yet. Without it every painted frame would
    // go back to the reader.
    EXPECT_EQ(menu.arenaPreviews[1].width, 1u) << "failed: width 1 and no pixels";
    EXPECT_TRUE(menu.arenaPreviews[1].pixels.empty());

    // Mending the files changes nothing until the program starts again.
    rig.writeArena("SURVIVAL2", fixtures::LevelBuilder().size(4, 4), packOf(4, 4));
    menu.survivalArena = 1;
    drawArenaPreview(menu, canvas, 320, 40, 86);
    EXPECT_EQ(rig.packReads, 3);
    // The picture is chosen by survivalArena, so this looks at arena 1, set above.
    EXPECT_TRUE(arenaPreview(menu).pixels.empty());
}

TEST(ArenaPreview, PlacementFitsThePictureBesideItsLegend) {
    struct Case {
        const char* name;
        // The picture gets the middle three quarters of the width and the height less 16, and
        // keeps its proportions. For 800 and 216 that is 600 x 200, so 12 x 9 becomes 200 * 12 / 9
        // = 266 wide, starting at 100 + (600 - 266) / 2 = 267. A 127 x 1 picture is held by the
        // width instead: 600 wide and 600 / 127 = 4 high.
        int width, y, height;
        std::uint32_t pw, ph;
        // The frame is 2 pixels wider on each side. The legend starts 10 right of the picture and
        // height / 25 below y, and ends 5 short of the window's edge.
        Rect frame, picture, legend;
        // height / 250, kept to 0.65..1.5: 216 gives 0.864, 100 would give 0.4 and 500 would give
        // 2.
        double scale;
    } cases[] = {
        {"a wide area: the height decides", 800, 100, 216, 12, 9, {265, 106, 535, 310}, {267, 108, 533, 308},
         {543, 108, 795, 316}, 0.864},
        {"a tall picture", 800, 100, 216, 127, 1, {98, 204, 702, 212}, {100, 206, 700, 210}, {710, 108, 795, 316}, 0.864},
        {"a low area: the legend at its smallest", 640, 0, 100, 4, 4, {276, 6, 364, 94}, {278, 8, 362, 92},
         {372, 4, 635, 100}, 0.65},
        {"a tall area: the legend at its largest", 640, 0, 500, 4, 4, {78, 8, 562, 492}, {80, 10, 560, 490},
         {570, 20, 635, 500}, 1.5},
        {"17 or less: one pixel high, still drawn", 800, 50, 10, 12, 9, {397, 56, 402, 61}, {399, 58, 400, 59},
         {410, 50, 795, 60}, 0.65},
    };
    for (const Case& c : cases) {
        const ArenaPreviewPlacement p = arenaPreviewPlacement(c.width, c.y, c.height, c.pw, c.ph);
        EXPECT_EQ(p.frame, c.frame) << c.name;
        EXPECT_EQ(p.picture, c.picture) << c.name;
        EXPECT_EQ(p.legend, c.legend) << c.name;
        EXPECT_DOUBLE_EQ(p.legendScale, c.scale) << c.name;
    }
}

TEST(ArenaPreview, PaintedFramedWithItsLegendOrAsUnavailable) {
    PainterRig rig;
    Menu& menu = rig.menu;
    rig.writeArena("SURVIVAL", fixtures::LevelBuilder().grid({"X...", "..X.", "...."}), packOf(4, 3));
    Canvas actual(200, 120);
    drawArenaPreview(menu, actual, 200, 20, 56);
    // Area 150 x 40: the picture 53 x 40 at 48 from the left edge of w / 8 = 25.
    Canvas expected(200, 120);
    // The frame is a filled rectangle, so it must go down before the picture that covers its
    // middle.
    expected.fillRect({71, 26, 128, 70}, {76, 204, 146});
    // Filled by the draw call above; the expected picture is stretched from the same pixels.
    const MenuPicture& picture = menu.arenaPreviews[0];
    expected.stretchNearest(ImageView::of(picture.pixels, 4, 3), {73, 28, 126, 68});
    menu.menuFont.drawWrapped(expected, L"White: start\nAmber: elevators", {136, 22, 195, 76}, 0.65, {255, 255, 255}, false);
    expectSamePicture(actual, expected, "arena-preview");

    // No files were written for this arena, so its build fails and the notice takes the place of
    // picture and legend.
    menu.survivalArena = 1;
    Canvas missing(200, 120);
    drawArenaPreview(menu, missing, 200, 20, 56);
    Canvas unavailable(200, 120);
    // The notice is centred in the middle three quarters of the width, and its scale of 56 / 230
    // is not held to the legend's minimum of 0.65.
    menu.menuFont.drawWrapped(unavailable, L"Arena map unavailable", {25, 20, 175, 76}, 56 / 230.0, {255, 255, 255}, true);
    expectSamePicture(missing, unavailable, "arena-unavailable");
}

}  // namespace
}  // namespace morvath
