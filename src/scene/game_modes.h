#pragma once
// The state of a Survival run and of Extermination that the world reads, and what the world asks
// of the game-mode code. The modes themselves belong to the modes library above the Scene, which
// operates on this state and implements GameModeServices.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "enemies/kelvarin_enemies.h"
#include "original/player/carried_loot.h"
#include "world/mission/mission.h"

namespace morvath {

// A cell of an arena, in grid columns (x) and rows (z).
struct ArenaCell {
    std::int32_t x = 0;
    std::int32_t z = 0;
    bool operator==(const ArenaCell&) const = default;
};

// Where a wave's enemies come in: a door, the way it faces and the cells behind it.
struct ArenaSpawnGroup {
    std::int32_t doorX = 0;
    std::int32_t doorZ = 0;
    std::int32_t dx = 0;  // direction the enemies walk out, each -1..1
    std::int32_t dz = 0;
    std::vector<ArenaCell> cells;
};

// An arena's or stage's description (its level.txt).
struct LevelPack {
    std::string modeId;                 // "survival", "queens-revenge" or "exterminate"
    bool queen = false;
    std::int32_t lives = 0;
    std::filesystem::path mapPath;

    // The arena's waves, spawn groups and supply cells.
    std::uint32_t totalWaves = 0;
    std::uint32_t gridWidth = 0;   // cells
    std::uint32_t gridHeight = 0;
    bool throne = false;           // a throne Queen sits out the waves; spawn entry 0 is hers
    std::vector<ArenaSpawnGroup> spawnGroups;
    std::vector<ArenaCell> ammo;
    std::vector<ArenaCell> supply;
    std::vector<ArenaCell> health;
    std::vector<ArenaCell> reserveAmmo;  // cell i: weapon i's ammunition, once the weapon is unlocked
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
    std::uint32_t heldEnemy = 0;  // EnemyRecord address of the throne Queen, 0 = none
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

    bool hasSkull(Skull skull) const { return (skullMask & skullBit(skull)) != 0; }
    bool isDirovRavoder() const { return runActive && pack.modeId == "queens-revenge"; }
};

// An entry of the Extermination ID-tag list.
struct ExterminationTag {
    std::uint32_t cellIndex = 0;
    std::uint32_t kind = 0;
    std::uint8_t recovered = 0;
};

// What a level password encodes.
struct ProgressSnapshot {
    original::CarriedLootBlock loot{};
    std::uint32_t missionIndex = 0;
    std::uint32_t difficulty = 0;
    std::uint32_t weapon = 0;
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
    virtual void writeExterminationSave(std::uint32_t stage) = 0;  // 0 removes the save
    // The Survival director: while the run's set-up is pending it sets the run up; true once the
    // set-up is done and the rules may run.
    virtual bool survivalDirector() { return true; }
    // Extermination: the first unmet exit condition, empty when the exit is open.
    virtual std::optional<std::wstring> exterminationGateText() { return std::nullopt; }
    virtual void reviveHandler() {}
    // True when an access panel took the use action (it sets the Scene's use-consumed flag).
    virtual bool useAccessPanel() { return false; }
    virtual void recoverNearestTag() {}
    virtual void leaveMode() {}
    // The 32-symbol level password of a snapshot.
    virtual std::string encodePassword(const ProgressSnapshot& snapshot) = 0;
    // Puts the player on the elevator cell (0: the transfer elevator), or on the arena's start.
    virtual void placeAtElevator(std::uint32_t elevator) = 0;
    virtual void placeSurvivalStart() = 0;
};

}  // namespace morvath
