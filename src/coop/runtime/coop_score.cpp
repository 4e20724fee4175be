// The team score, its scoring events and its text on the co-op screens:
//
//   event  score    counter  when
//     0    +100     kills    an enemy (not an egg, a Queen or a colonist) killed by an explosive
//     1     +50     kills    an egg killed by a player's explosive
//     2   +1000     kills    a Queen killed by a player's explosive
//     3     +10     pickups  a pickup taken
//     4   +1000     -        the mission's objectives met at its end
//     5    -100     deaths   a player went down
//
// After every change the score is clamped to 0..999,999,999.
#include <algorithm>
#include <stdexcept>
#include <string>

#include "coop/runtime/kelvarin_coop_runtime.h"

namespace morvath::coop {

namespace {

enum class Tally { kills, pickups, deaths, none };

struct ScoringEvent {
    std::int64_t change;
    Tally tally;
};

constexpr ScoringEvent kEvents[] = {
    {100, Tally::kills}, {50, Tally::kills}, {1000, Tally::kills}, {10, Tally::pickups}, {1000, Tally::none}, {-100, Tally::deaths},
};

constexpr std::int64_t kMaxScore = 999'999'999;

}  // namespace

void addCoopScore(CoopScore& score, std::uint32_t player, std::uint32_t event) {
    if (player > 1) throw std::runtime_error("Invalid co-op scoring player");
    if (event >= std::size(kEvents)) throw std::runtime_error("Invalid co-op scoring event");
    const ScoringEvent& e = kEvents[event];
    switch (e.tally) {
        case Tally::kills: ++score.kills[player]; break;
        case Tally::pickups: ++score.pickups[player]; break;
        case Tally::deaths: ++score.deaths[player]; break;
        case Tally::none: break;
    }
    const std::int64_t before = std::clamp<std::int64_t>(score.score, 0, kMaxScore);  // no overflow from any start
    score.score = std::clamp<std::int64_t>(before + e.change, 0, kMaxScore);
}

std::wstring coopScoreText(const CoopScore& score) {
    return L"TEAM SCORE: " + std::to_wstring(score.score) + L"\nHost kills: " + std::to_wstring(score.kills[0]) +
           L"   Guest kills: " + std::to_wstring(score.kills[1]) + L"\nHost deaths: " +
           std::to_wstring(score.deaths[0]) + L"   Guest deaths: " + std::to_wstring(score.deaths[1]);
}

}  // namespace morvath::coop
