#include "original/player/carried_loot.h"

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

// The copy is read whole before anything is written, so a short image changes nothing.
void CarriedLoot::reset() const { assign(maskedCopy()); }

void CarriedLoot::assign(const CarriedLootBlock& block) const { mem_.writeBytes(L::kImageOffset, block); }

}  // namespace morvath::original
