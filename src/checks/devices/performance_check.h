#pragma once
// The frame-rate meter and the performance display setting: the meter reads an even cadence
// exactly at each frame-rate cap and averages an uneven one, the graphics menu toggles the
// display, and the choice survives a fresh load of the settings.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "checks/harness/check_run.h"
#include "render/frame_rate_meter.h"

namespace morvath::checks {

// Settings of the global and the private menu, below decompilation/reports.
inline constexpr const char* kPerformanceSettingsFixture = "performance_settings_fixture";

// The caps the game offers, unlimited measured as 1000 frames per second.
inline constexpr std::array<std::uint32_t, 6> kMeasuredFrameRates = {30, 60, 120, 144, 175, 1000};

// The 2 rate + 1 presentation times k / rate (seconds), k = 0..2 rate.
std::vector<double> evenCadence(std::uint32_t rate);
// 61 presentation times with intervals alternating 0.01 s and 0.03 s: floor(j / 2) 0.04 +
// (j mod 2) 0.01 for j = 0..60.
std::vector<double> unevenCadence();
// Feeds the times to the meter, in order.
void feed(FrameRateMeter& meter, std::span<const double> times);

// --performance-self-test: performance-preview.bmp and performance_checks.json.
int performanceSelfTest(CheckRun& run);

}  // namespace morvath::checks
