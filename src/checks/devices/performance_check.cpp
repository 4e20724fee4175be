// The performance display check: the meter on fresh meters of its own, the setting on the global
// menu and a private one over the check's settings folder, then the level with the frame-rate box.

#include "checks/devices/performance_check.h"

#include <cmath>
#include <stdexcept>

#include "checks/harness/preview.h"
#include "checks/harness/report_files.h"
#include "frontend/input/menu_keys.h"
#include "frontend/menu_init.h"

namespace morvath::checks {
namespace {

// Must be the row whose Right key switches the performance display, or the toggle check below
// fails.
constexpr std::uint32_t kPerformanceRow = 11;
constexpr double kExact = 0.001;
// The intervals alternate 0.01 s and 0.03 s, so their mean is 0.02 s, or 50 frames per second. The
// tolerance allows for a span with an odd number of intervals, whose mean is slightly off.
constexpr double kUnevenRate = 50.0;
constexpr double kUnevenTolerance = 2.0;
constexpr std::uint32_t kPreviewRate = 60;

void fail(const char* sentence) { throw std::runtime_error(sentence); }

}  // namespace

std::vector<double> evenCadence(std::uint32_t rate) {
    std::vector<double> times;
    // The inclusive bound gives whole seconds: rate 30 yields 61 times, the last at 2.0. Dividing
    // k afresh for each time keeps rounding errors from adding up.
    for (std::uint32_t k = 0; k <= 2 * rate; ++k) times.push_back(static_cast<double>(k) / rate);
    return times;
}

std::vector<double> unevenCadence() {
    std::vector<double> times;
    // The integer division moves on one 0.04 s pair every second step: j = 0..4 gives 0, 0.01,
    // 0.04, 0.05, 0.08.
    for (std::uint32_t j = 0; j <= 60; ++j) times.push_back((j / 2) * 0.04 + (j % 2) * 0.01);
    return times;
}

void feed(FrameRateMeter& meter, std::span<const double> times) {
    for (const double t : times) meter.update(t);
}

int performanceSelfTest(CheckRun& run) {
    Scene& scene = run.scene;

    std::uint32_t ratesChecked = 0;
    for (const std::uint32_t rate : kMeasuredFrameRates) {
        // A new meter for each rate, because every cadence starts again at time 0.
        FrameRateMeter meter;
        feed(meter, evenCadence(rate));
        // Written as negated "less than" tests so that a NaN reading fails too.
        if (!(std::abs(meter.fps - rate) < kExact) || !(std::abs(meter.frameMs - 1000.0 / rate) < kExact)) {
            fail("Performance cadence measurement incorrect");
        }
        ++ratesChecked;
    }

    FrameRateMeter uneven;
    feed(uneven, unevenCadence());
    if (!(std::abs(uneven.fps - kUnevenRate) < kUnevenTolerance)) fail("Uneven frame intervals measured incorrectly");

    const std::filesystem::path fixture = run.reports() / kPerformanceSettingsFixture;
    Menu& menu = scene.menu;
    initMenu(menu, scene.root, fixture);
    menu.screen = "graphics";
    menu.selectedRow = kPerformanceRow;
    // Forced off first, so that Right has to turn it on whatever the fixture folder held.
    menu.performanceDisplay = false;
    const MenuCommand command = handleKey(menu, MenuKey::Right);
    if (command != MenuCommandCode::SettingsChanged || !menu.performanceDisplay) fail("Performance menu toggle failed");

    // A second Menu over the same folder: its value comes through initMenu, not from the object
    // the key changed.
    Menu reloaded;
    initMenu(reloaded, scene.root, fixture);
    if (!reloaded.performanceDisplay) fail("Performance preference did not persist");

    // Menu and briefing are put away so that the preview shows the level, with the performance
    // display still on from the toggle above.
    menu.menuOpen = false;
    scene.mission.briefShowing = 0;
    feed(scene.frameRateMeter, evenCadence(kPreviewRate));
    capturePreview(run, run.reports() / "performance-preview.bmp");

    writeReport(run.reports() / "performance_checks.json",
                compactReport({{"status", jsonString("passed")},
                               {"frame_rates_checked", std::to_string(ratesChecked)},
                               {"uneven_intervals", "true"},
                               {"settings", "true"}}));
    return 0;
}

}  // namespace morvath::checks
