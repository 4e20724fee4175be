#pragma once
// The state of a Survival run and of Extermination that the world reads, and what the world asks
// of the game-mode code. The modes themselves belong to the modes library above the Scene, which
// operates on this state and implements GameModeServices.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "enemies/kelvarin_enemies.h"
#include "original/player/carried_loot.h"
#include "scene/survival_skulls.h"
#include "world/mission/mission.h"

namespace morvath {

// A cell of an arena, in grid columns (x) and rows (z).
struct ArenaCell {
    std::int32_t x = 0;
    std::int32_t z = 0;
    bool operator==(const ArenaCell&) const = default;
};

// A spawn door of an arena: the door's cell, the way its enemies walk out (the facing octant of
// stepDirection) and the cells behind it on which they appear.
struct ArenaDoor {
    std::int32_t x = 0;   // the door's grid column
    std::int32_t y = 0;   // the door's grid row (z)
    std::int32_t dx = 0;  // each -1..1
    std::int32_t dy = 0;
    std::vector<ArenaCell> cells;
    bool operator==(const ArenaDoor&) const = default;
};

// An arena's grid size in cells.
struct ArenaSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool operator==(const ArenaSize&) const = default;
};

// An arena's description, read from its folder's level.txt by the modes library: names, rules,
// the start cell, the map size it expects, the weapons handed out, the spawn doors, the supply
// cells and the folder's level map. The defaults are those of a level.txt with no lines.
struct LevelPack {
    std::wstring name = L"Survival";     // banners and the run history
    std::string mode = "survival";       // the mode id: "survival", "queens-revenge" or "exterminate"
    std::int32_t lives = 5;
    std::int32_t waves = 10;
    ArenaCell start;
    ArenaSize size;
    std::vector<std::int32_t> weapons = {0};  // 0 pistol .. 4 flamethrower, handed out in order
    std::string roster = "campaign";          // kept with the pack; no rule reads it
    bool queen = false;  // a Queen sits on a throne, released for the last wave; spawn entry 0 is hers
    std::vector<ArenaDoor> doors;
    std::vector<ArenaCell> ammo;         // in Dirov'i Ravoder, the candidate cells of the five Queens
    std::vector<ArenaCell> supply;
    std::vector<ArenaCell> health;
    std::vector<ArenaCell> reserveAmmo;  // cell i: weapon i's ammunition, once the weapon is unlocked
    std::filesystem::path mapPath;

    // Mode ids compare whole and case-sensitively.
    bool isQueensRevenge() const { return mode == "queens-revenge"; }
    bool isNotExterminate() const { return mode != "exterminate"; }
};

// One enemy waiting to come in: {kind, strength, spawn group}.
struct SpawnQueueEntry {
    std::uint8_t kind = 0;
    std::uint8_t strength = 0;
    std::uint8_t group = 0;
    bool operator==(const SpawnQueueEntry&) const = default;
};

// What the run has seen of one enemy's health.
struct EnemyDamage {
    std::int32_t lastHealth = 0;
    std::int64_t dealt = 0;
};

struct SurvivalState {
    std::uint32_t skullMask = 0;        // bit 0x400: one life
    bool runActive = false;
    bool runFlag = false;               // the flag that follows run-active
    std::uint32_t wave = 0;
    std::int32_t lives = 0;
    std::uint32_t deaths = 0;
    LevelPack pack;

    // Waves, spawns, supplies and the run's end.
    std::int32_t kills = 0;
    std::uint32_t wavesSurvived = 0;
    std::uint64_t baseScore = 0;
    bool setupPending = false;
    bool runEnding = false;
    bool victory = false;
    bool recorded = false;        // the run's line is in the Survival history
    std::uint32_t heldEnemy = 0;  // EnemyRecord address of the throne Queen, 0 = none
    // The throne Queen's x, floor height and z when she was placed: where her egg sac stands.
    std::int32_t queenX = 0;
    std::int32_t queenY = 0;
    std::int32_t queenZ = 0;
    bool queenPhase = false;      // the throne Queen has come down
    std::uint32_t startFade = 0;
    std::uint32_t betweenWaveCountdown = 0;
    std::int32_t spawnInterval = 0;
    std::int32_t runEndCountdown = 0;
    std::uint32_t spawnCursor = 0;  // the spawn-entry ring
    std::uint32_t liveEnemies = 0;
    std::uint32_t dropCounter = 0;
    std::uint32_t runTicks = 0;
    std::vector<SpawnQueueEntry> spawnQueue;
    std::map<std::uint32_t, std::uint32_t> deadEnemies;  // EnemyRecord address -> wave first seen dead
    std::map<std::uint32_t, EnemyDamage> damage;         // EnemyRecord address -> what it took
    std::int32_t queenKills = 0;
    std::vector<std::uint32_t> groupDoors;  // door index of each spawn group
    // The arena's decoration (the Queen's egg sacs, the Scene's egg-sac lists) and where it stands.
    bool decorationShown = false;
    std::int32_t decorationX = 0, decorationY = 0, decorationZ = 0;

    bool hasSkull(Skull skull) const { return (skullMask & skullBit(skull)) != 0; }
    bool isDirovRavoder() const { return runActive && pack.isQueensRevenge(); }
};

// The run's score: its kill points times its skulls' multiplier, 0 for an unscored run.
inline std::int64_t survivalScore(const SurvivalState& run) {
    return static_cast<std::int64_t>(run.baseScore) * skullMultiplier(run.skullMask);
}

// An entry of the Extermination ID-tag list: its cell, its kind (0..2 lying on the cell, 9 and 10
// inside the crate or locker there, 11 held by a container elsewhere) and the upper bits of its
// record's code.
struct ExterminationTag {
    std::uint32_t cellIndex = 0;
    std::uint32_t kind = 0;
    std::uint8_t recovered = 0;
    std::uint32_t direction = 0;  // which wall the container stands against, 0..4
    bool operator==(const ExterminationTag&) const = default;
};

// A prop of an Extermination stage (a billboard of kind 4..6): its cell and kind.
struct ExterminationProp {
    std::uint32_t cellIndex = 0;
    std::uint32_t kind = 0;
    bool operator==(const ExterminationProp&) const = default;
};

// An Extermination access panel: its cell and the door (0 or 1 of the level's door list) it opens.
struct AccessPanel {
    std::uint32_t cellIndex = 0;
    std::uint32_t door = 0;
    bool operator==(const AccessPanel&) const = default;
};

// The name of the area behind access-panel door 0 or 1 on Extermination level `level`.
inline std::wstring_view accessAreaName(std::uint32_t level, std::uint32_t door) {
    if (level <= 1) return door == 0 ? L"CREW ARCHIVES" : L"QUARANTINE LOCKERS";
    if (level == 2) return door == 0 ? L"RELAY CONTROL" : L"COOLANT MONITORING";
    return door == 0 ? L"DEPARTURE LOUNGE" : L"SHUTTLE SECURITY";
}

// The campaign state a level password carries: the carried loot, the mission (0..34, an index
// into the image's mission table), the difficulty (0..2) and the selected weapon (0..4). `valid`
// tells whether a decoded password was well formed; the other fields mean nothing without it.
struct ProgressSnapshot {
    original::CarriedLootBlock loot{};
    std::uint32_t missionIndex = 0;
    std::uint32_t difficulty = 0;
    std::uint32_t weapon = 0;
    bool valid = false;
    bool operator==(const ProgressSnapshot&) const = default;
};

class GameModeServices {
public:
    virtual ~GameModeServices() = default;
    virtual void finishSurvivalRun(bool victory) = 0;
    virtual void appendSurvivalHistory(const std::string& result) = 0;
    virtual void checkSurvivalRun() = 0;
    virtual void checkLevelComplete(const std::string& levelCode, bool objectivesMet, const MissionStats& stats,
                                    std::uint32_t difficulty) = 0;
    virtual void loadExtermination(std::uint32_t stage) = 0;
    // Starts a run on the arena chosen in the menu, as Dirov'i Ravoder when `queensRevenge`.
    virtual void loadSurvivalArena(bool queensRevenge) = 0;
    // A co-op guest's copy of its host's arena `arena` (0..2): built as a Survival start builds it
    // (as Dirov'i Ravoder when `queensRevenge`) at the Scene's difficulty, without Skulls and
    // without a history line, then loaded and set up. Throws "Co-op arena is missing" when the
    // arena's pack cannot be read and "Co-op arena setup failed" when the set-up fails. Without
    // Survival runs there is no arena to load.
    virtual void loadCoopArena(std::uint32_t /*arena*/, bool /*queensRevenge*/) {
        throw std::runtime_error("Co-op arena is missing");
    }
    virtual void writeExterminationSave(std::uint32_t stage) = 0;  // 0 removes the save
    // The Survival director: while the run's set-up is pending it sets the run up; true once the
    // set-up is done and the rules may run.
    virtual bool survivalDirector() { return true; }
    virtual void reviveHandler() {}
    // The Extermination use action: true when it completed the level; it leaves the Scene's
    // use-consumed flag set when it took the use (the elevator, a panel, a tag, the boarding cell).
    virtual bool useAccessPanel() { return false; }
    virtual void recoverNearestTag() {}
    virtual void leaveMode() {}
    // The 32-symbol level password of a snapshot.
    virtual std::wstring encodePassword(const ProgressSnapshot& snapshot) = 0;
    // Puts the player on an Extermination elevator: 0 the arrival elevator, where a ride from the
    // exit elevator ends; any other the exit elevator.
    virtual void placeAtElevator(std::uint32_t elevator) = 0;
    virtual void placeSurvivalStart() = 0;
};

}  // namespace morvath
