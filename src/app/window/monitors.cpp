#include "app/window/monitors.h"

#include <algorithm>

#include "world/assets/utf8_text.h"

namespace morvath::app {
namespace {

constexpr std::uint32_t kDefaultDpi = 96;

plat::MonitorInfo monitorOf(const plat::DisplayInfo& display) {
    plat::MonitorInfo monitor;
    monitor.id = display.deviceId;
    monitor.monitor = display.bounds;
    // An empty work area falls back to the full bounds, so windowed placement has room to centre
    // in.
    monitor.work = display.workArea.empty() ? display.bounds : display.workArea;
    monitor.primary = display.primary;
    monitor.dpi = display.dpi != 0 ? display.dpi : kDefaultDpi;
    monitor.displayIndex = display.index;
    const std::wstring description = utf8ToWide(display.name.empty() ? display.deviceId : display.name);
    // A primary display named "Panel" reads "Panel (1920 x 1080) [Primary]".
    monitor.label = description + L" (" + std::to_wstring(display.bounds.width()) + L" x " +
                    std::to_wstring(display.bounds.height()) + L")" + (display.primary ? L" [Primary]" : L"");
    return monitor;
}

}  // namespace

std::vector<plat::MonitorInfo> enumerateMonitors(plat::Displays& displays) {
    std::vector<plat::MonitorInfo> monitors;
    for (const plat::DisplayInfo& display : displays.enumerate()) {
        if (!display.bounds.empty()) monitors.push_back(monitorOf(display));
    }
    // Primary first, then by id, so the order does not follow the platform's own.
    std::stable_sort(monitors.begin(), monitors.end(), [](const plat::MonitorInfo& a, const plat::MonitorInfo& b) {
        if (a.primary != b.primary) return a.primary;
        return a.id < b.id;  // char_traits compares bytes as unsigned
    });
    // Callers index the list without testing for empty, so one entry is made from the screen size.
    if (monitors.empty()) {
        const plat::ScreenSize screen = displays.screenSize();
        plat::MonitorInfo fallback;
        fallback.id = "primary";
        fallback.label = L"Primary display";
        fallback.monitor = {0, 0, screen.width, screen.height};
        fallback.work = fallback.monitor;
        fallback.primary = true;
        fallback.dpi = kDefaultDpi;
        monitors.push_back(std::move(fallback));
    }
    return monitors;
}

}  // namespace morvath::app
