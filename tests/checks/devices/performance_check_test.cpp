/*
 * Checks the frame rate meter on tables of times and then the performance check that uses it. The
 * helper publications() feeds a new meter and records each moment at which it closes a window, so
 * the tests can compare both the reading and the interval it appears at. The check itself runs
 * through DevicesRig, and its report, its preview, the scene it leaves and the settings saved in
 * its own folder are examined afterwards.
 */
#include "checks/devices/performance_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "devices_rig.h"
#include "fixtures/file_contents.h"
#include "frontend/menu_init.h"

namespace morvath::checks {
namespace {

using testing::DevicesRig;

struct Publication {
    std::uint32_t interval;  // the interval count since the first time at which it published
    double fps;
    double frameMs;
};

// What a fresh meter publishes while it is fed the times.
std::vector<Publication> publications(const std::vector<double>& times) {
    // The meter starts empty on each call, so the interval counts of one table do not depend on
    // another.
    FrameRateMeter meter;
    std::vector<Publication> published;
    std::uint32_t intervals = 0;
    for (std::size_t i = 0; i < times.size(); ++i) {
        meter.update(times[i]);
        // The first time has no predecessor and so forms no interval. Writing the test as a
        // negated "greater" also skips a time that compares false because it is NaN.
        if (i == 0 || !(times[i] > times[i - 1])) continue;
        ++intervals;
        // The meter sets frames back to 0 when it publishes, so a zero right after a counted
        // interval marks a new reading. Before that, fps and frameMs still hold the previous one.
        if (meter.frames == 0) published.push_back({intervals, meter.fps, meter.frameMs});
    }
    return published;
}

TEST(PerformanceMeterTable, AnEvenCadenceReadsExactlyItsRateAfterEveryHalfSecond) {
    // At 175 a window takes 88 intervals, since 87 / 175 = 0.497 s falls short and 88 / 175 =
    // 0.503 s does not. The 350 intervals of two seconds then hold three full windows, with 86
    // left over.
    struct Case {
        std::uint32_t rate;
        std::uint32_t intervalsPerWindow;  // the first total not below 0.5 s
        std::size_t windows;
    } cases[] = {{30, 15, 4}, {60, 30, 4}, {120, 60, 4}, {144, 72, 4}, {175, 88, 3}, {1000, 500, 4}};
    // The loop reads both tables with one index, so their sizes have to match before it starts.
    ASSERT_EQ(std::size(cases), kMeasuredFrameRates.size());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(kMeasuredFrameRates[i], c.rate);
        const std::vector<double> times = evenCadence(c.rate);
        // Two seconds with both ends included: a rate of 60 gives 120 intervals and 121 times.
        ASSERT_EQ(times.size(), 2 * c.rate + 1);
        EXPECT_EQ(times.front(), 0.0);
        EXPECT_EQ(times.back(), 2.0);
        const std::vector<Publication> published = publications(times);
        ASSERT_EQ(published.size(), c.windows) << c.rate;
        for (std::size_t w = 0; w < published.size(); ++w) {
            EXPECT_EQ(published[w].interval, (w + 1) * c.intervalsPerWindow) << c.rate;
            EXPECT_LT(std::abs(published[w].fps - c.rate), 0.001) << c.rate;
            EXPECT_LT(std::abs(published[w].frameMs - 1000.0 / c.rate), 0.001) << c.rate;
        }
    }
}

TEST(PerformanceMeterTable, TheUnevenCadencePublishesTwiceAtFiftyFramesPerSecond) {
    const std::vector<double> times = unevenCadence();
    ASSERT_EQ(times.size(), 61u);
    EXPECT_DOUBLE_EQ(times[1], 0.01);
    EXPECT_DOUBLE_EQ(times[2], 0.04);
    EXPECT_DOUBLE_EQ(times[3], 0.05);
    EXPECT_DOUBLE_EQ(times[60], 1.2);
    const std::vector<Publication> published = publications(times);
    ASSERT_EQ(published.size(), 2u);
    for (std::size_t w = 0; w < 2; ++w) {
        // Intervals of 0.01 s and 0.03 s alternate. After 25 of them the total is 0.49 s, and the
        // 26th brings it to 0.52 s, so the meter reads 26 / 0.52 = 50. The last 8 of the 60
        // intervals do not fill a third window.
        EXPECT_EQ(published[w].interval, 26 * (w + 1)) << "13 intervals of 0.01 s and 13 of 0.03 s";
        EXPECT_NEAR(published[w].fps, 50.0, 1e-9);
        EXPECT_NEAR(published[w].frameMs, 20.0, 1e-9);
    }
}

TEST(PerformanceMeterTable, RepeatedEarlierAndNonFiniteTimesCountNothing) {
    FrameRateMeter meter;
    feed(meter, std::vector<double>{0.0, 0.25, 0.25, 0.1, NAN, INFINITY, 0.35});
    // The second 0.25 and the 0.1 only move the reference: the intervals counted are 0.25 and
    // 0.35 - 0.1, and together they make the half second.
    EXPECT_EQ(meter.frames, 0u);
    // Two intervals in 0.5 s make 4 frames per second and 250 ms each. NAN and INFINITY leave the
    // reference at 0.1; had either replaced it, the last interval would not be 0.25.
    EXPECT_NEAR(meter.fps, 4.0, 1e-12);
    EXPECT_NEAR(meter.frameMs, 250.0, 1e-9);
    EXPECT_EQ(meter.lastTime, 0.35);
}

TEST(PerformanceCheck, PassesWritesItsReportAndLeavesTheDisplayOnInItsOwnFolder) {
    DevicesRig rig;
    Scene& scene = rig.scene();
    // The menu and the briefing are put up on purpose, so that the assertions below show the check
    // taking both down.
    scene.menu.menuOpen = true;
    scene.mission.briefShowing = 1;
    ASSERT_EQ(rig.failure(performanceSelfTest), "(no error)");
    EXPECT_EQ(fixtures::fileText(rig.reports() / "performance_checks.json"),
              R"({"status":"passed","frame_rates_checked":6,"uneven_intervals":true,"settings":true})");
    EXPECT_EQ(std::filesystem::file_size(rig.reports() / "performance-preview.bmp"), 3080054u);
    EXPECT_TRUE(scene.menu.performanceDisplay);
    EXPECT_FALSE(scene.menu.menuOpen);
    EXPECT_EQ(scene.mission.briefShowing, 0);
    EXPECT_NEAR(scene.frameRateMeter.fps, 60.0, 0.001) << "the preview's box reads 60 frames per second";
    // The scene's menu now points at the check's folder, so what it saves from here on stays away
    // from the player's file.
    EXPECT_EQ(scene.menu.userRoot, rig.reports() / kPerformanceSettingsFixture);
    EXPECT_FALSE(std::filesystem::exists(settingsPath(rig.root.path()))) << "the player's settings are not touched";
    // A new menu is filled from disk, which proves that the choice was written and not merely held
    // in the scene's menu.
    Menu reloaded;
    initMenu(reloaded, rig.root.path(), rig.reports() / kPerformanceSettingsFixture);
    EXPECT_TRUE(reloaded.performanceDisplay);
}

TEST(PerformanceCheck, AChoiceThatCannotBeSavedDoesNotPersistAndNothingIsWritten) {
    DevicesRig rig;
    // The file must be there before the check runs. The reload then lacks the new preference, and
    // the check stops before its preview and its report.
    rig.unreadableSettings(kPerformanceSettingsFixture);
    EXPECT_EQ(rig.failure(performanceSelfTest), "Performance preference did not persist");
    EXPECT_FALSE(rig.reported("performance-preview.bmp"));
    EXPECT_FALSE(rig.reported("performance_checks.json"));
}

}  // namespace
}  // namespace morvath::checks
