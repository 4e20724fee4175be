#pragma once
// The tables of a Survival run and the parts of its rules that need no Scene: which wave table
// row a wave uses, the wave's spawn list with its skulls and shuffle, the spawn cap, the spawn
// templates, the supply entries, the arena's spawn groups and the facing of a group's enemies.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "scene/game_modes.h"

namespace morvath {

// A pickup to place: {item type, first amount, second amount}, as KelvarinPickups::placeItem
// takes it.
struct SupplyEntry {
    std::uint8_t item = 0;
    std::uint8_t first = 0;
    std::uint8_t second = 0;
    bool operator==(const SupplyEntry&) const = default;
};

namespace survival {

inline constexpr std::uint32_t kWeaponCount = 5;  // pistol, shotgun, carbine, autogun, flamethrower

// Ammunition of each weapon, in weapon order.
inline constexpr std::array<SupplyEntry, kWeaponCount> kWeaponAmmo = {{
    {9, 15, 6}, {10, 40, 0}, {11, 100, 4}, {14, 100, 4}, {13, 100, 0}}};

// A weapon handed out on `wave` through the weapon's reserve cell. The pistol has none.
struct WeaponUnlock {
    std::uint32_t weapon = 0;
    std::uint32_t wave = 0;
    SupplyEntry entry;
};
inline constexpr std::array<WeaponUnlock, 4> kWeaponUnlocks = {{
    {1, 2, {1, 60, 0}}, {2, 4, {2, 100, 4}}, {3, 7, {4, 100, 4}}, {4, 5, {3, 250, 0}}}};

inline constexpr SupplyEntry kMedikit{20, 50, 0};       // on every health cell
inline constexpr SupplyEntry kDropMedikit{20, 35, 0};   // every third enemy drop
inline constexpr SupplyEntry kWaveMedikit{20, 40, 0};   // last of a wave's drop
inline constexpr SupplyEntry kWaveGrenades{12, 5, 0};   // with the carbine
inline constexpr std::array<SupplyEntry, 6> kQueenSupplies = {{
    {20, 100, 0}, {9, 250, 0}, {10, 250, 0}, {11, 250, 0}, {14, 250, 0}, {13, 250, 0}}};

// Pickups that may lie on the level before a placement is refused.
inline constexpr std::uint32_t kTimedSupplyLimit = 112;
inline constexpr std::uint32_t kDropLimit = 72;
inline constexpr std::uint32_t kWaveSupplyLimit = 120;
inline constexpr std::uint32_t kUnlockLimit = 128;
inline constexpr std::uint32_t kQueenSupplyLimit = 128;

// Score of enemy kinds 1..14; other kinds score nothing.
std::uint32_t kindScore(std::uint32_t kind);

// The 20-byte spawn entry a Survival enemy of `kind` starts from; empty for kinds 0, 1, 7, 10
// and above 14, which cannot be spawned.
std::optional<std::array<std::uint8_t, 20>> spawnTemplate(std::uint32_t kind);

inline constexpr std::uint32_t kThroneFinaleRow = 9;
// The wave table row of wave `wave`: 0..8, or kThroneFinaleRow for the throne arena's last wave.
std::uint32_t waveTableRow(std::uint32_t wave, std::uint32_t totalWaves, bool throne);

struct WaveEnemy {
    std::uint8_t kind = 0;
    std::uint8_t strength = 0;
    bool operator==(const WaveEnemy&) const = default;
};
// The enemies of wave `wave` in the order they are queued: the table row's triples, the Swarm
// Skull's extra small enemies, the Leaper Party Skull's LEAPERs, then the wave's shuffle. The
// shuffle's generator is always seeded from the wave number, with or without the Swarm Skull,
// so that every run is the same for the same wave and skulls.
std::vector<WaveEnemy> waveSpawnList(std::uint32_t wave, std::uint32_t totalWaves, bool throne, bool swarm,
                                     bool leaperParty);

// How many enemies may live at once during wave `wave`.
constexpr std::uint32_t spawnCap(std::uint32_t wave) { return wave * 2 + 14 < 30 ? wave * 2 + 14 : 30; }

// The facing octant of enemies walking out of a group with direction (dx, dz); 0 for none.
int stepDirection(std::int32_t dx, std::int32_t dz);

struct ArenaGroupHit {
    std::uint32_t group = 0;
    std::uint32_t cell = 0;  // index in the group's cells; the cell count for its doorway line
};
// The first of the pack's first `groupCount` groups that holds cell (x, z) or whose doorway line
// passes through it.
std::optional<ArenaGroupHit> findArenaSpawnGroup(const LevelPack& pack, std::uint32_t groupCount, std::int32_t x,
                                                 std::int32_t z);

}  // namespace survival
}  // namespace morvath
