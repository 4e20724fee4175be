/*
 * Decides when achievements are earned and records them in a text file, one appended id per
 * unlock. Loading fills the store and has to come before the checks, since an empty path switches
 * unlocking off. Three checks lead to the one unlock function: a completed level, a survival run,
 * and a repeated look at the running game that compares its counters with values remembered in the
 * store. Unlocking ignores ids already held, so a check may repeat for as long as its condition
 * stays true.
 */
#include "modes/achievements.h"

#include <array>
#include <bit>
#include <stdexcept>
#include <string>
#include <system_error>

#include "modes/progress_fields.h"
#include "original/image/image_layout.h"
#include "original/player/carried_loot.h"
#include "platform/system/append_file.h"
#include "platform/system/read_file.h"

namespace morvath {

namespace {

namespace layout = original::layout;

// Achievement ids by what earns them.
constexpr std::uint32_t kQueenWithPistol = 89;
constexpr std::uint32_t kFirstWeaponFound = 75;  // + the order of kFoundWeapons
constexpr std::uint32_t kPistolKills = 79;
constexpr std::uint32_t kShotgunKills = 80;
constexpr std::uint32_t kFlamethrowerKills = 81;
constexpr std::uint32_t kCarbineKills = 82;
constexpr std::uint32_t kAutogunKills = 83;
constexpr std::uint32_t kHealthPeak = 84;
constexpr std::uint32_t kArmourPeak = 85;
constexpr std::uint32_t kWarriorsWithPistol = 86;
constexpr std::uint32_t kHumansWithShotgun = 87;
constexpr std::uint32_t kSmallWithAutogun = 88;
constexpr std::uint32_t kFirstWavesSurvived = 90;  // + 2 × arena
// The two series interleave: surviving waves takes ids 90, 92 and 94, winning takes 91, 93 and 95,
// which ends just below kWonWithoutDeath.
constexpr std::uint32_t kFirstArenaWon = 91;       // + 2 × arena
constexpr std::uint32_t kWonWithoutDeath = 96;
constexpr std::uint32_t kAllArenasWon = 97;
constexpr std::uint32_t kScoringSkullsWin = 98;
constexpr std::uint32_t kLastStandWin = 99;
constexpr std::uint32_t kCoopWin = 100;
constexpr std::uint32_t kRunKills = 101;

constexpr std::uint32_t kArenaCount = 3;
constexpr std::uint32_t kWavesForHoldingOn = 5;
constexpr std::int32_t kKillsInOneRun = 250;
constexpr std::uint32_t kBloodbath = 2;
constexpr std::uint32_t kPerfect = 100;
constexpr std::uint32_t kScoringSkullsForWin = 3;
// The nine scoring skulls: bits 0..4, 10, 11, 12 and 16.
constexpr std::uint32_t kScoringSkullMask = 0x11C1F;

// Weapons 0..3 of the selected-weapon index: pistol, shotgun, carbine, autogun.
enum Weapon : std::uint32_t { kPistol = 0, kShotgun = 1, kCarbine = 2, kAutogun = 3, kFlamethrower = 4 };

// Enemy kinds tallied in the image, 2..14, and those the kill achievements name.
constexpr std::uint32_t kFirstTalliedKind = 2;
constexpr std::uint32_t kWarrior = 6;
constexpr std::uint32_t kQueen = 7;
constexpr std::uint32_t kFirstHumanKind = 12;  // SOLDIER, SYNTH, HANDLER
constexpr std::uint32_t kLastHumanKind = 14;
constexpr std::uint32_t kLeaper = 2;
constexpr std::uint32_t kHatchling = 3;

// Pairs an achievement with the counter it watches: the store member `count` points at, or, when
// that is null, the kills of `weapon`. In rows that set `count`, `weapon` is not read.
struct KillGoal {
    std::uint32_t id;
    std::uint32_t AchievementStore::*count = nullptr;  // or a weapon's kills
    std::uint32_t weapon = 0;
    std::uint32_t goal;
};

struct FoundWeapon {
    std::uint32_t weapon;
    std::string_view levelCode;
};
// Shotgun, flamethrower, carbine, autogun: ids 75..78, each on the level where it lies.
constexpr std::array<FoundWeapon, 4> kFoundWeapons = {{
    {kShotgun, "111"}, {kFlamethrower, "112"}, {kCarbine, "131"}, {kAutogun, "222"}}};

constexpr std::uint32_t kHealthGoal = 400;
constexpr std::uint32_t kArmourGoal = 200;

}  // namespace

std::filesystem::path achievementsPath(const std::filesystem::path& userRoot) {
    return userRoot / "decompilation" / "user" / "achievements.txt";
}

// Takes numbers from each line until number() gives none, then starts afresh on the next line, so
// an odd line does not hide the ids after it. Ids outside 1..kAchievementCount are dropped because
// loadAchievements uses the result as indices; duplicates stay and merely set the same flag twice.
std::vector<std::uint32_t> parseAchievementIds(std::string_view text) {
    std::vector<std::uint32_t> ids;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        ProgressFields fields(text.substr(0, end));
        // An unterminated last line gives npos. Removing the whole rest then ends the loop,
        // whereas end + 1 would wrap to 0 and the loop would never advance.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        while (const auto id = fields.number()) {
            if (*id >= 1 && *id <= kAchievementCount) ids.push_back(*id);
        }
    }
    return ids;
}

// Clears the previous unlocks and toast text before reading. An empty path counts as success, with
// nothing unlocked and nothing recorded later. Only the unreadable status returns false; with any
// other, the text received is parsed.
bool loadAchievements(AchievementStore& store, const std::filesystem::path& path) {
    store.path = path;
    store.unlocked = {};
    store.toastText.clear();
    if (path.empty()) return true;
    const plat::FileRead file = plat::readRegularFile(path, kProgressFileLimit);
    if (file.status == plat::FileReadStatus::unreadable) {
        store.path.clear();  // nothing may be written over a file that could not be read
        return false;
    }
    for (const std::uint32_t id : parseAchievementIds(file.text)) store.unlocked[id] = true;
    return true;
}

// Appends the record first and sets the flag and toast only when that succeeded, so after a failed
// write the achievement stays locked and a later check can try again. Ids above kAchievementCount
// throw before they are used as an index.
void unlockAchievement(AchievementStore& store, std::uint32_t id, const plat::FileWriter& writer) {
    if (store.path.empty()) return;
    if (id > kAchievementCount) throw std::out_of_range("array::at");
    if (store.unlocked[id]) return;
    // The error is ignored here because the append below decides whether the record was stored.
    std::error_code ignored;
    std::filesystem::create_directories(store.path.parent_path(), ignored);
    if (!plat::appendRecord(store.path, std::to_string(id) + "\n", writer)) return;
    store.unlocked[id] = true;
    store.toastText = achievementInfo(id).title;
    store.toastCountdown = kAchievementToastTicks;
}

// The position i in the level table yields up to three ids: i + 1 for passing, and the perfect and
// bloodbath series at the same offset. Perfect needs all three percentages at exactly 100.
// Supply-drop levels are matched by their code alone.
void checkLevelComplete(AchievementStore& store, std::string_view levelCode, bool passed, const MissionStats& stats,
                        std::uint32_t difficulty) {
    for (std::uint32_t i = 0; i < kCampaignAchievementLevels; ++i) {
        if (kCampaignAchievementLevelTable[i].code != levelCode || !passed) continue;
        unlockAchievement(store, i + 1);
        if (stats.killPercent == kPerfect && stats.secretPercent == kPerfect && stats.objectivePercent == kPerfect) {
            unlockAchievement(store, kFirstPerfectAchievement + i);
        }
        if (difficulty == kBloodbath) unlockAchievement(store, kFirstBloodbathAchievement + i);
    }
    for (std::uint32_t k = 0; k < kSupplyDropCodes.size(); ++k) {
        if (kSupplyDropCodes[k] == levelCode) unlockAchievement(store, kFirstSupplyDropAchievement + k);
    }
}

// Counts only arenas 0..2 and runs whose skull multiplier is not 0. The waves and kills goals can
// be met in a lost run; everything after the victory test needs a win. Winning arena 2, for
// example, unlocks 94 and 95.
void checkSurvivalRun(AchievementStore& store, std::uint32_t arena, const SurvivalState& state, bool victory,
                      bool coop) {
    if (arena >= kArenaCount || skullMultiplier(state.skullMask) == 0) return;
    if (victory || state.wavesSurvived >= kWavesForHoldingOn) unlockAchievement(store, kFirstWavesSurvived + 2 * arena);
    if (state.kills >= kKillsInOneRun) unlockAchievement(store, kRunKills);
    if (!victory) return;
    unlockAchievement(store, kFirstArenaWon + 2 * arena);
    if (state.deaths == 0) unlockAchievement(store, kWonWithoutDeath);
    // Looked up after this run's own win was unlocked, so the arena just won counts towards the
    // set.
    const bool everyArenaWon = store.isUnlocked(kFirstArenaWon) && store.isUnlocked(kFirstArenaWon + 2) &&
                               store.isUnlocked(kFirstArenaWon + 4);
    if (everyArenaWon) unlockAchievement(store, kAllArenasWon);
    // The mask removes skulls that do not score before the bits are counted: bits 0, 1 and 5 count
    // as 2, one short of the goal.
    if (static_cast<std::uint32_t>(std::popcount(state.skullMask & kScoringSkullMask)) >= kScoringSkullsForWin) {
        unlockAchievement(store, kScoringSkullsWin);
    }
    if (state.hasSkull(Skull::OneLife)) unlockAchievement(store, kLastStandWin);
    if (coop) unlockAchievement(store, kCoopWin);
}

// Credits each rise of a counter since the last call to the weapon selected now. Calls that return
// early leave the remembered values alone, so the next full call sees the whole change since then.
void trackAchievements(Scene& scene) {
    AchievementStore& store = scene.menu.achievements;
    if (store.path.empty() || scene.coopSessionActive || scene.survival.runActive || scene.menu.menuOpen ||
        scene.mission.briefShowing != 0) {
        return;
    }
    const original::PlayerControlMemory mem = scene.image();
    const std::uint32_t w = scene.weapons.weapon;

    for (std::uint32_t kind = kFirstTalliedKind; kind < kFirstTalliedKind + store.lastKindTallies.size(); ++kind) {
        std::uint32_t& last = store.lastKindTallies[kind - kFirstTalliedKind];
        // The tallies are 16-bit values two bytes apart, so kind 6 is read at kTallies + 12.
        const std::uint32_t now = mem.read16(layout::kTallies + 2 * kind);
        const std::uint32_t before = last;
        // Stored before the test below, so a tally that falls becomes the new baseline: 9 to 0
        // credits nothing, and a later 2 credits 2. The same test limits the index into
        // weaponKills to 0..3.
        last = now;
        if (now <= before || w > kAutogun) continue;
        const std::uint32_t kills = now - before;
        store.weaponKills[w] += kills;
        if (w == kPistol && kind == kWarrior) {
            store.pistolWarriorKills += kills;
        } else if (w == kShotgun && kind >= kFirstHumanKind && kind <= kLastHumanKind) {
            store.shotgunHumanKills += kills;
        } else if (w == kAutogun && (kind == kLeaper || kind == kHatchling)) {
            store.autogunSmallKills += kills;
        } else if (w == kPistol && kind == kQueen) {
            unlockAchievement(store, kQueenWithPistol);
        }
    }

    const std::uint32_t flame = scene.enemies ? scene.enemies->sentinelCalls : 0;
    // Works like the tallies: a counter that fell, or reads 0 because there are no enemies, adds
    // nothing and only resets the baseline.
    if (flame >= store.lastFlameCounter) store.flameKills += flame - store.lastFlameCounter;
    store.lastFlameCounter = flame;

    const KillGoal goals[] = {
        {kPistolKills, nullptr, kPistol, 50},
        {kShotgunKills, nullptr, kShotgun, 100},
        {kCarbineKills, nullptr, kCarbine, 200},
        {kAutogunKills, nullptr, kAutogun, 150},
        {kFlamethrowerKills, &AchievementStore::flameKills, 0, 75},
        {kWarriorsWithPistol, &AchievementStore::pistolWarriorKills, 0, 10},
        {kHumansWithShotgun, &AchievementStore::shotgunHumanKills, 0, 15},
        {kSmallWithAutogun, &AchievementStore::autogunSmallKills, 0, 30},
    };
    for (const KillGoal& g : goals) {
        const std::uint32_t count = g.count ? store.*g.count : store.weaponKills[g.weapon];
        // Tests for at least the goal, so a jump from 49 to 51 pistol kills still earns the 50. As
        // the test repeats, an unlock whose write failed is tried again.
        if (count >= g.goal) unlockAchievement(store, g.id);
    }
    const original::CarriedLoot loot(mem);
    if (loot.word(original::CarriedLootLayout::kHealth) >= kHealthGoal) unlockAchievement(store, kHealthPeak);
    if (loot.armour() >= kArmourGoal) unlockAchievement(store, kArmourPeak);

    for (std::uint32_t k = 0; k < kFoundWeapons.size(); ++k) {
        const bool owned = scene.weapons.ownsWeapon(kFoundWeapons[k].weapon);
        // Needs a weapon that was not owned at the previous call and the level listed for it, so
        // one carried over from an earlier level does not count as found. The flag below is
        // updated on every level for that reason.
        if (owned && !store.weaponSeen[k] && scene.mission.levelCode == kFoundWeapons[k].levelCode) {
            unlockAchievement(store, kFirstWeaponFound + k);
        }
        store.weaponSeen[k] = owned;
    }
}

// Counts the toast down even when tracking returned early, as with an open menu. A toast set in
// this step loses its first tick at once, because tracking runs first.
void stepAchievements(Scene& scene) {
    trackAchievements(scene);
    AchievementStore& store = scene.menu.achievements;
    if (store.toastCountdown != 0) --store.toastCountdown;
}

}  // namespace morvath
