/*
 * Checks the shared co-op score: addCoopScore turns a player index and an event number into points
 * on one team total and a count for that player, and coopScoreText prints the result. A table of
 * single events fixes the points, the tally and the range of the score. A second test fixes which
 * argument is rejected first and that a rejected call leaves everything as it was.
 */
#include <gtest/gtest.h>

#include "coop/runtime/kelvarin_coop_runtime.h"
#include "fixtures/error_of.h"

namespace morvath::coop {
namespace {

using morvath::testing::errorOf;

TEST(CoopScoreEvents, EachEventChangesTheScoreAndItsOwnTally) {
    struct Case {
        const char* name;
        std::uint32_t player, event;
        std::int64_t start, score;
        CoopScore tallies;  // only the counters are compared
    } cases[] = {
        {"an enemy killed by the host's explosive", 0, 0, 0, 100, {0, {1, 0}, {}, {}}},
        {"an egg killed by the guest's", 1, 1, 0, 50, {0, {0, 1}, {}, {}}},
        {"a Queen", 1, 2, 0, 1000, {0, {0, 1}, {}, {}}},
        {"a pickup taken", 0, 3, 0, 10, {0, {}, {1, 0}, {}}},
        {"objectives met", 1, 4, 0, 1000, {}},
        {"a death", 1, 5, 500, 400, {0, {}, {}, {0, 1}}},
        {"a death at 40 leaves 0", 0, 5, 40, 0, {0, {}, {}, {1, 0}}},
        {"the score stops at 999,999,999", 0, 2, 999'999'500, 999'999'999, {0, {1, 0}, {}, {}}},
        {"a score out of range is clamped first", 0, 5, INT64_MAX, 999'999'899, {0, {}, {}, {1, 0}}},
    };
    // A death takes 100 but the total stops at 0, so 40 ends at 0. The start is brought into range
    // before the event: INT64_MAX becomes 999,999,999 and then loses 100, where subtracting first
    // would have ended on the limit itself.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CoopScore score;
        score.score = c.start;
        addCoopScore(score, c.player, c.event);
        EXPECT_EQ(score.score, c.score);
        EXPECT_EQ(score.kills, c.tallies.kills);
        EXPECT_EQ(score.pickups, c.tallies.pickups);
        EXPECT_EQ(score.deaths, c.tallies.deaths);
    }
}

TEST(CoopScoreEvents, AnUnknownPlayerOrEventChangesNothing) {
    CoopScore score;
    EXPECT_EQ(errorOf([&] { addCoopScore(score, 2, 0); }), "Invalid co-op scoring player");
    EXPECT_EQ(errorOf([&] { addCoopScore(score, 0, 6); }), "Invalid co-op scoring event");
    EXPECT_EQ(errorOf([&] { addCoopScore(score, 2, 6); }), "Invalid co-op scoring player") << "the player first";
    // One object goes through all three failing calls, so a counter changed ahead of a check would
    // show here.
    EXPECT_EQ(score, CoopScore{});
}

TEST(CoopScoreText, ShowsTheScoreThenEachPlayersKillsAndDeaths) {
    EXPECT_EQ(coopScoreText(CoopScore{}), L"TEAM SCORE: 0\nHost kills: 0   Guest kills: 0\nHost deaths: 0   Guest deaths: 0");
    EXPECT_EQ(coopScoreText(CoopScore{999'999'999, {12, 3}, {40, 41}, {1, 20}}),
              L"TEAM SCORE: 999999999\nHost kills: 12   Guest kills: 3\nHost deaths: 1   Guest deaths: 20");
}

}  // namespace
}  // namespace morvath::coop
