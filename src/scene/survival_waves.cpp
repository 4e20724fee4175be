/*
 * Turns a wave number and the chosen skulls into an ordered list of enemies, and answers lookups
 * on scores, spawn entries, facings and arena groups. The functions keep no state, so equal
 * arguments give equal results. A wave list is built in a fixed sequence: table row, swarm extras,
 * leaper swaps, shuffle. The random steps share one generator, so moving or adding a draw changes
 * the order of the waves that use it.
 */
#include "scene/survival_waves.h"

#include <algorithm>
#include <utility>

namespace morvath::survival {

namespace {

// Indexed by kind, so a new kind needs an entry here and a row in kSpawnTemplates.
constexpr std::array<std::uint32_t, 15> kKindScores = {0, 25, 50, 75, 100, 125, 150, 1000, 150, 125, 25, 100, 125, 200, 175};

using Template = std::array<std::uint8_t, 20>;
// Indexed by kind; all-zero rows cannot be spawned.
constexpr std::array<Template, 15> kSpawnTemplates = {{
    {},
    {},
    {2, 0, 0, 255, 0, 2, 255, 0, 0, 0, 0, 4, 252, 9, 100, 0, 0, 6, 0, 3},
    {3, 0, 0, 255, 0, 10, 255, 0, 0, 0, 182, 4, 46, 22, 100, 0, 130, 7, 0, 3},
    {4, 0, 0, 255, 0, 20, 255, 0, 0, 0, 0, 8, 170, 17, 60, 0, 228, 3, 220, 2},
    {5, 0, 0, 255, 0, 30, 255, 0, 0, 0, 130, 9, 0, 20, 100, 0, 244, 3, 0, 3},
    {6, 0, 0, 255, 0, 30, 255, 0, 0, 0, 11, 6, 184, 14, 100, 0, 18, 4, 0, 3},
    {},
    {8, 0, 0, 255, 0, 50, 255, 0, 0, 0, 0, 16, 199, 32, 100, 0, 241, 3, 231, 2},
    {9, 0, 0, 255, 0, 30, 255, 0, 0, 0, 51, 7, 0, 20, 40, 0, 192, 3, 0, 3},
    {},
    {11, 0, 0, 255, 0, 10, 255, 0, 0, 0, 79, 6, 137, 25, 50, 0, 120, 15, 187, 14},
    {12, 0, 0, 255, 0, 20, 255, 0, 0, 0, 0, 8, 210, 18, 60, 0, 0, 33, 137, 14},
    {13, 0, 0, 255, 0, 80, 255, 0, 0, 0, 136, 4, 146, 24, 30, 0, 114, 24, 0, 6},
    {14, 0, 0, 255, 0, 30, 255, 0, 0, 0, 0, 8, 26, 35, 80, 0, 0, 42, 86, 34},
}};

struct Triple {
    std::uint8_t kind = 0, count = 0, strength = 0;  // count 0: an empty slot
};
// Rows 0 to 8 run from the first wave to the last ordinary one. Row 0 gives six of kind 2 at
// strength 2 and four of kind 6 at strength 30, ten enemies in all; its two unnamed slots keep
// count 0 and add nothing.
constexpr std::array<std::array<Triple, 4>, 10> kWaveTable = {{
    {{{2, 6, 2}, {6, 4, 30}}},
    {{{6, 10, 30}, {2, 4, 3}, {3, 3, 10}}},
    {{{6, 10, 50}, {11, 6, 10}, {8, 3, 50}}},
    {{{4, 10, 25}, {12, 6, 25}, {2, 4, 5}}},
    {{{5, 12, 50}, {12, 8, 30}, {13, 2, 80}}},
    {{{5, 14, 70}, {9, 4, 50}, {14, 6, 30}, {3, 4, 5}}},
    {{{5, 12, 65}, {6, 10, 70}, {14, 6, 30}}},
    {{{6, 16, 75}, {9, 6, 70}, {13, 4, 80}}},
    {{{6, 18, 75}, {5, 10, 70}, {13, 6, 80}, {14, 6, 30}}},
    {{{6, 12, 75}, {2, 6, 5}}},  // the throne finale
}};

constexpr std::uint8_t kLeaper = 2;
constexpr std::uint8_t kQueen = 7;
constexpr std::uint8_t kLeaperPartyStrength = 10;
constexpr std::uint32_t kWaveSeed = 0x9E3779B1u;

// The run's own generator for the swarm and the shuffle (not the console's random state).
std::uint32_t nextShuffle(std::uint32_t& g) {
    g = g * 1664525u + 1013904223u;
    // The low bits of a generator that wraps at a power of two repeat quickly (the lowest just
    // alternates), so they are dropped and 24 bits remain.
    return g >> 8;
}

// Swarm passes 2 as `first`; Leaper Party passes 3, so that existing leapers are not replaced by
// leapers.
bool isSmallKind(std::uint8_t kind, std::uint8_t first) { return kind >= first && kind <= 9 && kind != kQueen; }

}  // namespace

std::uint32_t kindScore(std::uint32_t kind) { return kind < kKindScores.size() ? kKindScores[kind] : 0; }

std::optional<std::array<std::uint8_t, 20>> spawnTemplate(std::uint32_t kind) {
    // Each usable row begins with its own kind, so a zero first byte marks an empty row.
    if (kind >= kSpawnTemplates.size() || kSpawnTemplates[kind][0] == 0) return std::nullopt;
    return kSpawnTemplates[kind];
}

std::uint32_t waveTableRow(std::uint32_t wave, std::uint32_t totalWaves, bool throne) {
    if (throne && wave == totalWaves) return kThroneFinaleRow;
    // Signed 64-bit arithmetic keeps a total of 0 from wrapping when the throne wave is taken off.
    const std::uint32_t n = std::max<std::int64_t>(std::int64_t{totalWaves} - (throne ? 1 : 0), 1);
    // Spreads waves, counted from 1, evenly over rows 0 to 8, rounding down. With ten waves and no
    // throne, wave 5 gives 32 / 9 = row 3 and wave 10 gives 72 / 9 = row 8. The divisor is at
    // least 1 for a run of one wave.
    return (std::min(wave, n) * 8 - 8) / std::max<std::uint32_t>(n - 1, 1);
}

std::vector<WaveEnemy> waveSpawnList(std::uint32_t wave, std::uint32_t totalWaves, bool throne, bool swarm,
                                     bool leaperParty) {
    std::vector<WaveEnemy> list;
    for (const Triple& t : kWaveTable[std::min<std::uint32_t>(waveTableRow(wave, totalWaves, throne), kThroneFinaleRow)]) {
        for (std::uint8_t i = 0; i < t.count; ++i) list.push_back({t.kind, t.strength});
    }

    std::uint32_t g = wave * kWaveSeed;
    if (swarm) {
        std::vector<WaveEnemy> small;
        for (const WaveEnemy& e : list) {
            if (isSmallKind(e.kind, 2)) small.push_back(e);
        }
        if (!small.empty()) {
            // A quarter of the small enemies, rounded to nearest with halves going up: 10 give 3
            // extras, 1 gives none. Draws come from the separate copy, so extras never become
            // candidates themselves.
            const std::size_t extra = (small.size() + 2) / 4;
            for (std::size_t i = 0; i < extra; ++i) list.push_back(small[nextShuffle(g) % small.size()]);
        }
    }

    if (leaperParty) {
        std::size_t seen = 0;
        for (WaveEnemy& e : list) {
            if (!isSmallKind(e.kind, 3)) continue;
            // Replaces the first, fourth, seventh and so on of the eligible enemies, swarm extras
            // included: 13 eligible make 5 leapers.
            if (seen++ % 3 == 0) e = {kLeaper, kLeaperPartyStrength};
        }
        if (seen == 0) list.push_back({kLeaper, kLeaperPartyStrength});
    }

    // A Fisher-Yates shuffle from the back: each pass settles slot j - 1 with a pick from the
    // first j entries, which may be that slot itself.
    for (std::size_t j = list.size(); j >= 2; --j) {
        std::uint32_t l = nextShuffle(g);
        if (l >= j) l %= static_cast<std::uint32_t>(j);
        std::swap(list[j - 1], list[l]);
    }
    return list;
}

int stepDirection(std::int32_t dx, std::int32_t dz) {
    struct Entry {
        std::int32_t dx, dz;
        int octant;
    };
    // Octants go up by one per 45-degree turn, starting from (0, 1). A zero step and anything
    // outside -1..1 share octant 0 with (0, 1).
    constexpr Entry kTable[] = {{0, -1, 4}, {0, 0, 0}, {0, 1, 0}, {1, -1, 5}, {1, 0, 6},
                                {1, 1, 7},  {-1, -1, 3}, {-1, 0, 2}, {-1, 1, 1}};
    for (const Entry& e : kTable) {
        if (e.dx == dx && e.dz == dz) return e.octant;
    }
    return 0;
}

std::optional<ArenaGroupHit> findArenaSpawnGroup(const LevelPack& pack, std::uint32_t groupCount, std::int32_t x,
                                                 std::int32_t z) {
    const std::uint32_t n = std::min<std::size_t>(groupCount, pack.doors.size());
    // Groups are tried in order, so an earlier group's doorway wins over a later group's cell.
    for (std::uint32_t g = 0; g < n; ++g) {
        const ArenaDoor& group = pack.doors[g];
        for (std::uint32_t c = 0; c < group.cells.size(); ++c) {
            if (group.cells[c].x == x && group.cells[c].z == z) return ArenaGroupHit{g, c};
        }
        // The doorway line is four cells long and lies across the group's direction; the group's y
        // is compared with z. A group at (10, 20) with a nonzero dx covers x 10, z 19 to 22.
        const bool onDoorway = group.dx != 0
                                   ? x == group.x && z >= group.y - 1 && z <= group.y + 2
                                   : z == group.y && x >= group.x - 1 && x <= group.x + 2;
        if (onDoorway) return ArenaGroupHit{g, static_cast<std::uint32_t>(group.cells.size())};
    }
    return std::nullopt;
}

}  // namespace morvath::survival
