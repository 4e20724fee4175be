/*
 * Drives the achievement store through its file, its table and the rules that unlock ids after
 * levels, Survival runs and single steps of play. File and rule tests mostly start from a
 * StoreUnderTest, whose file lies under its own temporary root, and compare everything unlocked
 * with one expected set. The step tests use a TallyScene: they change the scene or its memory
 * image, call trackAchievements and look at the store inside the scene. Loading comes first in
 * both, because it gives the store its path, and a store without a path unlocks nothing.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "fixtures/failing_writers.h"
#include "fixtures/file_contents.h"
#include "fixtures/read_only_folder.h"
#include "fixtures/temp_root.h"
#include "fixtures/unreadable_entry.h"
#include "modes/achievements.h"
#include "original/image/image_layout.h"
#include "original/player/carried_loot.h"
#include "survival_scene.h"

namespace morvath {
namespace {

using fixtures::fileText;

// Gathers the index of each set flag, so that comparing sets also catches ids unlocked by mistake.
// The scan starts at 0, which is no valid id, so a flag set there would show up too.
std::set<std::uint32_t> unlockedIds(const AchievementStore& store) {
    std::set<std::uint32_t> ids;
    for (std::uint32_t id = 0; id < store.unlocked.size(); ++id) {
        if (store.unlocked[id]) ids.insert(id);
    }
    return ids;
}

// A store that keeps its file under a fresh root.
struct StoreUnderTest {
    // Both members are built before this body runs. There is no file yet, so the load unlocks
    // nothing and serves to set store.path.
    StoreUnderTest() { loadAchievements(store, achievementsPath(root.path())); }
    std::string file() const { return fileText(store.path); }
    fixtures::TempRoot root;
    AchievementStore store;
};

// Two kinds of bad field are told apart. A number outside 1..101 is skipped and its line read on;
// a field that is not a plain number drops the rest of its line. In "5 0 102 5 word 6\n7\n", 0 and
// 102 are skipped, 6 is lost behind the word and 7 counts again. The second 5 stays, as the parser
// keeps duplicates.
TEST(Achievements, TheFileNamesIdsUntilADamagedFieldAndReadsOnAtTheNextLine) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::uint32_t> ids;
    } cases[] = {
        {"ids outside 1..101 are ignored; a word ends its line", "5 0 102 5 word", {5, 5}},
        {"the line after a damaged one still counts", "5 0 102 5 word 6\n7\n", {5, 5, 7}},
        {"a number glued to letters is damage", "12abc 13\n14", {14}},
        {"blank-separated and line-separated", "1 2\n3\r\n\n101", {1, 2, 3, 101}},
        {"a sign is no number", "+4 -5\n6", {6}},
        {"past 32 bits", "4294967297\n8", {8}},
        {"empty", "", {}},
    };
    // 4294967297 is 2^32 + 1, so a parser that let it wrap would report id 1; the expected list
    // holds just 8.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseAchievementIds(c.text), c.ids);
    }

    StoreUnderTest t;
    // The old toast and id 9 are planted to prove that a load replaces the state instead of adding
    // to it.
    t.store.toastText = L"old";
    t.store.unlocked[9] = true;
    // This relative path must agree with the one achievementsPath builds, since the next call
    // reads t.store.path.
    t.root.writeText("decompilation/user/achievements.txt", "5 0 102 5 word\n7\n");
    loadAchievements(t.store, t.store.path);
    EXPECT_EQ(unlockedIds(t.store), (std::set<std::uint32_t>{5, 7}));
    EXPECT_TRUE(t.store.toastText.empty());

    // Ids 5 and 7 are still set here, so the empty set shows that a missing file clears them.
    loadAchievements(t.store, t.root.path() / "missing.txt");
    EXPECT_TRUE(unlockedIds(t.store).empty()) << "a missing file unlocks nothing";
}

TEST(Achievements, AnUnlockIsWrittenFirstThenShown) {
    StoreUnderTest t;
    unlockAchievement(t.store, 52);
    EXPECT_TRUE(t.store.isUnlocked(52));
    EXPECT_EQ(t.store.toastText, L"Section 1 Level 8 - Bloodbath");
    EXPECT_EQ(t.store.toastCountdown, 120u);
    EXPECT_EQ(t.file(), "52\n");

    // Any value other than the starting 120 would do: if the second unlock of 52 restarted the
    // toast, the 3 would be gone.
    t.store.toastCountdown = 3;
    unlockAchievement(t.store, 52);
    EXPECT_EQ(t.file(), "52\n") << "an unlocked id is not written again";
    EXPECT_EQ(t.store.toastCountdown, 3u);
    EXPECT_THROW(unlockAchievement(t.store, 102), std::out_of_range);

    // A writer that writes nothing and reports failure. Id 7 must then leave no trace: no flag, no
    // new toast and no line in the file.
    const plat::FileWriter full = [](int, std::string_view) { return false; };
    unlockAchievement(t.store, 7, full);
    EXPECT_FALSE(t.store.isUnlocked(7)) << "a failed write keeps the id locked, so a later trigger tries again";
    EXPECT_EQ(t.store.toastText, L"Section 1 Level 8 - Bloodbath");
    EXPECT_EQ(t.file(), "52\n");

    AchievementStore off;  // no path: achievements are off
    unlockAchievement(off, 7);
    EXPECT_FALSE(off.isUnlocked(7));
    // The check for a missing path comes before the range check: the same id 102 threw above,
    // where the store had a path.
    EXPECT_NO_THROW(unlockAchievement(off, 102));
}

TEST(Achievements, AnUnwritableFolderKeepsTheIdLocked) {
    StoreUnderTest t;
    const std::filesystem::path folder = t.store.path.parent_path();
    // The load does not promise to create the folder, and it has to exist before it can be made
    // read-only.
    std::filesystem::create_directories(folder);
    fixtures::ReadOnlyFolder locked(folder);
    // Permissions do not bind every user; on POSIX systems root may write regardless, and the test
    // would then prove nothing.
    if (!locked.enforced()) GTEST_SKIP() << "cannot make a folder read-only here";
    unlockAchievement(t.store, 1);
    EXPECT_FALSE(t.store.isUnlocked(1));
    EXPECT_EQ(t.store.toastCountdown, 0u);
}

TEST(Achievements, AFileThatCannotBeReadUnlocksNothingAndIsNeverWrittenOver) {
    for (const fixtures::UnreadableEntry entry : fixtures::kUnreadableEntries) {
        SCOPED_TRACE(fixtures::nameOf(entry));
        fixtures::TempRoot root;
        const std::filesystem::path path = achievementsPath(root.path());
        fixtures::placeUnreadable(path, entry);
        AchievementStore store;
        // Planted so that the empty set below shows the failed load clearing old flags, not just
        // adding none.
        store.unlocked[9] = true;
        EXPECT_FALSE(loadAchievements(store, path));
        EXPECT_TRUE(unlockedIds(store).empty());
        // The earlier ids could not be read, so writing now could destroy them. The store has to
        // refuse the unlock altogether, without a flag or a toast.
        unlockAchievement(store, 52);
        EXPECT_FALSE(store.isUnlocked(52));
        EXPECT_TRUE(store.toastText.empty());
        EXPECT_TRUE(fixtures::stillUnreadable(path, entry));
    }
    StoreUnderTest t;
    EXPECT_TRUE(loadAchievements(t.store, t.store.path)) << "a missing file is no fault";
}

TEST(Achievements, AnUnlockOnTheDiskIsNotWrittenAgainWhenClosingTheFileFails) {
    StoreUnderTest t;
    // Unlike the writer that wrote nothing, this failure comes after the line has reached the
    // disk. The id therefore counts as unlocked; left locked, it would be written again by the
    // second call.
    unlockAchievement(t.store, 52, fixtures::closeFailsAfterWriting());
    EXPECT_TRUE(t.store.isUnlocked(52));
    unlockAchievement(t.store, 52);
    EXPECT_EQ(t.file(), "52\n");
}

TEST(Achievements, TheTableHolds101AchievementsWorth1500Points) {
    std::uint32_t points = 0;
    // Ids start at 1, so the loop includes kAchievementCount itself; 0 and 102 are the nearest ids
    // outside the table.
    for (std::uint32_t id = 1; id <= kAchievementCount; ++id) points += achievementInfo(id).points;
    EXPECT_EQ(points, kAchievementPointsTotal);
    EXPECT_THROW(achievementInfo(0), std::out_of_range);
    EXPECT_THROW(achievementInfo(102), std::out_of_range);

    struct Case {
        std::uint32_t id;
        const wchar_t* title;
        const wchar_t* description;
        std::uint32_t points;
    } cases[] = {
        {1, L"Section 1 Level 1", L"Complete Section 1 Level 1: Entrance", 10},
        {8, L"Section 1 Level 8", L"Complete Section 1 Level 8: Queen's Lair 1", 25},
        {30, L"Section 1 Level 8 - 100%",
         L"Complete Section 1 Level 8 (Queen's Lair 1) with 100% kills, secrets and objectives", 15},
        {66, L"Section 3 Level 6 - Bloodbath", L"Complete Section 3 Level 6 (Queen's Lair 3) on Bloodbath difficulty", 25},
        {45, L"Section 1 Level 1 - Bloodbath", L"Complete Section 1 Level 1 (Entrance) on Bloodbath difficulty", 15},
        {67, L"Section 1 Supply Drop 1", L"Find and complete Section 1 Supply Drop 1: Ammunition Dump", 10},
        {101, L"Bug stomper.", L"Kill 250 enemies in one Survival run", 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const AchievementInfo& info = achievementInfo(c.id);
        EXPECT_EQ(info.title, c.title);
        EXPECT_EQ(info.description, c.description);
        EXPECT_EQ(info.points, c.points);
    }
}

// A level's three achievements lie 22 apart: n for completing it, n + 22 for 100 % and n + 44 for
// difficulty 2, Bloodbath. Code 162 is level 8 and gives 8, 30 and 52. Code 391 is level 22; with
// all percentages at 0 it gives 22 and 66 but not 44.
TEST(Achievements, LevelCompletion) {
    auto stats = [](std::uint32_t kills, std::uint32_t secrets, std::uint32_t objectives) {
        MissionStats s;
        s.killPercent = kills;
        s.secretPercent = secrets;
        s.objectivePercent = objectives;
        return s;
    };
    struct Case {
        const char* name;
        const char* code;
        bool passed;
        MissionStats stats;
        std::uint32_t difficulty;
        std::set<std::uint32_t> unlocked;
    } cases[] = {
        {"the first Queen's lair at 100 % on Bloodbath", "162", true, stats(100, 100, 100), 2, {8, 30, 52}},
        {"99 % secrets is not perfect", "162", true, stats(100, 99, 100), 1, {8}},
        {"a failed level unlocks nothing", "111", false, stats(100, 100, 100), 2, {}},
        {"a supply drop counts even when failed", "155", false, stats(0, 0, 0), 0, {70}},
        {"a supply drop passed", "353", true, stats(0, 0, 0), 2, {74}},
        {"a code only like a level's", "1620", true, stats(100, 100, 100), 2, {}},
        {"the last level", "391", true, stats(0, 0, 0), 2, {22, 66}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreUnderTest t;
        // The passed flag matters for levels alone: 111 failed gives nothing even with perfect
        // stats, while supply drop 155 failed still gives 70. The whole code must match, so 1620
        // is not taken for 162.
        checkLevelComplete(t.store, c.code, c.passed, c.stats, c.difficulty);
        EXPECT_EQ(unlockedIds(t.store), c.unlocked);
    }
}

// Arena a uses id 90 + 2a for five waves and 91 + 2a for a victory, so arena 2 gives 94 and 95.
// Arena 3 lies past the last one and gives nothing, not even 101 for its 300 kills.
TEST(Achievements, SurvivalRuns) {
    auto state = [](std::uint32_t skulls, std::uint32_t waves, std::int32_t kills, std::uint32_t deaths) {
        SurvivalState s;
        s.skullMask = skulls;
        s.wavesSurvived = waves;
        s.kills = kills;
        s.deaths = deaths;
        return s;
    };
    // Each skull is one bit of skullMask: 1 + 2 + 1024 = 1027. Three scoring skulls are enough for
    // 96, two are not. Adding bit 7 in the second case withholds every unlock, including 101 for
    // 300 kills.
    constexpr std::uint32_t kAcidCrippledLastStand = 1u << 0 | 1u << 1 | 1u << 10;
    struct Case {
        const char* name;
        std::uint32_t arena;
        SurvivalState run;
        bool victory, coop;
        std::set<std::uint32_t> before, unlocked;
    } cases[] = {
        {"a victory on arena 2 with skulls 0, 1, 10 and no death", 2, state(kAcidCrippledLastStand, 10, 30, 0), true,
         false, {}, {94, 95, 96, 98, 99}},
        {"the same with a fun skull on", 2, state(kAcidCrippledLastStand | 1u << 7, 10, 300, 0), true, false, {}, {}},
        {"five waves survived, no victory", 0, state(0, 5, 10, 3), false, false, {}, {90}},
        {"four waves are not enough", 0, state(0, 4, 10, 3), false, false, {}, {}},
        {"250 kills in a lost run", 1, state(0, 0, 250, 5), false, false, {}, {101}},
        {"the third arena won completes the tour", 1, state(0, 10, 0, 1), true, false, {91, 95}, {91, 92, 93, 95, 97}},
        {"two scoring skulls are not enough", 0, state(1u << 2 | 1u << 16, 10, 0, 1), true, false, {}, {90, 91}},
        {"won in co-op", 0, state(0, 10, 0, 1), true, true, {}, {90, 91, 100}},
        {"no fourth arena", 3, state(0, 10, 300, 0), true, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreUnderTest t;
        // Earlier victories are known from the ids already unlocked: 91 and 95 from before, with
        // 93 from this run, make up the three arenas and bring 97.
        for (const std::uint32_t id : c.before) unlockAchievement(t.store, id);
        checkSurvivalRun(t.store, c.arena, c.run, c.victory, c.coop);
        EXPECT_EQ(unlockedIds(t.store), c.unlocked);
    }
}

// A Scene on level 111 with achievements kept under the installation root, playing.
struct TallyScene : SurvivalScene {
    // An open menu or a showing brief would stop the tally, so both are cleared once the level is
    // loaded.
    TallyScene() {
        loadAchievements(scene.menu.achievements, achievementsPath(root.path()));
        scene.load(false);
        scene.menu.menuOpen = false;
        scene.mission.briefShowing = 0;
    }
    // Adds to the tally of one kind in the scene's image, as kills in play would. Entries are 16
    // bits wide, so kind 6 lies 12 bytes past kTallies. The store sees nothing until
    // trackAchievements runs, which credits the increase since its last call to the weapon
    // selected at that moment.
    void kill(std::uint32_t kind, std::uint16_t count) {
        const auto mem = scene.image();
        mem.write16(original::layout::kTallies + 2 * kind, static_cast<std::uint16_t>(mem.read16(original::layout::kTallies + 2 * kind) + count));
    }
    AchievementStore& store() { return scene.menu.achievements; }
};

TEST(Achievements, TheStepTallyCountsKillsByTheSelectedWeapon) {
    TallyScene t;
    Scene& scene = t.scene;
    scene.weapons.weapon = 0;  // pistol
    t.kill(6, 9);
    t.kill(2, 40);
    trackAchievements(scene);
    // 9 + 40 = 49 pistol kills and 9 of kind 6, each one short of its goal. The single kill that
    // follows completes both.
    EXPECT_EQ(t.store().weaponKills[0], 49u);
    EXPECT_EQ(t.store().pistolWarriorKills, 9u);
    EXPECT_TRUE(unlockedIds(t.store()).empty());
    t.kill(6, 1);
    trackAchievements(scene);
    EXPECT_EQ(unlockedIds(t.store()), (std::set<std::uint32_t>{79, 86})) << "50 pistol kills, 10 of them WARs";

    scene.weapons.weapon = 4;  // the flamethrower counts through the enemy component's counter only
    t.kill(3, 80);
    scene.enemies->sentinelCalls = 75;
    trackAchievements(scene);
    // The 80 kills in the image go to no weapon slot; id 81 comes from the 75 in sentinelCalls.
    EXPECT_EQ(t.store().weaponKills, (std::array<std::uint32_t, 4>{50, 0, 0, 0}));
    EXPECT_TRUE(t.store().isUnlocked(81));

    scene.weapons.weapon = 0;
    t.kill(7, 1);
    trackAchievements(scene);
    EXPECT_TRUE(t.store().isUnlocked(89)) << "a Queen finished with the pistol";

    scene.weapons.weapon = 3;
    t.kill(2, 20);
    t.kill(3, 10);
    trackAchievements(scene);
    // Kinds 2 and 3 both count as small: 20 + 10 = 30.
    EXPECT_EQ(t.store().autogunSmallKills, 30u);
    EXPECT_TRUE(t.store().isUnlocked(88));

    // A death starts the per-life tallies again; a level load the per-level ones.
    scene.player.health = 0;
    scene.handlePlayerDeath();
    EXPECT_EQ(t.store().weaponKills, (std::array<std::uint32_t, 4>{}));
    EXPECT_EQ(t.store().flameKills, 0u);
    EXPECT_EQ(t.store().autogunSmallKills, 0u);
    // The last counter value seen outlives the death. Were it 0, the next step would take the old
    // 75 for new kills and count them in the new life.
    EXPECT_EQ(t.store().lastFlameCounter, 75u);
    scene.load(false);
    EXPECT_EQ(t.store().lastFlameCounter, 0u);
}

TEST(Achievements, TheStepTallySeesHealthArmourAndWeaponsCollectedOnTheirLevel) {
    TallyScene t;
    Scene& scene = t.scene;
    const original::CarriedLoot loot(scene.image());
    // One below each goal, to pin the limits at exactly 400 health and 200 armour.
    loot.setHealth(399);
    loot.setArmour(199);
    trackAchievements(scene);
    EXPECT_TRUE(unlockedIds(t.store()).empty());
    loot.setHealth(400);
    loot.setArmour(200);
    trackAchievements(scene);
    EXPECT_EQ(unlockedIds(t.store()), (std::set<std::uint32_t>{84, 85}));

    // Carrying the shotgun into level 111 counts on the first step there; the autogun only in 222.
    loot.setFlags(loot.flags() | original::CarriedLootLayout::kOwnsShotgun | original::CarriedLootLayout::kOwnsAutogun);
    trackAchievements(scene);
    EXPECT_TRUE(t.store().isUnlocked(75));
    EXPECT_FALSE(t.store().isUnlocked(78));
    // Slot s belongs to id 75 + s here. Both guns are noted as seen, slots 0 and 3, although the
    // level lets only 75 unlock.
    EXPECT_EQ(t.store().weaponSeen, (std::array<bool, 4>{true, false, false, true}));
}

TEST(Achievements, TheStepTallyRestsOutsidePlainPlay) {
    struct Case {
        const char* name;
        // Breaks one condition of plain play and leaves the others as TallyScene set them, so each
        // case proves its own condition.
        std::function<void(Scene&)> state;
    } cases[] = {
        {"achievements off", [](Scene& s) { s.menu.achievements.path.clear(); }},
        {"a co-op session", [](Scene& s) { s.coopSessionActive = true; }},
        {"a Survival run", [](Scene& s) { s.survival.runActive = true; }},
        {"the menu open", [](Scene& s) { s.menu.menuOpen = true; }},
        {"the mission brief", [](Scene& s) { s.mission.briefShowing = 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TallyScene t;
        c.state(t.scene);
        // 60 kills and 500 health lie past the 50 and 400 that unlock in plain play, so a tally
        // that failed to rest would show.
        t.kill(2, 60);
        original::CarriedLoot(t.scene.image()).setHealth(500);
        trackAchievements(t.scene);
        EXPECT_EQ(t.store().weaponKills[0], 0u);
        EXPECT_FALSE(t.store().isUnlocked(84));
    }
}

TEST(Achievements, EachStepLowersTheToast) {
    TallyScene t;
    // Three steps from 2 go 1, 0, 0: the last must stop at zero, where an unsigned count would
    // otherwise wrap to a huge value.
    t.store().toastCountdown = 2;
    stepAchievements(t.scene);
    stepAchievements(t.scene);
    stepAchievements(t.scene);
    EXPECT_EQ(t.store().toastCountdown, 0u);
}

}  // namespace
}  // namespace morvath
