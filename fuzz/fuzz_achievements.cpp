// Arbitrary bytes as achievements.txt: every id read is an achievement (1..101), and an id line
// written after the input is always read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "modes/achievements.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const std::uint32_t id : morvath::parseAchievementIds(text)) {
        if (id < 1 || id > morvath::kAchievementCount) __builtin_trap();
    }
    const auto ids = morvath::parseAchievementIds(std::string(text) + "\n57\n");
    if (ids.empty() || ids.back() != 57) __builtin_trap();
    return 0;
}
