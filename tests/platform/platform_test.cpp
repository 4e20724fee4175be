/*
 * Checks that the manual clock obeys its caller, that the steady clock does not run backwards, and
 * that a memory draw target keeps, resizes and frees its pixels.
 */
#include <gtest/gtest.h>

#include "platform/system/clock.h"
#include "platform/video/draw_target.h"

namespace morvath::plat {
namespace {

TEST(Clock, ManualClockMovesOnlyWhenTold) {
    ManualClock clock(1000);
    EXPECT_EQ(clock.tickMs(), 1000u);
    clock.advance(33);
    EXPECT_EQ(clock.tickMs(), 1033u);
    // Unlike advance(), set() may move the time backwards, here from 1033 to 5.
    clock.set(5);
    EXPECT_EQ(clock.tickMs(), 5u);
}

TEST(Clock, SteadyClockNeverGoesBack) {
    SteadyMillisecondClock clock;
    const auto first = clock.tickMs();
    EXPECT_GE(clock.tickMs(), first);
}

TEST(DrawTarget, AcquireAllocatesAndReleaseFrees) {
    MemoryDrawTarget target;
    EXPECT_FALSE(target.allocated());
    auto pixels = target.acquire(4, 3);
    ASSERT_EQ(pixels.size(), 12u);
    pixels[11] = 0xFF00FF00u;
    EXPECT_TRUE(target.allocated());
    EXPECT_EQ(target.acquire(4, 3)[11], 0xFF00FF00u) << "same size keeps the pixels";
    // Another size gives a buffer of the new area, 2 x 2 = 4 pixels, while a zero side throws.
    EXPECT_EQ(target.acquire(2, 2).size(), 4u);
    EXPECT_EQ(target.width(), 2u);
    target.release();
    EXPECT_FALSE(target.allocated());
    EXPECT_EQ(target.width(), 0u);
    target.release();  // nothing held: nothing to do
    EXPECT_THROW(target.acquire(0, 5), std::invalid_argument);
}

}  // namespace
}  // namespace morvath::plat
