/*
 * Plays whole Survival runs from start to end on the synthetic arena and checks what they leave
 * behind. A script steers the player through SurvivalScene::step until the run ends, then the test
 * compares the history file, the achievements and the results screen. One script wins and the
 * other loses, and the second test goes on to start runs over one another and leave the last, so
 * that the four results Victory, Overrun, Restarted and Quit are each written by a real run. The
 * scripts just stop when their steps run out, so the tests check that the run has ended before
 * they read its results.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "fixtures/temp_root.h"
#include "modes/achievements.h"
#include "modes/survival_history.h"
#include "modes/survival_mode.h"
#include "modes/survival_setup.h"
#include "original/enemies/enemy_record.h"
#include "survival_scene.h"

namespace morvath {
namespace {

using original::EnemyAiState;
using original::EnemyRecord;

// 200 seconds of play at 30 steps a second. The bound turns a run that does not end into a failed
// check instead of a hang.
constexpr int kStepBudget = 6000;

// The living enemy nearest the player, none when none lives.
std::optional<EnemyRecord> nearestEnemy(Scene& scene) {
    std::optional<EnemyRecord> nearest;
    double best = 0;
    for (const std::uint32_t address : scene.enemies->activeEnemyList()) {
        const EnemyRecord e(scene.image(), address);
        // The active list can still hold an enemy whose health is used up; aiming at it would
        // waste the shots.
        if (e.health() <= 0) continue;
        const double dx = e.x() - scene.player.x;
        const double dz = e.z() - scene.player.z;
        // Squared distances order the enemies as the distances themselves would. The first enemy
        // is taken whatever its distance, so the initial value of best is not read, and a tie
        // keeps the earlier one.
        if (!nearest || dx * dx + dz * dz < best) {
            nearest = e;
            best = dx * dx + dz * dz;
        }
    }
    return nearest;
}

// The fighting script: stand at the start, turn to the nearest living enemy and fire while one
// lives. The synthetic installation's enemy animations loop and never report their end, so an
// enemy the player has hurt would stay in its hurt state for ever; the script finishes such an
// enemy off through the enemy component, as its death animation would have let it fall.
void fight(SurvivalScene& s) {
    Scene& scene = s.scene;
    for (int step = 0; step < kStepBudget && scene.survival.runActive; ++step) {
        for (const std::uint32_t address : scene.enemies->activeEnemyList()) {
            const EnemyRecord e(scene.image(), address);
            // The health check keeps an enemy that is already dead from being killed, and so
            // perhaps counted, again.
            if (e.health() > 0 && e.aiState() == static_cast<std::uint8_t>(EnemyAiState::Hurt)) {
                scene.enemies->killEnemy(address);
            }
        }
        // Chosen after the hurt enemies are finished off, so the aim does not settle on one that
        // just died.
        const auto target = nearestEnemy(scene);
        if (target) {
            scene.playerYaw = static_cast<std::int32_t>(
                yawTowards(double(target->x()) - scene.player.x, double(target->z()) - scene.player.z));
        }
        s.step(0.0, 0.0, target.has_value());
    }
}

// The losing script: walk west onto the arena's lethal floor, again after every respawn.
void walkIntoTheLethalFloor(SurvivalScene& s) {
    Scene& scene = s.scene;
    for (int step = 0; step < kStepBudget && scene.survival.runActive; ++step) {
        // The heading is set again on each step, so the walk does not depend on which way a
        // respawn leaves the player facing. West, (-1, 0), is yaw 1024.
        scene.playerYaw = static_cast<std::int32_t>(yawTowards(-1.0, 0.0));
        s.step(1.0, 0.0, false);
    }
}

// A set leaves the order of the file out of the comparison; an id written twice would not show
// here.
std::set<std::uint32_t> achievementFileIds(const std::filesystem::path& userRoot) {
    const auto ids = parseAchievementIds(fixtures::readTextFile(achievementsPath(userRoot)));
    return {ids.begin(), ids.end()};
}

std::set<std::uint32_t> unlockedIds(const AchievementStore& store) {
    std::set<std::uint32_t> ids;
    // Ids start at 1, and kAchievementCount is itself a valid id.
    for (std::uint32_t id = 1; id <= kAchievementCount; ++id) {
        if (store.isUnlocked(id)) ids.insert(id);
    }
    return ids;
}

TEST(SurvivalRun, AScriptedVictoryRecordsItsRunAndUnlocksExactlyItsAchievements) {
    SurvivalScene s;
    Scene& scene = s.scene;
    // Loaded from the scene's own folder before the run starts, so the file the run writes can be
    // compared with the store.
    loadAchievements(scene.menu.achievements, achievementsPath(s.root.path()));
    scene.menu.skullMask = 1u << 0 | 1u << 1 | 1u << 10;  // Acid 5, Crippled 10, Last Stand 15: x 750, one life

    loadSurvivalArena(scene, false);
    ASSERT_TRUE(scene.survival.runActive);
    EXPECT_FALSE(scene.menu.menuOpen);
    // Last Stand cuts the lives to one; the run without Skulls further down starts with three.
    EXPECT_EQ(scene.survival.lives, 1);
    EXPECT_EQ(scene.banner.text, L"Colony Hive - 1 WAVES, 1 LIVES");

    fight(s);
    ASSERT_FALSE(scene.survival.runActive) << "the run ended within the script's steps";
    EXPECT_TRUE(scene.survival.victory);

    const std::vector<SurvivalRun> history = readSurvivalHistory(s.historyFile());
    ASSERT_EQ(history.size(), 1u);
    const SurvivalRun& run = history.front();
    EXPECT_EQ(run.name, L"Colony Hive");
    EXPECT_EQ(run.result, L"Victory");
    EXPECT_EQ(run.kills, 10u) << "the first wave: six LEAPERs and four WARs";
    EXPECT_EQ(run.deaths, 0u);
    EXPECT_EQ(run.wavesSurvived, 1u);
    EXPECT_EQ(run.skullMask, 0x403u);
    // 300 + 600 = 900 points for the wave, times 5 * 10 * 15 = 750 for the three Skulls, makes
    // 675000.
    EXPECT_EQ(run.score, (6u * 50 + 4 * 150) * 750u);
    EXPECT_GT(run.seconds, 6u) << "the opening countdown alone takes six seconds";
    EXPECT_GT(run.ammoUsed, 0u);

    const std::set<std::uint32_t> expected = {90, 91, 96, 98, 99};
    // The whole set is compared, so an achievement unlocked by mistake fails as surely as a
    // missing one. The file must agree with the store in memory.
    EXPECT_EQ(unlockedIds(scene.menu.achievements), expected);
    EXPECT_EQ(achievementFileIds(s.root.path()), expected);

    EXPECT_EQ(scene.menu.screen, "survival results");
    EXPECT_TRUE(scene.menu.menuOpen);
    // A history that could not be saved would have left its message here.
    EXPECT_TRUE(scene.menu.statusText.empty());
    ASSERT_EQ(scene.menu.survivalResultLines.size(), 1u);
    // The screen's text is compared with a summary of the run read back from the file, so the two
    // must describe the same run.
    EXPECT_EQ(scene.menu.survivalResultLines.front(), survivalRunSummary(run));

    leaveMode(scene);
    EXPECT_EQ(readSurvivalHistory(s.historyFile()).size(), 1u) << "leaving after the results writes nothing more";
    EXPECT_FALSE(scene.survival.runActive);
}

TEST(SurvivalRun, AScriptedDefeatRecordsAnOverrunAndUnlocksNothing) {
    SurvivalScene s;
    Scene& scene = s.scene;
    loadAchievements(scene.menu.achievements, achievementsPath(s.root.path()));

    loadSurvivalArena(scene, false);
    ASSERT_EQ(scene.survival.lives, 3);
    walkIntoTheLethalFloor(s);
    ASSERT_FALSE(scene.survival.runActive);
    EXPECT_FALSE(scene.survival.victory);

    const std::vector<SurvivalRun> history = readSurvivalHistory(s.historyFile());
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history.front().result, L"Overrun");
    // No Skull is worn, so it takes three deaths to use up the three lives.
    EXPECT_EQ(history.front().deaths, 3u);
    EXPECT_EQ(history.front().kills, 0u);
    EXPECT_EQ(history.front().wavesSurvived, 0u);
    EXPECT_EQ(history.front().score, 0u);
    EXPECT_TRUE(unlockedIds(scene.menu.achievements).empty());
    // With nothing unlocked, the achievements file is not even created.
    EXPECT_FALSE(std::filesystem::exists(achievementsPath(s.root.path())));
    EXPECT_EQ(scene.menu.screen, "survival results");

    // A new run, then another started over it: the first is recorded as restarted, once.
    loadSurvivalArena(scene, false);
    EXPECT_EQ(readSurvivalHistory(s.historyFile()).size(), 1u) << "the ended run was recorded already";
    loadSurvivalArena(scene, false);
    loadSurvivalArena(scene, true);
    const std::vector<SurvivalRun> after = readSurvivalHistory(s.historyFile());
    // The Overrun, then one Restarted for each of the two starts that found a run still active.
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[1].result, L"Restarted");
    EXPECT_EQ(after[2].result, L"Restarted");
    // Leaving while the last run is still active records it as Quit.
    leaveMode(scene);
    const std::vector<SurvivalRun> left = readSurvivalHistory(s.historyFile());
    ASSERT_EQ(left.size(), 4u);
    EXPECT_EQ(left[3].result, L"Quit");
    // The last start asked for Dirov'i Ravoder, which puts its prefix before the arena's name.
    EXPECT_EQ(left[3].name, L"Dirov'i Ravoder! - Colony Hive");
}

}  // namespace
}  // namespace morvath
