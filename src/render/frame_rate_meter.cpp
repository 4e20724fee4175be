/*
 * Gathers the time between presented frames and publishes averages once per window, so the shown
 * figures hold steady in between.
 */
#include "render/frame_rate_meter.h"

#include <charconv>
#include <cmath>

namespace morvath {

namespace {

// Fixed notation with a point, whatever the process locale says.
std::wstring fixed(double value, int decimals) {
    char digits[64];
    const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
    return std::wstring(digits, result.ptr);
}

}  // namespace

void FrameRateMeter::update(double t) {
    if (!std::isfinite(t)) return;
    const double previous = lastTime;
    // Stored before the step is checked, so after a clock jump backwards the next interval is
    // measured from the new time.
    lastTime = t;
    if (previous < 0 || t - previous <= 0) return;
    elapsed += t - previous;
    frames += 1;
    if (elapsed >= kWindowSeconds) {
        // Eight intervals of 0.0625 s fill the window and give 16 fps and 62.5 ms.
        fps = frames / elapsed;
        frameMs = 1000.0 * elapsed / frames;
        elapsed = 0;
        frames = 0;
    }
}

std::wstring FrameRateMeter::text() const {
    if (fps == 0) return L"FPS --   -- ms";
    return L"FPS " + fixed(fps, 1) + L"   " + fixed(frameMs, 2) + L" ms";
}

}  // namespace morvath
