#pragma once
// What the session log and crash reports say about the machine.

#include <cstdint>
#include <optional>
#include <string>

namespace morvath::plat {

struct SystemFacts {
    std::string os;  // kernel name, release, version and machine, as uname gives them
    std::string cpuBrand;
    unsigned logicalCores = 0;
    std::uint64_t physicalMemoryBytes = 0;
    std::optional<std::string> gpu;  // the primary display device, when one is known
    int displayWidth = 0;            // the primary screen; 0 × 0 when none is known
    int displayHeight = 0;
};

// The host's facts from uname, the processor's brand-string leaves and sysconf. The GPU and the
// screen size are left for the video layer, which alone can ask the display system
// (addDisplayFacts).
SystemFacts hostSystemFacts();

// The system block, one CRLF-terminated line per fact:
// "OS: …", "CPU: <brand> (<n> logical cores)", "RAM: <x.y> GB", "GPU: …" (only when known),
// "Display: <w>x<h>".
std::string describeSystem(const SystemFacts& facts);

}  // namespace morvath::plat
