/*
 * Checks how a run's skull mask becomes one multiplier, and that the score is the base score times
 * it, with zero for a run holding a fun skull.
 */
#include <gtest/gtest.h>

#include "scene/game_modes.h"
#include "scene/survival_skulls.h"

namespace morvath {
namespace {

TEST(SurvivalScore, TheSkullsMultiplyTheKillPoints) {
    struct Case {
        const char* name;
        std::uint32_t mask;
        std::int64_t multiplier;
    } cases[] = {
        {"no skull", 0, 1},
        {"Exoskeleton Upgrade alone", 1u << 4, 15},
        {"Exoskeleton Upgrade with Game Over, Man! counts 20, not 225", 1u << 4 | 1u << 16, 20},
        {"and Acid on top", 1u << 0 | 1u << 4 | 1u << 16, 100},
        {"every scoring skull", 0x11C1F, 20LL * 5 * 10 * 5 * 10 * 15 * 10 * 10},
        {"any fun skull leaves the run unscored", 1u << 4 | 1u << 13, 0},
        {"bits past the seventeen skulls count nothing", 1u << 17 | 1u << 31, 1},
    };
    // With every scoring skull the multiplier is 75,000,000 and the score 75,000,000,000, too
    // large for 32 bits. That mask has nine bits but eight factors, as bits 4 and 16 share the 20.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(skullMultiplier(c.mask), c.multiplier);
        SurvivalState run;
        run.skullMask = c.mask;
        run.baseScore = 1000;
        EXPECT_EQ(survivalScore(run), 1000 * c.multiplier);
    }
}

}  // namespace
}  // namespace morvath
