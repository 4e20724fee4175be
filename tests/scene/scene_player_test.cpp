/*
 * Checks where a Scene puts the player at level start and where the player ends up after walking
 * into a prop. The cases write a small built level to a temporary folder, load it, and compare the
 * player's fields after the call. A cell is 512 units wide and world coordinates are centred, so
 * adding half the grid's width gives the grid position. A test's cases share one Scene, so the
 * level is loaded again for each.
 */
#include <gtest/gtest.h>

#include "box_model.h"
#include "fixtures/error_of.h"
#include "fixtures/level_builder.h"
#include "fixtures/temp_root.h"
#include "scene/scene.h"

namespace morvath {
namespace {

using fixtures::LevelBuilder;

class ScenePlayer : public ::testing::Test {
protected:
    // levelPath has to be set first, because loadLevelMap takes no argument. Repeated calls
    // overwrite the same file.
    void load(const LevelBuilder& level) {
        scene.levelPath = root.write("GameData/PS1/CD/SECT11/L111LEV.MAP", level.levelFile());
        scene.loadLevelMap();
    }
    fixtures::TempRoot root;
    Scene scene;
};

// An interior start stands at column × 512 and row × 512, so (2, 3) gives grid position (1024,
// 1536). The border start (0, 0) ends at 1 × 512 + 256 = 768 on both axes, inside the raised cell
// (1, 1), where a floor of 2 means y = 64.
TEST_F(ScenePlayer, StartPositionDirectionAndSpeed) {
    struct Case {
        const char* name;
        std::uint16_t column, row, direction;
        std::int16_t x, y, z;
        std::int32_t yaw;
    } cases[] = {
        // 5 × 5 grid, origin (1280, 1280); cell (1, 1) is raised by 64.
        {"interior start, direction 3", 2, 3, 3, 1024 - 1280, 0, 1536 - 1280, -512},
        {"direction 8 faces 0", 2, 2, 8, 1024 - 1280, 0, 1024 - 1280, 0},
        {"border start moves to the nearest interior centre", 0, 0, 0, 768 - 1280, 64, 768 - 1280, 2048},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load(LevelBuilder()
                 .legend('^', {.floor = 2})
                 .grid({"#####", "#^..#", "#...#", "#...#", "#####"})
                 .start(c.column, c.row, c.direction));
        scene.player.vx = 77;  // cleared by the placement
        scene.playerPitch = 9;
        scene.placePlayerAtStart();
        EXPECT_EQ(scene.player.x, c.x);
        EXPECT_EQ(scene.player.y, c.y);
        EXPECT_EQ(scene.player.z, c.z);
        EXPECT_EQ(scene.player.offsetX, 1280);
        EXPECT_EQ(scene.player.offsetZ, 1280);
        // Row-major, with >> 9 as division by 512: in the first case 1536 gives row 3 and 1024
        // gives column 2, so the index is 3 × 5 + 2 = 17.
        EXPECT_EQ(scene.player.cellIndex, static_cast<std::uint32_t>(((c.z + 1280) >> 9) * 5 + ((c.x + 1280) >> 9)));
        EXPECT_EQ(scene.player.health, 100);
        EXPECT_EQ(scene.player.vx, 0);
        EXPECT_EQ(scene.playerYaw, c.yaw);
        EXPECT_EQ(scene.playerPitch, 0);
        EXPECT_EQ(scene.playerSpeed.speed, 0);
        EXPECT_EQ(scene.playerSpeed.maximum, 120);
        EXPECT_EQ(scene.playerSpeed.acceleration, 9);
        EXPECT_EQ(scene.playerSpeed.noSlowdown, 1);
        EXPECT_EQ(scene.respawnX, c.x);
        EXPECT_EQ(scene.respawnY, c.y);
        // The respawn z is compared as an unsigned 16-bit value, so -512 appears as 65024.
        EXPECT_EQ(scene.respawnZ, static_cast<std::uint16_t>(c.z));
    }
}

// The only cell inside the border has type 22, so the search for a place to stand finds none and
// ends in an error.
TEST_F(ScenePlayer, NoPlaceToStand) {
    load(LevelBuilder().legend('X', {.type = 22}).grid({"###", "#X#", "###"}).start(1, 1));
    EXPECT_EQ(testing::errorOf([&] { scene.placePlayerAtStart(); }), "No valid player start in level");
}

TEST_F(ScenePlayer, CollisionSlidesAlongTheFreeAxis) {
    // 9 × 9 grid, origin (2304, 2304); a prop box of 200 (scaled 0.875, margin 128) at the world origin:
    // footprint [-215.5, 215.5]². Cell (4, 3) is raised by 128.
    const ObjModel box = testing::boxModel();
    struct Case {
        const char* name;
        std::int16_t oldX, oldZ, curX, curZ;
        // Second case: (200, -200) is inside the footprint. With the old z, (200, -400) is free,
        // so x = 200 is kept; z = -200 from there is blocked, so z goes back to -400.
        std::int16_t x, z;
    } cases[] = {
        {"a free move is kept", -400, -400, -300, -300, -300, -300},
        {"blocked diagonal keeps x, then z is blocked from the new x", 300, -400, 200, -200, 200, -400},
        {"blocked diagonal keeps z when x alone is blocked", -400, 100, -200, 150, -400, 150},
        {"x alone free, z from the new x blocked", -400, 300, -200, 200, -200, 300},
        {"straight into the prop stays put", -400, 0, -200, 0, -400, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load(LevelBuilder().size(9, 9).editCell(4, 3, [](fixtures::CellSpec& s) { s.floor = 4; }).start(4, 4));
        scene.placePlayerAtStart();
        scene.propModels[13] = box;
        PropEntry prop;
        prop.propType = 22;
        prop.direction = 4;
        scene.props = {prop};
        auto cellOf = [](std::int32_t x, std::int32_t z) {
            return static_cast<std::uint32_t>(((z + 2304) >> 9) * 9 + ((x + 2304) >> 9));
        };
        scene.player.x = c.curX;
        scene.player.z = c.curZ;
        // A marker, not a floor height: it survives only when the move is kept unchanged, because
        // a corrected position takes its y from the floor.
        scene.player.y = 7;
        scene.player.cellIndex = cellOf(c.curX, c.curZ);
        scene.gridCells[scene.player.cellIndex].occupant = 255;
        scene.resolvePlayerCollision(c.oldX, 0, c.oldZ);
        EXPECT_EQ(scene.player.x, c.x);
        EXPECT_EQ(scene.player.z, c.z);
        const std::uint32_t cell = cellOf(c.x, c.z);
        EXPECT_EQ(scene.player.cellIndex, cell);
        const bool moved = c.x != c.curX || c.z != c.curZ;
        EXPECT_EQ(scene.player.y, moved ? scene.grid.floorHeight(c.x + 2304, c.z + 2304) : 7);
        EXPECT_EQ(scene.gridCells[cell].occupant, 255);
        // In the second case the player's mark goes from cell 4 × 9 + 4 = 40 to 3 × 9 + 4 = 31,
        // and the cell left behind must be free again.
        if (cell != cellOf(c.curX, c.curZ)) {
            EXPECT_EQ(scene.gridCells[cellOf(c.curX, c.curZ)].occupant, 0);
        }
    }
    // The raised cell (4, 3) gives the slid player its floor.
    EXPECT_EQ(scene.grid.floorHeight(200 + 2304, -400 + 2304), 128);
}

}  // namespace
}  // namespace morvath
