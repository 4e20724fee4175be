// The fixture levels' post-state: on the fixture disc always, and on the player's own installation
// when MORVATH_GAMEDATA names one (ctest gamedata.fixture_levels; skipped without it). What is
// checked holds on any installation whose first two levels load.
#include "checks/harness/fixture_levels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/error_of.h"
#include "fixtures/game_data_installation.h"
#include "fixtures/service_doubles.h"
#include "fixtures/temp_root.h"
#include "original/enemies/enemy_record.h"
#include "original/enemies/spawn_entry.h"
#include "original/image/image_layout.h"
#include "original/level/level_grid.h"
#include "original/level/level_header.h"
#include "original/projectiles/projectile_record.h"
#include "platform/audio/scripted_audio_device.h"

namespace morvath::checks {
namespace {

namespace fs = std::filesystem;
using original::GridCellLayout;
using original::PlayerControlMemory;

// A Scene on an installation root with its first level loaded, as a check is given it.
struct Installation {
    // The services hold pointers to the recording doubles in this struct, so scene is declared
    // after them: members are destroyed in reverse order, and the scene goes before the doubles it
    // was given. The audio factory builds its device from a default script, so no sound hardware
    // is needed. Root and level path are set before load runs, since load takes its level from
    // them.
    explicit Installation(const fs::path& root) {
        SceneServices services{&render, &menus, &modes, [] {
                                   return std::make_unique<KelvarinAudio>(
                                       std::make_unique<plat::ScriptedAudioDevice>(plat::AudioDeviceScript{}));
                               }};
        scene = std::make_unique<Scene>(ScenePlatform{}, services);
        scene->root = root;
        scene->levelPath = root / "GameData/PS1/CD/SECT11/L111LEV.MAP";
        scene->load(false);
    }
    fixtures::RecordingRenderServices render;
    fixtures::RecordingMenuScreens menus;
    fixtures::RecordingGameModes modes;
    std::unique_ptr<Scene> scene;
};

// Walks the projectile list inside the image: each record gives the address of the next, and
// address 0 ends the list. The size test bounds the walk, so a list that loops back on itself
// stops after 129 entries instead of hanging the test.
std::vector<std::uint32_t> activeProjectiles(PlayerControlMemory image) {
    std::vector<std::uint32_t> list;
    for (std::uint32_t r = image.read32(original::layout::kProjectileActiveHead); r != 0 && list.size() <= 128;
         r = original::ProjectileRecordView(image, r).next()) {
        list.push_back(r);
    }
    return list;
}

std::uint32_t cellAddress(PlayerControlMemory image, std::uint32_t column, std::uint32_t row) {
    return original::ImageGrid(image).cellAddress(column, row);
}

// The centre of cell (column, row) in world units.
std::int32_t centreX(PlayerControlMemory image, std::uint32_t column) {
    // A cell is 512 units wide and its centre lies 256 further in, measured from the grid's edge;
    // taking off the origin turns that into a world coordinate. Column 10 gives 5120 + 256 = 5376,
    // less originX. centreZ does the same for rows.
    return static_cast<std::int32_t>(column * 512 + 256) - original::ImageGrid(image).originX;
}
std::int32_t centreZ(PlayerControlMemory image, std::uint32_t row) {
    return static_cast<std::int32_t>(row * 512 + 256) - original::ImageGrid(image).originZ;
}

// Checks the state loadFirstLevelFixture leaves. Fields the fixture has to reset are first given
// other values, so a reset that never happened shows as a failure instead of passing on the values
// of a fresh load.
void expectFirstLevelFixture(Scene& scene) {
    // The fixture must not disturb these two, so they are noted beforehand and compared at the
    // end.
    const std::uint32_t cellIndex = scene.player.cellIndex;
    const std::int16_t health = scene.player.health;
    scene.menu.menuOpen = true;
    scene.menu.fov = 90;
    scene.mission.briefShowing = 1;
    scene.interpolationEnabled = true;
    scene.playerYaw = 512;
    scene.playerPitch = 100;

    const std::uint32_t record = loadFirstLevelFixture(scene);
    const PlayerControlMemory image = scene.image();
    EXPECT_EQ(scene.levelPath, scene.root / "GameData/PS1/CD/SECT11/L111LEV.MAP");
    // A fatal assertion returns from this helper only. It guards the dereference on the next line,
    // while the caller carries on with its next fixture.
    ASSERT_NE(scene.enemies, nullptr);
    EXPECT_TRUE(scene.enemies->activeEnemyList().empty()) << "no enemy is active";
    // Comparing with a one-element list proves two things at once: the returned address is the
    // head of the list, and no second projectile follows it.
    EXPECT_EQ(activeProjectiles(image), std::vector<std::uint32_t>{record}) << "exactly the returned record flies";
    const original::ProjectileRecordView shot(image, record);
    // The coordinates are gathered in a vector so that a failure prints the whole position, not
    // one axis.
    EXPECT_EQ((std::vector<int>{shot.position().x(), shot.position().y(), shot.position().z()}),
              (std::vector<int>{128, 640, 1024}));
    EXPECT_EQ((std::vector<int>{shot.velocity().x(), shot.velocity().y(), shot.velocity().z()}),
              (std::vector<int>{0, 0, 256}));
    EXPECT_EQ(shot.type(), 0);
    // The remaining and the initial life differ, 10 against 20, so reading or writing one field in
    // place of the other would fail here.
    EXPECT_EQ(shot.life(), 10);
    EXPECT_EQ(shot.initialLife(), 20);
    EXPECT_EQ(shot.harmless(), 0);

    EXPECT_TRUE(scene.displayVertices.empty() && scene.displayFaces.empty()) << "no level geometry to draw";
    EXPECT_TRUE(scene.doors.doors.empty());
    EXPECT_TRUE(scene.logic.lifts.empty());
    EXPECT_TRUE(scene.logic.panels.empty());
    EXPECT_TRUE(scene.levelObjects.catalogue.empty());
    EXPECT_TRUE(scene.pickups.activePickups().empty());

    EXPECT_FALSE(scene.menu.menuOpen);
    EXPECT_EQ(scene.menu.fov, 70u);
    EXPECT_EQ(scene.mission.briefShowing, 0);
    // The parentheses matter: (6, 0) makes six zeros, one for each coordinate on the left, where
    // braces would make a list of the two numbers 6 and 0.
    EXPECT_EQ((std::vector<int>{scene.player.x, scene.player.y, scene.player.z, scene.oldX, scene.oldY, scene.oldZ}),
              (std::vector<int>(6, 0)));
    EXPECT_EQ(scene.playerYaw, 0);
    EXPECT_EQ(scene.playerPitch, 0);
    EXPECT_FALSE(scene.interpolationEnabled);
    EXPECT_EQ(scene.player.cellIndex, cellIndex) << "as the load left it";
    EXPECT_EQ(scene.player.health, health) << "as the load left it";
    // Difficulty and render gate are read from the image itself, not from a Scene field, because
    // the fixture's promise covers the image's memory too.
    EXPECT_EQ(image.read16(original::layout::kDifficulty), 1);
    EXPECT_EQ(image.read8(original::layout::kRenderGate), 1);
}

// Checks the state loadSingleSpawnFixture leaves for one kind and strength. It runs on a scene
// that earlier fixtures have already changed, so whatever is expected below has to come from the
// fixture and not from a fresh start.
void expectSingleSpawnFixture(Scene& scene, std::uint32_t kind, std::int32_t strength) {
    // Unlike the first level fixture, which sets the field of view to 70, this one must keep
    // whatever value it finds.
    const double fov = scene.menu.fov;
    // A running countdown is planted so that the zero expected below proves a reset.
    scene.mission.countdown = 900;
    const std::uint32_t enemy = loadSingleSpawnFixture(scene, kind, strength);
    const PlayerControlMemory image = scene.image();
    EXPECT_EQ(scene.levelPath, scene.root / "GameData/PS1/CD/SECT11/L112LEV.MAP");
    ASSERT_NE(scene.enemies, nullptr);
    EXPECT_EQ(scene.enemies->activeEnemyList(), std::vector<std::uint32_t>{enemy}) << "the one spawn";
    const original::EnemyRecord record(image, enemy);
    EXPECT_EQ(record.kind(), kind);
    EXPECT_EQ(record.x(), centreX(image, 10));
    EXPECT_EQ(record.z(), centreZ(image, 10));
    const original::LevelHeaderView header(image);
    EXPECT_EQ(header.spawnCount(), 1);
    // The strength is compared as a single byte. The values passed in this file, 0 and 10, come
    // through the narrowing unchanged.
    EXPECT_EQ(original::SpawnEntry(image, header.spawnTable()).strength(), static_cast<std::uint8_t>(strength));

    // Open floor: every cell cleared, 4096 high, visible from everywhere.
    for (std::uint32_t i = 0; i < scene.gridCells.size(); ++i) {
        // Cells lie one after another in the table, kSize bytes apart, so index i needs no column
        // or row. The checks are fatal because a wrongly cleared grid would otherwise report a
        // failure for cell after cell; the first index is enough to find the cause. The ceiling
        // byte counts steps of 32 units: 128 * 32 = 4096.
        const std::uint32_t cell = header.cellTable() + GridCellLayout::kSize * i;
        ASSERT_EQ(image.read8(cell + GridCellLayout::kFlags), 0) << i;
        ASSERT_EQ(image.read8(cell + GridCellLayout::kType), 0) << i;
        ASSERT_EQ(image.read8(cell + GridCellLayout::kFloor), 0) << i;
        ASSERT_EQ(image.read8(cell + GridCellLayout::kCeiling), 128) << i;
        ASSERT_EQ(image.read16(cell + GridCellLayout::kVisibility), 0xFFFF) << i;
    }

    // Kinds from 18 up have the player placed at the enemy's own position; lower kinds have him
    // 600 units before it on z, facing yaw 0. The loop in expectEveryFixture takes kinds on both
    // sides of this limit.
    const bool standsOnIt = kind >= 18;
    EXPECT_EQ(scene.player.x, record.x());
    EXPECT_EQ(scene.player.y, 0);
    EXPECT_EQ(scene.player.z, standsOnIt ? record.z() : record.z() - 600);
    // The old position must equal the new one, so no movement from an earlier place is left over.
    EXPECT_EQ((std::vector<int>{scene.oldX, scene.oldY, scene.oldZ}),
              (std::vector<int>{scene.player.x, scene.player.y, scene.player.z}));
    // Cells are numbered row by row. The centre of row 10 lies 5376 units from the grid's edge;
    // 600 less is 4776, and 4776 / 512 rounds down to row 9, still in column 10.
    EXPECT_EQ(scene.player.cellIndex, (standsOnIt ? 10u : 9u) * scene.grid.width + 10u) << "600 units back is the row before";
    EXPECT_EQ(scene.player.health, 100);
    EXPECT_EQ(scene.playerSpeed.speed, 0);
    EXPECT_EQ(scene.playerYaw, 0);
    EXPECT_EQ(scene.mission.countdown, 0);
    EXPECT_EQ(scene.menu.fov, fov) << "untouched";
    EXPECT_FALSE(scene.menu.menuOpen);
    EXPECT_TRUE(scene.doors.doors.empty() && scene.logic.lifts.empty() && scene.logic.panels.empty() &&
                scene.levelObjects.catalogue.empty());
    EXPECT_FALSE(scene.displayFaces.empty()) << "the display lists stay as loaded";
}

// Checks the state loadLeaperBoxFixture leaves: a walled, otherwise flat box with a raised block
// of three by three cells in it, and the leaper on the block's middle cell (8, 8). blockHeight is
// in the floor byte's steps, not in world units.
void expectLeaperBoxFixture(Scene& scene, std::int32_t blockHeight) {
    const std::uint32_t leaper = loadLeaperBoxFixture(scene, blockHeight);
    const PlayerControlMemory image = scene.image();
    EXPECT_EQ(scene.levelPath, scene.root / "GameData/PS1/CD/SECT11/L111LEV.MAP");
    EXPECT_EQ(scene.enemies->activeEnemyList(), std::vector<std::uint32_t>{leaper}) << "the leaper alone";
    const original::EnemyRecord record(image, leaper);
    EXPECT_EQ(record.kind(), 2);
    EXPECT_EQ(record.x(), centreX(image, 8));
    EXPECT_EQ(record.z(), centreZ(image, 8));
    // Scaling both sides by 32 changes nothing in the comparison, but a failure then prints world
    // units: a block of 24 is 768 high, one of 64 is 2048.
    EXPECT_EQ(image.read8(cellAddress(image, 8, 8) + GridCellLayout::kFloor) * 32, blockHeight * 32)
        << "it stands on the block";

    const original::ImageGrid grid(image);
    for (std::uint32_t row = 0; row < grid.height; ++row) {
        for (std::uint32_t column = 0; column < grid.width; ++column) {
            const std::uint32_t cell = cellAddress(image, column, row);
            // Adding one on the left, instead of taking one from the height or width, keeps the
            // unsigned arithmetic from wrapping around on an empty grid. Border cells differ from
            // the inside in flags and type only; floor and ceiling follow the same rule
            // everywhere.
            const bool border = row == 0 || column == 0 || row + 1 == grid.height || column + 1 == grid.width;
            const bool block = row >= 7 && row <= 9 && column >= 7 && column <= 9;
            ASSERT_EQ(image.read8(cell + GridCellLayout::kFlags), border ? 0x80 : 0) << column << "," << row;
            ASSERT_EQ(image.read8(cell + GridCellLayout::kType), border ? 20 : 0) << column << "," << row;
            ASSERT_EQ(image.read8(cell + GridCellLayout::kFloor), block ? blockHeight : 0) << column << "," << row;
            ASSERT_EQ(image.read8(cell + GridCellLayout::kCeiling), 128) << column << "," << row;
        }
    }
}

// Runs the fixtures one after another on a single scene, so each must also clear away what the one
// before it left. Every step has its own trace, which names the failing fixture in the output.
void expectEveryFixture(const fs::path& root) {
    Installation installation(root);
    Scene& scene = *installation.scene;
    {
        SCOPED_TRACE("first level");
        expectFirstLevelFixture(scene);
        // The level path stays the fixture level's: a plain load gives its level back whole.
        scene.load(false);
        EXPECT_FALSE(scene.enemies->activeEnemyList().empty());
        EXPECT_FALSE(scene.displayFaces.empty());
    }
    // Only kind 4 is given a strength other than 0, so the strength check also sees a value that a
    // cleared byte could not produce.
    for (const std::uint32_t kind : {16u, 17u, 18u, 19u, 4u}) {
        SCOPED_TRACE("single spawn of kind " + std::to_string(kind));
        expectSingleSpawnFixture(scene, kind, kind == 4 ? 10 : 0);
    }
    for (const std::int32_t height : {24, 64}) {
        SCOPED_TRACE("leaper box " + std::to_string(height));
        expectLeaperBoxFixture(scene, height);
    }
}

TEST(FixtureLevels, EachLeavesItsDocumentedStateOnTheFixtureDisc) {
    fixtures::TempRoot root;
    fixtures::writeGameData(root, fixtures::kPlayableGameData);
    expectEveryFixture(root.path());
}

TEST(FixtureLevels, ASpawnThatMakesNoEnemyFailsWithItsSentence) {
    fixtures::TempRoot root;
    fixtures::writeGameData(root, fixtures::kPlayableGameData);
    Installation installation(root.path());
    // Kind 15 makes no record.
    EXPECT_EQ(testing::errorOf([&] { loadSingleSpawnFixture(*installation.scene, 15, 10); }),
              "Fixture level spawned no enemy");
    // The path already names the second level, so the failure comes after the switch of level and
    // the scene is not put back to the first one.
    EXPECT_EQ(installation.scene->levelPath, root.path() / "GameData/PS1/CD/SECT11/L112LEV.MAP");
}

TEST(FixtureLevels, AMissingLevelFailsAsTheLoadFails) {
    fixtures::TempRoot root;
    fixtures::writeGameData(root, fixtures::kPlayableGameData);
    Installation installation(root.path());
    // The constructor loaded L111 only, so the loss of L112 goes unnoticed until the fixture tries
    // to load it. The error must then be the loader's own, with the full path.
    fs::remove(root.path() / "GameData/PS1/CD/SECT11/L112LEV.MAP");
    EXPECT_EQ(testing::errorOf([&] { loadSingleSpawnFixture(*installation.scene, 16, 0); }),
              "Cannot open " + (root.path() / "GameData/PS1/CD/SECT11/L112LEV.MAP").string());
}

// Run by ctest gamedata.fixture_levels on $MORVATH_GAMEDATA (an installation root holding
// GameData): its GameData linked into a root of the test's own, where anything written stays.
TEST(FixtureLevels, DISABLED_EachLeavesItsDocumentedStateOnThePlayersDisc) {
    // The DISABLED_ prefix keeps this test out of an ordinary run; it needs the flag that also
    // runs disabled tests.
    const char* gamedata = std::getenv("MORVATH_GAMEDATA");
    // An empty variable counts as unset. Otherwise the path below would be plain "GameData",
    // looked up in the current directory.
    if (gamedata == nullptr || *gamedata == '\0') GTEST_SKIP() << "MORVATH_GAMEDATA is not set";
    fixtures::TempRoot root;
    // The link's target is made absolute because a relative one would be resolved from the
    // temporary root that holds the link, not from the directory the test was started in.
    fs::create_directory_symlink(fs::absolute(fs::path(gamedata) / "GameData"), root.path() / "GameData");
    expectEveryFixture(root.path());
}

}  // namespace
}  // namespace morvath::checks
