/*
 * Turns an achievement id into its title, description and number. Three entries per campaign level
 * are composed from the level table, and the remaining ones are copied from a fixed list. The full
 * table is built on the first lookup and then shared by later ones. Ids come from position alone,
 * so the order of both lists is part of the data.
 */
#include "scene/achievement_table.h"

#include <stdexcept>

#include "scene/achievement_store.h"

namespace morvath {

// Row order sets the ids: row i supplies id i + 1 for completing the level and the i-th id of the
// perfect and Bloodbath runs. Moving a row therefore changes what three ids mean, and an unlock
// flag stored under such an id would then belong to another level. The section and level numbers
// only go into the text.
const std::array<CampaignAchievementLevel, kCampaignAchievementLevels> kCampaignAchievementLevelTable = {{
    {"111", 1, 1, L"Entrance"},
    {"112", 1, 2, L"Outer Complex"},
    {"122", 1, 3, L"Recreation Rooms"},
    {"131", 1, 4, L"Medical Lab"},
    {"141", 1, 5, L"Garage"},
    {"154", 1, 6, L"Atmosphere Processor"},
    {"161", 1, 7, L"Atmosphere Basement"},
    {"162", 1, 8, L"Queen's Lair 1", true},
    {"211", 2, 1, L"Living Quarters"},
    {"212", 2, 2, L"Canteen"},
    {"213", 2, 3, L"Meeting Tower"},
    {"222", 2, 4, L"Leadworks"},
    {"231", 2, 5, L"Mining and Smelting"},
    {"232", 2, 6, L"Furnace Controls"},
    {"262", 2, 7, L"Lead Mould"},
    {"263", 2, 8, L"Queen's Lair 2", true},
    {"311", 3, 1, L"Tunnels"},
    {"331", 3, 2, L"Canyons and Catacombs"},
    {"351", 3, 3, L"Secrets"},
    {"371", 3, 4, L"Drop Lifts"},
    {"381", 3, 5, L"Egg Chambers"},
    {"391", 3, 6, L"Queen's Lair 3", true},
}};

namespace {

// Ids 67..101, in order.
const AchievementInfo kFixedAchievements[] = {
    {L"Section 1 Supply Drop 1", L"Find and complete Section 1 Supply Drop 1: Ammunition Dump", 10},
    {L"Section 1 Supply Drop 2", L"Find and complete Section 1 Supply Drop 2: Ammunition Dump 2", 10},
    {L"Section 1 Supply Drop 3", L"Find and complete Section 1 Supply Drop 3: Ammunition Dump 3", 10},
    {L"Section 1 Supply Drop 4", L"Find and complete Section 1 Supply Drop 4: Security Catwalks", 10},
    {L"Section 2 Supply Drop 1", L"Find and complete Section 2 Supply Drop 1: Tunnels and Ducts 1", 10},
    {L"Section 2 Supply Drop 2", L"Find and complete Section 2 Supply Drop 2: Tunnels and Ducts 2", 10},
    {L"Section 3 Supply Drop 1", L"Find and complete Section 3 Supply Drop 1: Inorganics 1", 10},
    {L"Section 3 Supply Drop 2", L"Find and complete Section 3 Supply Drop 2: Inorganics 2", 10},
    {L"Zedud would approve...", L"Collect the Shotgun in Section 1 Level 1: Entrance", 5},
    {L"Relight my Fire...", L"Collect the Flamethrower in Section 1 Level 2: Outer Complex", 5},
    {L"10x24mm caseless action.", L"Collect the Carbine in Section 1 Level 4: Medical Lab", 5},
    {L"Time for Payback!", L"Collect the Autogun in Section 2 Level 4: Leadworks", 5},
    {L"This thing is crap!", L"Kill 50 enemies with the Pistol (resets upon death)", 15},
    {L"Eat that!", L"Kill 100 enemies with the Shotgun (resets upon death)", 15},
    {L"Let it burn!", L"Kill 75 enemies with the Flamethrower (resets upon death)", 15},
    {L"Frontier corps' finest!", L"Kill 200 enemies with the Carbine (resets upon death)", 20},
    {L"There's nothing left of 'em!", L"Kill 150 enemies with the Autogun (resets upon death)", 20},
    {L"Nothing can phase me!", L"Reach 400 health or more", 30},
    {L"Tough as old boots!", L"Reach 200 armour", 20},
    {L"I'll never get that time back...", L"Kill 10 Creature Warriors with the Pistol (resets upon death)", 15},
    {L"Red... or white gloop mist",
     L"Kill 15 Company Soldiers, Synthetics or Handlers with the Shotgun (resets upon death)", 15},
    {L"Green mush everywhere!", L"Kill 30 Leapers or Hatchlings with the Autogun (resets upon death)", 10},
    {L"Well done you.", L"Finish off an Ruduz Queen using the Pistol", 20},
    {L"Hold the line!", L"Survive 5 waves in the Colony Hive", 10},
    {L"Hive cleaned out.", L"Win the Colony Hive: all 10 waves and the Queen", 25},
    {L"Into the furnace.", L"Survive 5 waves in the Foundry Lair", 10},
    {L"Forged in acid.", L"Win the Foundry Lair: all 10 waves and the Queen", 25},
    {L"Nobody home...", L"Survive 5 waves in the Derelict Lair", 10},
    {L"Scrap the lot of 'em!", L"Win the Derelict Lair: all 10 waves and the Queen", 25},
    {L"Not a scratch.", L"Win a Survival arena without losing a life", 30},
    {L"Tour of duty.", L"Win all three Survival arenas", 30},
    {L"Skull and bones.", L"Win a Survival arena with 3 or more score-multiplying skulls on", 25},
    {L"Last Marine standing.", L"Win a Survival arena with the Last Stand Skull on", 20},
    {L"Better together.", L"Win a Survival arena in online co-op (not yet available)", 20},
    {L"Bug stomper.", L"Kill 250 enemies in one Survival run", 20},
};

using Table = std::array<AchievementInfo, kAchievementCount>;  // entry id - 1

Table buildTable() {
    // The three runs and the fixed list must fill the table exactly: 22 × 3 + 35 = 101. Adding a
    // level or a fixed entry stops the build until the count is raised to match. This checks sizes
    // only, not that the first-id constants keep the runs from overlapping.
    static_assert(kCampaignAchievementLevels * 3 + std::size(kFixedAchievements) == kAchievementCount);
    Table table;
    for (std::uint32_t i = 0; i < kCampaignAchievementLevels; ++i) {
        const CampaignAchievementLevel& l = kCampaignAchievementLevelTable[i];
        const std::wstring level = L"Section " + std::to_wstring(l.section) + L" Level " + std::to_wstring(l.level);
        const std::wstring name(l.name);
        // Row 0 becomes "Section 1 Level 1" with "Complete Section 1 Level 1: Entrance" and 10; a
        // row marked as a queen's lair gets 25.
        table[i] = {level, L"Complete " + level + L": " + name, l.queensLair ? 25u : 10u};
        // Ids start at 1 and slots at 0, hence the − 1 before the row is added. The number here is
        // 15 for queen's lairs too, unlike in the other two runs.
        table[kFirstPerfectAchievement - 1 + i] = {
            level + L" - 100%", L"Complete " + level + L" (" + name + L") with 100% kills, secrets and objectives", 15};
        table[kFirstBloodbathAchievement - 1 + i] = {level + L" - Bloodbath",
                                                     L"Complete " + level + L" (" + name + L") on Bloodbath difficulty",
                                                     l.queensLair ? 25u : 15u};
    }
    // The fixed entries take consecutive ids from here, each stored at id − 1 before the id moves
    // on. Inserting one in the middle shifts every later id, so new entries belong at the end.
    std::size_t id = kFirstSupplyDropAchievement;
    for (const AchievementInfo& fixed : kFixedAchievements) table[id++ - 1] = fixed;
    return table;
}

}  // namespace

const AchievementInfo& achievementInfo(std::uint32_t id) {
    // Initialised once, even when several threads make the first call together. The table lives
    // until the program ends, so callers may keep the returned reference.
    static const Table table = buildTable();
    // Id 0 needs its own test: being unsigned, 0 − 1 would wrap to a huge index. Id 101 is still
    // valid and reads slot 100; anything above throws.
    if (id == 0 || id > kAchievementCount) throw std::out_of_range("array::at");
    return table[id - 1];
}

}  // namespace morvath
