#include "original/carried_loot.h"

namespace morvath::original {

void maskLevelOnlyFields(CarriedLootBlock& block) {
    using L = CarriedLootLayout;
    block[L::kFlags] &= static_cast<std::uint8_t>(L::kKeptFlags);
    block[L::kFlags + 1] &= static_cast<std::uint8_t>(L::kKeptFlags >> 8);
    for (const std::uint32_t field : L::kLevelOnlyWords) block[field] = block[field + 1] = 0;
}

CarriedLootBlock CarriedLoot::maskedCopy() const {
    CarriedLootBlock block;
    mem_.readBytes(L::kImageOffset, block);  // throws before anything is returned
    maskLevelOnlyFields(block);
    return block;
}

void CarriedLoot::reset() const {
    // Check the whole block first so that a short image changes nothing.
    mem_.check(L::kImageOffset, L::kSize);
    setFlags(flags() & L::kKeptFlags);
    for (const std::uint32_t field : L::kLevelOnlyWords) setWord(field, 0);
}

void CarriedLoot::assign(const CarriedLootBlock& block) const { mem_.writeBytes(L::kImageOffset, block); }

}  // namespace morvath::original
