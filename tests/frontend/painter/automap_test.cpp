// The automap: the capture of the image's grid into cell flags, the map key on the Scene, and the
// panel painted pixel for pixel.
#include "frontend/painter/automap.h"

#include <gtest/gtest.h>

#include "fixtures/error_of.h"
#include "fixtures/level_builder.h"
#include "frontend/commands/command_rig.h"
#include "original/image/image_layout.h"
#include "original/player/carried_loot.h"
#include "painter_rig.h"

namespace morvath {
namespace {

using original::GridCellLayout;
using testing::errorOf;
using testing::expectSamePicture;
namespace layout = original::layout;

void carryAutoMapper(original::PlayerControlMemory mem, bool carried) {
    const original::CarriedLoot loot(mem);
    // Read, change and write back, so that the other loot flags in the same word keep their
    // values.
    const std::uint16_t flags = loot.flags();
    loot.setFlags(carried ? flags | original::CarriedLootLayout::kAutoMapper
                          : flags & ~original::CarriedLootLayout::kAutoMapper);
}

// A 4 x 3 level in an image, its cells addressed by column and row.
struct GridImage {
    GridImage() : level(fixtures::LevelBuilder().grid({"X...", ".X..", "...."}).load()) {}
    original::PlayerControlMemory mem() const { return level.mem(); }
    // Read from the image on each call, so cell addresses follow the pointer if a test moves the
    // table.
    std::uint32_t table() const { return mem().read32(layout::kGridCellTable); }
    std::uint32_t cell(std::uint32_t column, std::uint32_t row) const {
        // Row after row, 4 cells each: column 2 of row 1 is cell 6. Nothing is checked, so row 3
        // gives the address just past the 12 cells, which the door test uses on purpose.
        return table() + GridCellLayout::kSize * (column + 4 * row);
    }
    // This replaces the whole flag byte, not just one bit of it.
    void visit(std::uint32_t column, std::uint32_t row) const { mem().write8(cell(column, row) + GridCellLayout::kFlags, 1); }
    void secret(std::uint32_t column, std::uint32_t row) const {
        mem().write8(cell(column, row) + GridCellLayout::kSecretArea, 3);
    }
    fixtures::LoadedLevel level;
};

TEST(AutomapCapture, OpenExploredSecretDoorAndLiftCells) {
    GridImage grid;
    carryAutoMapper(grid.mem(), true);
    grid.visit(0, 0);  // a wall walked on
    grid.secret(2, 0);
    grid.visit(3, 0);
    grid.secret(3, 0);
    grid.secret(2, 2);  // under a door: doors never show the secret
    grid.visit(3, 2);
    KelvarinDoor door;
    // One cell before the table and one just past it: a door address has to be checked at both
    // ends before it becomes an index.
    door.cells = {grid.cell(2, 2), grid.cell(3, 2), grid.table() - 16, grid.cell(0, 3)};  // the last two lie outside
    LiftRecord lift;
    lift.column = 0;
    lift.row = 1;
    lift.width = 2;
    // Rows 1 to 5 are asked for and rows 1 and 2 exist, so four cells are marked.
    lift.depth = 5;  // runs past the grid
    LiftRecord outside;
    // Column 4 is the first one outside. In a flat index it would run on into row 1.
    outside.column = 4;
    LiftRecord huge;
    huge.column = 3;
    huge.row = 2;
    // 3 + 0xFFFFFFFF wraps round to 2 in 32 bits, so an end worked out by plain addition would lie
    // before the start and the one inside cell, (3, 2), would be lost.
    huge.width = 0xFFFFFFFF;
    huge.depth = 0xFFFFFFFF;
    Menu menu;
    // Player cell 9 in a grid 4 wide is column 9 % 4 = 1, row 9 / 4 = 2.
    captureAutomap(menu, grid.mem(), 9, 1000, {door}, {lift, outside, huge});
    EXPECT_TRUE(menu.automapValid);
    EXPECT_EQ(menu.automapWidth, 4u);
    EXPECT_EQ(menu.automapHeight, 3u);
    EXPECT_EQ(menu.automapPlayerX, 1u);
    EXPECT_EQ(menu.automapPlayerY, 2u);
    EXPECT_EQ(menu.automapAngle, 1000u);
    // The bits are 0x01 explored, 0x02 door, 0x04 lift, 0x08 secret and 0x10 open. The last cell
    // is a door, explored and under the huge lift: 0x15 has no 0x02, so a lift takes the door's
    // place. The secret under the other door is dropped, leaving 0x12.
    EXPECT_EQ(menu.automapCells, (std::vector<std::uint8_t>{
                                     0x01, 0x10, 0x18, 0x19,  // a visited wall, open, secret, explored secret
                                     0x14, 0x14, 0x10, 0x10,  // the lift covers a wall and counts as open
                                     0x14, 0x14, 0x12, 0x15,  // the door's cells; the huge lift's one inside cell
                                 }));
}

TEST(AutomapCapture, WithoutTheAutoMapperOnlyThePlayerIsKept) {
    GridImage grid;
    Menu menu;
    // An old copy is put in first, to show that a capture without the Auto Mapper removes it and
    // doesn't merely skip the new one.
    menu.automapValid = true;
    menu.automapCells = {1, 2, 3};
    // The player's cell is still split by the grid's real width, 6 into column 2 and row 1,
    // although the kept width is 0.
    captureAutomap(menu, grid.mem(), 6, 300, {}, {});
    EXPECT_FALSE(menu.automapValid);
    EXPECT_EQ(menu.automapWidth, 0u);
    EXPECT_EQ(menu.automapHeight, 0u);
    EXPECT_TRUE(menu.automapCells.empty());
    EXPECT_EQ(menu.automapPlayerX, 2u);
    EXPECT_EQ(menu.automapPlayerY, 1u);
    EXPECT_EQ(menu.automapAngle, 300u);
}

TEST(AutomapCapture, AZeroWidthGridSplitsThePlayerCellByOneAndDrawsNothing) {
    GridImage grid;
    carryAutoMapper(grid.mem(), true);
    // Only the width in the image changes, after the level is loaded. The split then divides by 1
    // in place of 0, so cell 5 gives 5 % 1 = 0 and 5 / 1 = 5.
    grid.mem().write16(layout::kGridWidth, 0);
    Menu menu;
    captureAutomap(menu, grid.mem(), 5, 0, {}, {});
    EXPECT_TRUE(menu.automapValid);
    EXPECT_EQ(menu.automapPlayerX, 0u);
    EXPECT_EQ(menu.automapPlayerY, 5u);
    EXPECT_TRUE(menu.automapCells.empty());
    Canvas canvas(200, 200);
    // The copy counts as valid here, so the panel itself has to notice that there are no cells and
    // leave the canvas untouched.
    drawAutomapPanel(canvas, menu, 0, 0, 200, 200, 1);
    EXPECT_EQ(fixtures::comparePictures(canvas.view(), Canvas(200, 200).view(), "automap-zero-width"), "");
}

TEST(AutomapCapture, ATableOutsideTheImageThrowsAndLeavesNoCopy) {
    struct Case {
        const char* name;
        std::uint16_t width, height;
        // With a shape byte 10 into its cell, the twelfth cell at size - 10 has that byte exactly
        // at the image's end. From 0xFFFFFFF0 a step of 16 wraps to address 0, back inside the
        // image. 65535 x 65535 cells still fit a 32-bit count, but their 16 bytes each do not.
        std::uint32_t table;
    } cases[] = {
        {"the last cell's shape byte past the end", 4, 3, original::kMappedImageSize - 16 * 11 - 10},
        {"a table far past the end", 4, 3, 0xFFFFFFF0},
        {"a grid larger than the image", 65535, 65535, 0},
    };
    for (const Case& c : cases) {
        GridImage grid;
        // Without the Auto Mapper the capture would not read the table at all and nothing would
        // throw.
        carryAutoMapper(grid.mem(), true);
        grid.mem().write16(layout::kGridWidth, c.width);
        grid.mem().write16(layout::kGridHeight, c.height);
        grid.mem().write32(layout::kGridCellTable, c.table);
        Menu menu;
        // A complete 2 x 1 copy from before. If it outlived the throw, the panel would go on
        // showing the old map.
        menu.automapValid = true;
        menu.automapWidth = 2;
        menu.automapHeight = 1;
        menu.automapCells = {1, 1};
        EXPECT_EQ(errorOf([&] { captureAutomap(menu, grid.mem(), 0, 0, {}, {}); }), "out_of_range") << c.name;
        EXPECT_FALSE(menu.automapValid) << c.name;
        EXPECT_TRUE(menu.automapCells.empty()) << c.name;
    }
    GridImage fits;
    carryAutoMapper(fits.mem(), true);
    // One byte lower than the first case: size - 11 + 10 is the last byte of the image, so the
    // limit is exact.
    fits.mem().write32(layout::kGridCellTable, original::kMappedImageSize - 16 * 11 - 11);
    Menu menu;
    EXPECT_NO_THROW(captureAutomap(menu, fits.mem(), 0, 0, {}, {})) << "the last shape byte is the image's last byte";
}

TEST(AutomapGeometryRules, CellsFitThePanelAtTwoPixelsOrMore) {
    struct Case {
        int left, top, width, height;
        std::uint32_t w, h;
        // Cell size, then left and top. For 60 x 50 and 3 x 2 cells, (60 - 8) / 3 = 17 is less
        // than (50 - 8) / 2 = 21, and centring gives 10 + (60 - 51) / 2 = 14 and 10 + (50 - 34) /
        // 2 = 18. At 127 a side in 200 pixels the minimum of 2 makes 254, so the map starts at -27
        // and runs over the panel on both sides.
        AutomapGeometry expected;
    } cases[] = {
        {10, 10, 60, 50, 3, 2, {17, 14, 18}},
        {0, 0, 100, 100, 4, 4, {23, 4, 4}},
        {0, 0, 200, 200, 127, 127, {2, -27, -27}},
        {50, 20, 960, 700, 127, 64, {7, 85, 146}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(automapGeometry(c.left, c.top, c.width, c.height, c.w, c.h), c.expected) << c.w << "x" << c.h;
}

// A 3 x 2 copy in the panel (10, 10, 60, 50): cells of 17 from (14, 18), grid row 0 at the bottom.
Menu panelMenu() {
    Menu menu;
    menu.automapValid = true;
    menu.automapWidth = 3;
    menu.automapHeight = 2;
    menu.automapCells = {0x12, 0x00, 0x19,   // grid row 0: an unexplored door, nothing, an explored secret
                         0x10, 0x11, 0x14};  // grid row 1: open, explored, a lift
    menu.automapPlayerX = 2;
    menu.automapPlayerY = 0;
    menu.automapAngle = 1024;  // a quarter turn: the heading points left
    return menu;
}

TEST(AutomapPanel, PaintedPixelForPixel) {
    const Menu menu = panelMenu();
    // The two pens end the heading line differently, so both are composed below.
    for (const int pen : {1, 3}) {
        Canvas actual(100, 80);
        drawAutomapPanel(actual, menu, 10, 10, 60, 50, pen);
        Canvas expected(100, 80);
        // The border is a full rectangle with the inside laid over it, one pixel in.
        expected.fillRect({10, 10, 70, 60}, {16, 80, 32});
        expected.fillRect({11, 11, 69, 59}, {2, 12, 6});
        // Cells repeat every 17 pixels but are painted 16 wide, which leaves a line of background
        // between them. Grid row 1 is the upper one, at y 18.
        expected.fillRect(Rect::ofSize(14, 18, 16, 16), {14, 72, 32});
        expected.fillRect(Rect::ofSize(31, 18, 16, 16), {36, 185, 75});
        expected.fillRect(Rect::ofSize(48, 18, 16, 16), {230, 210, 40});
        // The cell right of this door has no flags and stays background.
        expected.fillRect(Rect::ofSize(14, 35, 16, 16), {40, 220, 240});
        expected.fillRect(Rect::ofSize(48, 35, 16, 16), {180, 255, 90});
        // The square is centred on (56, 43), 9 pixels to each side. It spans 47 to 65 and so hides
        // the whole secret cell under it; cells must be painted before the player.
        expected.fillRect({47, 34, 66, 53}, {255, 255, 255});  // the player at grid row 0: the bottom row
        // The heading runs 27 pixels left from the player's centre at x 56. With a pen of 1 the
        // pixels are 30 to 56; a pen of 3 adds one pixel all round and takes in the end, 28 to 57.
        if (pen == 1) expected.fillRect({30, 43, 57, 44}, {255, 80, 80});  // to (29, 43), its end left out
        else expected.fillRect({28, 42, 58, 45}, {255, 80, 80});
        expectSamePicture(actual, expected, "automap-pen" + std::to_string(pen));
    }
}

TEST(AutomapPanel, NothingAtAllForAnInvalidCopyOrASmallPanel) {
    struct Case {
        const char* name;
        // Each change breaks one thing in a copy that otherwise paints, so a blank canvas can only
        // come from that.
        std::function<void(Menu&)> change;
        int width, height;
    } cases[] = {
        {"not valid", [](Menu& m) { m.automapValid = false; }, 60, 50},
        {"cells not matching the size", [](Menu& m) { m.automapCells.pop_back(); }, 60, 50},
        {"no height", [](Menu& m) { m.automapHeight = 0; }, 60, 50},
        {"32 wide", [](Menu&) {}, 32, 50},
        {"32 high", [](Menu&) {}, 60, 32},
    };
    for (const Case& c : cases) {
        Menu menu = panelMenu();
        c.change(menu);
        Canvas canvas(100, 80);
        drawAutomapPanel(canvas, menu, 10, 10, c.width, c.height, 1);
        EXPECT_EQ(fixtures::comparePictures(canvas.view(), Canvas(100, 80).view(), "automap-nothing"), "") << c.name;
    }
    Menu far = panelMenu();
    // Such a cell number times the cell size is far beyond an int, so the marker's position must
    // be kept in range before it is drawn.
    far.automapPlayerX = 0xFFFFFFFF;
    far.automapPlayerY = 0xFFFFFFFF;
    Canvas canvas(100, 80);
    EXPECT_NO_THROW(drawAutomapPanel(canvas, far, 10, 10, 60, 50, 4)) << "a player far off the grid";
}

class MapKey : public ::testing::Test {
protected:
    void SetUp() override {
        rig.play("111");
        // Tests in this fixture start with the Auto Mapper in hand; the one about its absence
        // takes it away again.
        carryAutoMapper(rig.scene.image(), true);
    }
    testing::CommandRig rig;
};

TEST_F(MapKey, OpensTheMapOverTheGameAndClosesItAgain) {
    Menu& menu = rig.scene.menu;
    toggleAutomap(rig.scene, rig.host);
    EXPECT_TRUE(menu.menuOpen);
    EXPECT_EQ(menu.screen, "map");
    // Nothing is stacked because the map opens straight from the game, and closing it leads back
    // there and to no other screen.
    EXPECT_TRUE(menu.screenStack.empty());
    EXPECT_TRUE(menu.automapValid) << "captured on opening";
    EXPECT_EQ(menu.automapWidth, rig.scene.image().read16(layout::kGridWidth));
    // The log also fixes the order: keys are cleared first, then the mouse is let go.
    EXPECT_EQ(rig.host.calls, (fixtures::CallLog{"clearKeys", "setMouseCapture 0"}));

    // Emptied so that the second check sees only the calls made by closing.
    rig.host.calls.clear();
    toggleAutomap(rig.scene, rig.host);
    EXPECT_FALSE(menu.menuOpen);
    EXPECT_EQ(rig.host.calls, (fixtures::CallLog{"setMouseCapture 1"}));
}

TEST_F(MapKey, DoesNothingOnOtherScreensOrWithoutAGame) {
    Menu& menu = rig.scene.menu;
    rig.pause("options");
    toggleAutomap(rig.scene, rig.host);
    EXPECT_EQ(menu.screen, "options");
    EXPECT_TRUE(menu.menuOpen);

    // With the menu shut, only the missing game can now stop the map from opening.
    menu.menuOpen = false;
    menu.gameInProgress = false;
    toggleAutomap(rig.scene, rig.host);
    EXPECT_FALSE(menu.menuOpen);
    EXPECT_FALSE(openAutomap(rig.scene, rig.host));
    // The log was not emptied in between, so this covers both halves of the test.
    EXPECT_TRUE(rig.host.calls.empty());
}

TEST_F(MapKey, WithoutTheAutoMapperItSaysSo) {
    carryAutoMapper(rig.scene.image(), false);
    toggleAutomap(rig.scene, rig.host);
    EXPECT_FALSE(rig.scene.menu.menuOpen);
    EXPECT_EQ(rig.scene.banner.text, L"Auto Mapper not collected in this level");
    EXPECT_EQ(rig.scene.banner.countdown, 60u);
    // Opening directly is refused as well, and without a call to the host: keys and mouse stay
    // with the game.
    EXPECT_FALSE(openAutomap(rig.scene, rig.host));
    EXPECT_TRUE(rig.host.calls.empty());
}

TEST_F(MapKey, TheLevelsDoorCellsShowOnTheMapUnexplored) {
    captureAutomap(rig.scene);
    const Menu& menu = rig.scene.menu;
    // front() below needs at least one door.
    ASSERT_FALSE(rig.scene.doors.doors.empty());
    const std::uint32_t table = rig.scene.image().read32(layout::kGridCellTable);
    for (const std::uint32_t address : rig.scene.doors.doors.front().cells) {
        // The reverse of address = table + size * index. An address below the table wraps to a
        // huge unsigned number and fails the range check on the next line.
        const std::uint32_t index = (address - table) / GridCellLayout::kSize;
        ASSERT_LT(index, menu.automapCells.size());
        // Door and open together; the other bits are left free.
        EXPECT_EQ(menu.automapCells[index] & 0x12, 0x12) << index;
    }
}

}  // namespace
}  // namespace morvath
