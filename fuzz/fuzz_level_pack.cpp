// Arbitrary bytes as an arena's level.txt: lives and waves always end clamped, and a pack that
// passes its checks has every cell it names inside its map.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "modes/level_pack.h"

namespace {

// The upper bounds are exclusive: on a map 3 wide, x may be 0 to 2.
bool inside(std::int32_t x, std::int32_t y, const morvath::ArenaSize& size) {
    return x >= 0 && y >= 0 && x < size.width && y < size.height;
}

bool allInside(const std::vector<morvath::ArenaCell>& cells, const morvath::ArenaSize& size) {
    for (const auto& c : cells) {
        if (!inside(c.x, c.z, size)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    morvath::LevelPack pack;
    morvath::readLevelPackText({reinterpret_cast<const char*>(data), size}, pack);
    // Checked before validation, so the limits must hold even for text that ends up rejected.
    if (pack.lives < 1 || pack.lives > 99 || pack.waves < 1 || pack.waves > 30) __builtin_trap();
    // Replaces whatever path the text gave, so the verdict below does not depend on it.
    pack.mapPath = "L111LEV.MAP";
    if (!morvath::isValidLevelPack(pack)) return 0;
    const auto& s = pack.size;
    if (s.width < 3 || s.width > 127 || s.height < 3 || s.height > 127 || !inside(pack.start.x, pack.start.z, s)) {
        __builtin_trap();
    }
    // The door count is bounded, 1 to 32, only for packs that are not exterminate; the cell checks
    // below cover doors in both kinds.
    if (pack.isNotExterminate() && (pack.doors.empty() || pack.doors.size() > 32)) __builtin_trap();
    for (const auto& door : pack.doors) {
        // Emptiness needs its own test, because allInside is true for an empty list.
        if (!inside(door.x, door.y, s) || door.cells.empty() || !allInside(door.cells, s)) __builtin_trap();
    }
    if (!allInside(pack.ammo, s) || !allInside(pack.supply, s) || !allInside(pack.health, s) ||
        !allInside(pack.reserveAmmo, s)) {
        __builtin_trap();
    }
    return 0;
}
