/*
 * Checks how a Survival arena is set up, respawned into and left. Most tests start an arena on the
 * synthetic installation and then read the outcome from several places that must agree: the run
 * state, the menu, the weapons, the doors and the original level image. Failures come in two
 * kinds. An arena whose files are missing is noticed before the current run is touched and is
 * reported to the menu, while one that does not fit its level throws after the current run has
 * been recorded and resets the state. A co-op guest takes its own path, which reports both kinds
 * as errors and writes no history.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "fixtures/error_of.h"
#include "fixtures/queen_lair.h"
#include "fixtures/read_only_folder.h"
#include "modes/survival_history.h"
#include "modes/survival_mode.h"
#include "modes/survival_setup.h"
#include "original/enemies/enemy_pool.h"
#include "original/enemies/enemy_record.h"
#include "original/image/image_layout.h"
#include "original/level/level_grid.h"
#include "original/level/level_header.h"
#include "original/player/carried_loot.h"
#include "survival_scene.h"

namespace morvath {
namespace {

using original::EnemyRecord;
using original::GridCellLayout;

// The arena's level.txt with one line added (a later key overrides an earlier one).
std::string arenaWith(const std::string& line) { return std::string(fixtures::kSurvivalArenaText) + line + "\n"; }

// Cells lie row by row in the image, so in this grid of 16 columns the cell (8, 12) is number 12 *
// 16 + 8 = 200 from the table's start. The coordinates are not checked and must lie inside the
// grid.
std::uint32_t cellAddress(Scene& scene, int x, int z) {
    const original::LevelHeaderView header(scene.image());
    return header.cellTable() + GridCellLayout::kSize * static_cast<std::uint32_t>(z * header.gridWidth() + x);
}

// Takes the active list as it stands, without looking at health. Right after a start that list
// holds the enemies just placed.
std::vector<EnemyRecord> livingEnemies(Scene& scene) {
    std::vector<EnemyRecord> out;
    for (const std::uint32_t a : scene.enemies->activeEnemyList()) out.emplace_back(scene.image(), a);
    return out;
}

TEST(SurvivalSetUp, YawFacesTheTargetAndTheBannerNamesTheArena) {
    struct Case {
        double dx, dz;
        std::uint32_t yaw;
    } yaws[] = {{0, 1, 0}, {-1, 0, 1024}, {0, -1, 2048}, {1, 0, 3072}, {1, 1, 3584}, {-512, 512, 512}, {0, 0, 0}};
    // A full turn is 4096. Yaw 0 looks along +z and grows towards -x, so (1, 1) is an eighth short
    // of a full turn: 4096 - 512 = 3584. The length of the vector does not matter, and a zero
    // vector gives 0.
    for (const Case& c : yaws) EXPECT_EQ(yawTowards(c.dx, c.dz), c.yaw) << c.dx << "," << c.dz;

    LevelPack pack;
    // A pack left at its defaults has 10 waves and a name that the banner prints in capitals.
    EXPECT_EQ(survivalStartBanner(pack, 5), L"SURVIVAL - 10 WAVES, 5 LIVES");
    pack.name = L"survival";
    pack.waves = 3;
    EXPECT_EQ(survivalStartBanner(pack, 1), L"survival - 3 WAVES, 1 LIVES") << "only the exact name is shouted";
}

TEST(SurvivalSetUp, AStartPutsThePlayerOnTheArenaWithItsWeaponsAndClosedDoors) {
    SurvivalScene s;
    Scene& scene = s.scene;
    // Set to something other than the value a start forces, so that the check for 1 below proves
    // the change.
    scene.difficulty = 2;
    scene.menu.skullMask = 1u << 3;
    scene.menu.menuOpen = true;
    loadSurvivalArena(scene, false);

    const SurvivalState& run = scene.survival;
    EXPECT_TRUE(run.runActive);
    EXPECT_FALSE(run.setupPending);
    EXPECT_EQ(run.skullMask, 1u << 3);
    EXPECT_EQ(run.lives, 3);
    // Six seconds at 30 ticks a second before the first wave.
    EXPECT_EQ(run.betweenWaveCountdown, 180u);
    EXPECT_EQ(run.startFade, 0u) << "no Queen: no hiss and no opening pause";
    EXPECT_EQ(scene.difficulty, 1u);
    EXPECT_EQ(scene.levelPath, s.root.path() / "GameData/SURVIVAL/L111LEV.MAP");
    EXPECT_FALSE(scene.menu.menuOpen);
    EXPECT_TRUE(scene.menu.gameInProgress);
    EXPECT_EQ(scene.mission.briefShowing, 0);
    EXPECT_EQ(scene.banner.text, L"Colony Hive - 1 WAVES, 3 LIVES");
    EXPECT_EQ(scene.banner.countdown, 150u);

    const original::LevelHeaderView header(scene.image());
    // Adding the grid origin turns the player's position into one measured from the grid's corner.
    // A cell is 512 units wide and the start is its centre, so column 8 gives 8 * 512 + 256 =
    // 4352.
    EXPECT_EQ(scene.player.x + header.gridOriginX(), 8 * 512 + 256);
    EXPECT_EQ(scene.player.z + header.gridOriginZ(), 6 * 512 + 256);
    // Row 6 of 16 columns, plus 8: cell 102.
    EXPECT_EQ(scene.player.cellIndex, 6u * 16 + 8);
    EXPECT_EQ(scene.player.health, 100);
    EXPECT_EQ(scene.playerYaw, 0);
    EXPECT_EQ(scene.image().read16(original::layout::kDamagePause), 90);

    // The pistol (15 rounds, 9 clips) and the autogun (100, 4); the last listed is in the hand.
    EXPECT_TRUE(scene.weapons.ownsWeapon(0));
    EXPECT_TRUE(scene.weapons.ownsWeapon(3));
    EXPECT_FALSE(scene.weapons.ownsWeapon(1));
    EXPECT_EQ(scene.weapons.weapon, 3u);
    EXPECT_EQ(scene.weapons.rounds, 100u);
    EXPECT_EQ(scene.weapons.spareClips(), 4u);

    // The run keeps its doors as indices into the scene's door list; index 0 is used next, so the
    // list must not be empty.
    ASSERT_EQ(run.groupDoors.size(), 1u);
    const KelvarinDoor& door = scene.doors.doors[run.groupDoors[0]];
    EXPECT_EQ(door.cell, cellAddress(scene, 8, 12));
    EXPECT_EQ(door.opening, 0);
    EXPECT_EQ(door.holdCounter, 0);
    EXPECT_FALSE(scene.pickups.activePickups().empty()) << "the first supplies";
}

TEST(SurvivalSetUp, DirovRavoderSealsTheDoorsAndPlacesFiveQueensApart) {
    SurvivalScene s;
    Scene& scene = s.scene;
    loadSurvivalArena(scene, true);

    const SurvivalState& run = scene.survival;
    EXPECT_TRUE(run.isDirovRavoder());
    EXPECT_EQ(run.pack.waves, 1);
    EXPECT_EQ(run.lives, 1);
    // The one wave is already under way when the start returns, with its five Queens on the field.
    EXPECT_EQ(run.wave, 1u);
    EXPECT_EQ(run.liveEnemies, 5u);
    EXPECT_EQ(run.startFade, kQueenHissTicks);
    EXPECT_EQ(scene.banner.text, L"DIROV'I RAVODER!");
    EXPECT_EQ(scene.weapons.weapon, 0u) << "the pistol is listed last";
    for (std::uint32_t w = 0; w < 5; ++w) EXPECT_TRUE(scene.weapons.ownsWeapon(w)) << w;
    EXPECT_TRUE(scene.pickups.activePickups().empty());

    // The five candidates nearest the start first: (8, 1) and (13, 2) are 5 and 6.4 cells out.
    const original::LevelHeaderView header(scene.image());
    std::vector<std::pair<int, int>> cells;
    for (const EnemyRecord& queen : livingEnemies(scene)) {
        EXPECT_EQ(queen.kind(), 7);
        // Shifting right by 9 divides by the cell size of 512, which turns a position into its
        // column or row.
        cells.emplace_back((queen.x() + header.gridOriginX()) >> 9, (queen.z() + header.gridOriginZ()) >> 9);
        // The run tracks damage by the enemy's address. Each entry starts from the health the
        // Queen has once placed, so setting that health is not mistaken for a change later.
        ASSERT_TRUE(run.damage.contains(queen.address()));
        EXPECT_EQ(run.damage.at(queen.address()).lastHealth, queen.health());
    }
    // Sorted because the check is about which cells were taken, not about the order in which the
    // Queens were spawned.
    std::sort(cells.begin(), cells.end());
    // From the start at (8, 6), the cells (13, 2) and (13, 10) are both 6.4 cells away, and (2, 2)
    // and (2, 10) both 7.2.
    EXPECT_EQ(cells, (std::vector<std::pair<int, int>>{{2, 2}, {2, 10}, {8, 1}, {13, 2}, {13, 10}}));
    EXPECT_EQ(scene.playerYaw, static_cast<std::int32_t>(yawTowards(0, -5 * 512))) << "facing the first Queen, at (8, 1)";

    const KelvarinDoor& door = scene.doors.doors[run.groupDoors[0]];
    EXPECT_EQ(door.openness, 0.0f);
    // A sealed door has to block in the grid too, and on each cell it covers, not just on the one
    // it is listed under.
    for (const std::uint32_t cell : door.cells) {
        EXPECT_EQ(scene.image().read8(cell + GridCellLayout::kType), 20);
        EXPECT_NE(scene.image().read8(cell + GridCellLayout::kFlags) & original::kCellBlocked, 0);
    }
}

TEST(SurvivalSetUp, AQueenDirovRavoderIsFasterAndTwiceAsTough) {
    SurvivalScene s;
    Scene& scene = s.scene;
    // Spawn entry 0's Queen as a plain spawn gives the record before the changes.
    scene.levelPath = s.root.path() / "GameData/SURVIVAL/L111LEV.MAP";
    scene.load(false);
    const EnemyRecord plain(scene.image(), scene.enemies->spawnEnemy(0));
    // Speed and health are copied out as numbers here because the second load rebuilds the level
    // the record belongs to.
    const std::int32_t speed = plain.speed();
    const std::int32_t health = plain.health();

    loadSurvivalArena(scene, true);
    for (const EnemyRecord& queen : livingEnemies(scene)) {
        // A factor of 165/128, about 1.29, with 64 added to round to the nearest whole number. A
        // speed of 100 gives 16564 >> 7 = 129, where cutting off would give 128.
        EXPECT_EQ(queen.speed(), (speed * 165 + 64) >> 7);
        EXPECT_EQ(queen.health(), health * 2);
    }
}

TEST(SurvivalSetUp, AnArenaThatDoesNotFitItsLevelFailsAndLeavesTheMode) {
    struct Case {
        const char* name;
        // Spoils the installation. It runs after the first arena has loaded, so the failure
        // belongs to the second start alone.
        std::function<void(SurvivalScene&)> arena;
        bool queensRevenge;
    } cases[] = {
        {"a size other than the map's", [](SurvivalScene& s) { fixtures::writeSurvivalArena(s.root, "SURVIVAL", arenaWith("size=17,16")); }, false},
        {"a pack door where the level has none",
         [](SurvivalScene& s) { fixtures::writeSurvivalArena(s.root, "SURVIVAL", arenaWith("door=9,12,0,-1,9:13")); }, false},
        {"Dirov'i Ravoder on a level with five spawn entries",
         [](SurvivalScene& s) {
             fixtures::LevelBuilder five;
             five.size(16, 16, '.').start(8, 6, 0).door({.column = 8, .row = 12});
             // Five entries of the Queen's kind are still refused, although the mode places five
             // Queens.
             for (std::uint8_t n = 0; n < 5; ++n) five.spawn({.kind = 7, .column = 8, .row = 13, .strength = 40});
             s.root.write("GameData/SURVIVAL/L111LEV.MAP", five.levelFile());
         },
         true},
        {"Dirov'i Ravoder with candidates closer than five cells",
         [](SurvivalScene& s) {
             // The six cells form three pairs whose members are one or four cells apart. With five
             // cells required between Queens, each pair can give at most one, so three is the most
             // that could be placed.
             fixtures::writeSurvivalArena(s.root, "SURVIVAL", arenaWith("ammo=13:2;13:6;2:2;2:6;8:1;9:1"));
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurvivalScene s;
        Scene& scene = s.scene;
        loadSurvivalArena(scene, false);  // a run under way, recorded as restarted when the next starts
        c.arena(s);
        // The same message covers the four misfits, so the case name in the trace tells them
        // apart.
        EXPECT_EQ(testing::errorOf([&] { loadSurvivalArena(scene, c.queensRevenge); }), "Invalid survival arena");
        EXPECT_FALSE(scene.survival.runActive);
        // An empty map path shows that no part of the failed pack stays behind in the run state.
        EXPECT_TRUE(scene.survival.pack.mapPath.empty()) << "the state is reset";
        EXPECT_TRUE(scene.menu.menuOpen);
        EXPECT_FALSE(scene.menu.gameInProgress);
        const std::vector<SurvivalRun> history = readSurvivalHistory(s.historyFile());
        // One entry, for the run that was under way. The start that failed had no run to record
        // yet.
        ASSERT_EQ(history.size(), 1u);
        EXPECT_EQ(history.front().result, L"Restarted");
    }
}

TEST(SurvivalSetUp, AMissingArenaOnlyTellsTheMenu) {
    SurvivalScene s;
    Scene& scene = s.scene;
    // Removed before the first start, which uses arena 0 and so still works.
    std::filesystem::remove_all(s.root.path() / "GameData/SURVIVAL3");
    loadSurvivalArena(scene, false);
    scene.menu.survivalArena = 2;  // the installation's Derelict Lair is gone
    loadSurvivalArena(scene, false);
    EXPECT_EQ(scene.menu.statusText, L"Missing arena files for Derelict Lair.");
    EXPECT_TRUE(scene.menu.menuOpen);
    EXPECT_TRUE(scene.survival.runActive) << "the run under way is untouched";
    // The missing files are found before the running game is ended, so no Restarted line is
    // written.
    EXPECT_FALSE(std::filesystem::exists(s.historyFile()));

    // The arena's text file stays in place; the map alone decides that the pack counts as missing.
    std::filesystem::remove(s.root.path() / "GameData/SURVIVAL/L111LEV.MAP");
    scene.menu.survivalArena = 0;
    loadSurvivalArena(scene, false);
    EXPECT_EQ(scene.menu.statusText, L"Missing arena files for Colony Hive.") << "a pack without its map";
}

// A co-op guest builds its host's arena itself: the run as a start makes it, at the host's
// difficulty, without the guest's Skulls and without a history line of the guest's.
TEST(SurvivalSetUp, ACoopGuestBuildsItsHostsArenaWithoutSkullsOrHistory) {
    for (const bool queensRevenge : {false, true}) {
        SCOPED_TRACE(queensRevenge);
        SurvivalScene s;
        Scene& scene = s.scene;
        scene.difficulty = 2;
        scene.menu.skullMask = 1u << 3;
        // Called directly with the arena's index and the mode, so the guest's own menu choice
        // plays no part.
        loadCoopArena(scene, 0, queensRevenge);
        const SurvivalState& run = scene.survival;
        EXPECT_TRUE(run.runActive);
        EXPECT_FALSE(run.setupPending);
        EXPECT_EQ(run.isDirovRavoder(), queensRevenge);
        EXPECT_EQ(run.skullMask, 0u);
        // The host's difficulty of 2 is kept here, while a start from the menu would have forced
        // it to 1.
        EXPECT_EQ(scene.difficulty, 2u);
        EXPECT_EQ(scene.levelPath, s.root.path() / "GameData/SURVIVAL/L111LEV.MAP");
        EXPECT_TRUE(scene.weapons.ownsWeapon(0)) << "the arena's weapons are handed out";
        EXPECT_FALSE(std::filesystem::exists(s.historyFile()));
    }

    struct Case {
        const char* name;
        std::uint32_t arena;
        std::function<void(SurvivalScene&)> change;
        // A guest is told apart whether the arena is absent or present but unfit for its level,
        // and an index past the last arena counts as absent.
        const char* error;
    } cases[] = {
        {"an arena the installation lacks", 2,
         [](SurvivalScene& s) { std::filesystem::remove_all(s.root.path() / "GameData/SURVIVAL3"); }, "Co-op arena is missing"},
        {"an arena past the three", 3, [](SurvivalScene&) {}, "Co-op arena is missing"},
        {"an arena that does not fit its level", 0,
         [](SurvivalScene& s) { fixtures::writeSurvivalArena(s.root, "SURVIVAL", arenaWith("size=17,16")); },
         "Co-op arena setup failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurvivalScene s;
        c.change(s);
        EXPECT_EQ(testing::errorOf([&] { loadCoopArena(s.scene, c.arena, false); }), c.error);
        EXPECT_FALSE(s.scene.survival.runActive);
        // A start that failed leaves no trace in the guest's history either.
        EXPECT_FALSE(std::filesystem::exists(s.historyFile()));
    }
}

TEST(SurvivalSetUp, TheThroneQueenIsHeldAndHerEggSacBlocksTheWay) {
    SurvivalScene s;
    Scene& scene = s.scene;
    s.root.write("GameData/SURVIVAL/QUEENSAC.MAP", fixtures::queenLair().levelFile());
    // Two keys are added at once, a throne Queen and a second wave, both overriding what the
    // arena's text says earlier.
    fixtures::writeSurvivalArena(s.root, "SURVIVAL", arenaWith("queen=1\nwaves=2"));
    loadSurvivalArena(scene, false);

    const SurvivalState& run = scene.survival;
    // Zero means that no enemy is held, and the address is read through on the next line.
    ASSERT_NE(run.heldEnemy, 0u);
    const EnemyRecord queen(scene.image(), run.heldEnemy);
    EXPECT_EQ(queen.kind(), 7);
    // The run and the enemy component each keep the held enemy's address, and the two must agree.
    EXPECT_EQ(scene.enemies->heldEnemy, run.heldEnemy);
    EXPECT_EQ(run.queenX, queen.x());
    EXPECT_EQ(run.queenZ, queen.z());
    EXPECT_EQ(run.startFade, kQueenHissTicks);
    EXPECT_EQ(scene.playerYaw, static_cast<std::int32_t>(yawTowards(double(queen.x()) - scene.player.x,
                                                                    double(queen.z()) - scene.player.z)));
    EXPECT_FALSE(scene.arenaSpans.rows.empty());

    // A square egg sac of 256 units, turned an eighth about the Queen: x within 181 of her,
    // z from 362 before her to her; every span widened by 128.
    scene.eggSacVertices = {{.x = 0, .z = 0}, {.x = 256, .z = 0}, {.x = 256, .z = 256}, {.x = 0, .z = 256}};
    // One face with four corners, given as indices into the vertices above, makes up the whole
    // sac.
    scene.eggSacFaces = {{.a = 0, .b = 1, .c = 2, .d = 3}};
    // The start has already built spans from the level's own sac, so they are built again here
    // from the simple square.
    ASSERT_TRUE(buildArenaSpans(scene));
    const double qx = run.queenX, qz = run.queenZ, half = 256 * 0.7071067811865476;
    // Rows are 128 units deep and counted with floor, since positions can be negative. With the
    // Queen at z = 0 the near edge is -362 - 128 = -490, which lies in row -4; a plain cast would
    // give -3. The far edge, 128, lies in row 1, so there are six rows.
    const std::int32_t first = static_cast<std::int32_t>(std::floor((qz - 2 * half - 128) / 128));
    const std::int32_t last = static_cast<std::int32_t>(std::floor((qz + 128) / 128));
    EXPECT_EQ(scene.arenaSpans.firstRow, first);
    ASSERT_EQ(scene.arenaSpans.rows.size(), static_cast<std::size_t>(last - first + 1));
    // Turned by an eighth the square stands on a corner and its outline narrows to the tips, yet
    // each row is expected to have the face's full width: 181 + 128 = 309 units to either side of
    // the Queen.
    for (const auto& [low, high] : scene.arenaSpans.rows) {
        EXPECT_NEAR(low, qx - half - 128, 1e-6);
        EXPECT_NEAR(high, qx + half + 128, 1e-6);
    }
    // Both ends of the move lie well outside the spans, so the hit has to come from the path
    // between them.
    EXPECT_TRUE(scene.hitsArenaSpan({qx - 1000, 0, qz - 100}, {qx + 1000, 0, qz - 100}));
}

TEST(SurvivalSetUp, ARespawnClearsEveryPlayerMarkerTheDeathLeft) {
    SurvivalScene s;
    Scene& scene = s.scene;
    loadSurvivalArena(scene, false);
    // The image and the scene's grid each keep their own occupant markers, so a stale player
    // marker is planted in both, in different cells away from the start.
    const std::uint32_t stale = cellAddress(scene, 4, 6);
    scene.image().write8(stale + GridCellLayout::kOccupant, original::kOccupantPlayer);
    scene.grid.cellAt(3 * 512, 6 * 512)->occupant = original::kOccupantPlayer;
    scene.player.health = 0;
    // Health is kept twice as well, in the player and in the image, and a respawn has to restore
    // both.
    original::CarriedLoot(scene.image()).setHealth(0);
    scene.image().write32(original::layout::kPlayerStateFlags, 0x20);

    placeSurvivalStart(scene);
    EXPECT_EQ(scene.image().read8(stale + GridCellLayout::kOccupant), 0);
    EXPECT_EQ(scene.grid.cellAt(3 * 512, 6 * 512)->occupant, 0);
    EXPECT_EQ(scene.player.health, 100);
    EXPECT_EQ(original::CarriedLoot(scene.image()).health(), 100);
    // The mask limits the check to the one bit set above; the other flags may hold whatever the
    // respawn gives them.
    EXPECT_EQ(scene.image().read32(original::layout::kPlayerStateFlags) & 0x20, 0u);
}

TEST(SurvivalEnd, AnUnwritableHistoryStillEndsTheRunAndSaysSo) {
    SurvivalScene s;
    Scene& scene = s.scene;
    loadSurvivalArena(scene, false);
    // A separate folder for the user's files makes the history unwritable while the game data
    // stays where it was.
    const std::filesystem::path user = s.root.path() / "user";
    std::filesystem::create_directory(user);
    scene.menu.userRoot = user;
    fixtures::ReadOnlyFolder locked(user);
    // Some accounts may write to a folder marked read-only. The save would then succeed, so the
    // test is skipped there instead of failing.
    if (!locked.enforced()) GTEST_SKIP() << "cannot make a folder read-only here";

    finishSurvivalRun(scene, false);
    EXPECT_FALSE(scene.survival.runActive);
    // The flag stays clear because no line reached the disk, even though the run itself is over.
    EXPECT_FALSE(scene.survival.recorded);
    EXPECT_EQ(scene.menu.screen, "survival results");
    EXPECT_EQ(scene.menu.statusText, L"Could not save Survival run history.");
    EXPECT_FALSE(scene.menu.difficultyLocked);
}

TEST(SurvivalEnd, LeavingExterminationGoesBackToTheFirstLevel) {
    SurvivalScene s;
    Scene& scene = s.scene;
    // The state of a mode in progress is set by hand, without loading its level, so that each
    // piece can be seen to be cleared by leaving.
    scene.exterminationStage = 3;
    scene.menu.exterminationActive = true;
    scene.levelPath = s.root.path() / "GameData/Marrowfen/3/L901LEV.MAP";
    scene.banner = {90, L"CLEAR THE DECK FIRST"};
    scene.exitFadeActive = true;
    scene.menu.difficultyLocked = true;

    leaveMode(scene);
    EXPECT_EQ(scene.exterminationStage, 0u);
    EXPECT_FALSE(scene.menu.exterminationActive);
    // The path no longer points into the mode's own levels, so the next start from the menu does
    // not land on stage 3 again.
    EXPECT_EQ(scene.levelPath, s.root.path() / "GameData/PS1/CD/SECT11/L111LEV.MAP");
    EXPECT_TRUE(scene.banner.text.empty());
    EXPECT_FALSE(scene.exitFadeActive);
    EXPECT_TRUE(scene.menu.menuOpen);
    EXPECT_FALSE(scene.menu.difficultyLocked);
    EXPECT_FALSE(std::filesystem::exists(s.historyFile())) << "no run was under way";
}

}  // namespace
}  // namespace morvath
