// Arbitrary bytes as settings.cfg: whatever the file holds, every setting ends inside the range
// its key accepts, and writing the result and reading it back gives the same settings.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "frontend/settings_file.h"

namespace {

// Both bounds are inclusive: within(110, 50, 110) holds, 111 fails.
bool within(std::uint32_t value, std::uint32_t low, std::uint32_t high) { return value >= low && value <= high; }

// Restates the ranges apart from the reader, so widening a range there without widening it here
// makes the fuzzer trap on valid files.
bool accepted(const morvath::MenuSettings& s) {
    // Neither list repeats a value, so a count of exactly 1 below means membership; a duplicate
    // entry would make that value fail.
    constexpr std::uint32_t kMsaa[] = {0, 2, 4, 8};
    constexpr std::uint32_t kFps[] = {0, 30, 60, 120, 144, 175};
    const bool numbers = s.difficulty <= 2 && within(s.sensitivity, 1, 10) && s.sfx <= 100 && s.music <= 100 &&
                         s.display_mode <= 2 && s.resolution <= 8 && s.quality <= 1 && s.renderer <= 3 &&
                         within(s.fov, 50, 110) && s.aspect <= 5 && s.textureFiltering <= 1 &&
                         std::ranges::count(kMsaa, s.msaa) == 1 && std::ranges::count(kFps, s.fps) == 1 &&
                         within(s.padSensitivity, 1, 10) && within(s.padDeadzone, 5, 40) &&
                         within(s.padSensitivityY, 1, 10) && s.padVibration <= 100;
    // Codes 0 to 25, 32 and 33 pass; the gap from 26 to 31 does not.
    const bool pads = std::ranges::all_of(s.padBindings, [](std::uint32_t b) { return b < 26 || b == 32 || b == 33; });
    const bool keys = std::ranges::all_of(s.keyBindings, [](std::uint32_t k) { return within(k, 1, 255); });
    return numbers && pads && keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    morvath::MenuSettings settings;
    morvath::readSettings({reinterpret_cast<const char*>(data), size}, settings);
    // Zero-length input gets here too, so the settings an empty file leaves must also pass.
    if (!accepted(settings)) __builtin_trap();
    // Starts fresh instead of copying the first result, so a non-default value that the written
    // text drops shows up as a difference.
    morvath::MenuSettings again;
    morvath::readSettings(morvath::settingsText(settings), again);
    if (!(again == settings)) __builtin_trap();
    return 0;
}
