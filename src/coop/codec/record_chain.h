#pragma once
// The record lists a received image holds (the active enemies, pickups and projectiles), walked
// before the image is used: a co-op snapshot's and a replay frame's come from outside, and the
// game follows their links blindly.

#include <array>
#include <cstdint>

#include "original/image/image_layout.h"
#include "original/image/player_control_memory.h"
#include "original/projectiles/projectile_record.h"

namespace morvath::coop {

inline constexpr std::uint32_t kChainRecords = 128;  // records in each pool, and the longest list

// Walks the list from the record at `first` (0: empty), each next address the u32 at its record +
// `nextOffset` (read through the image accessors, which throw std::out_of_range outside the
// image), until 0. Every address must be `base` plus a whole number of `stride`s, with an index
// below 128, and come once; else `bad()` (which throws). `visit(address, index)` sees each record.
template <typename Bad, typename Visit>
void walkRecordChain(original::PlayerControlMemory image, std::uint32_t first, std::uint32_t base,
                     std::uint32_t stride, std::uint32_t nextOffset, Bad bad, Visit visit) {
    std::array<bool, kChainRecords> seen{};
    for (std::uint32_t at = first; at != 0; at = image.read32(at + nextOffset)) {
        if (at < base || (at - base) % stride != 0 || (at - base) / stride >= kChainRecords ||
            seen[(at - base) / stride]) {
            bad();
        }
        const std::uint32_t index = (at - base) / stride;
        seen[index] = true;
        visit(at, index);
    }
}

// True when projectile record `index` at `address` holds the addresses of its own position and
// velocity slots, through which the projectile routines write.
inline bool holdsOwnProjectileSlots(original::PlayerControlMemory image, std::uint32_t address, std::uint32_t index) {
    using P = original::ProjectileRecordLayout;
    return image.read32(address + P::kPosition) == original::layout::kProjectilePositions + 8 * index &&
           image.read32(address + P::kVelocity) == original::layout::kProjectileVelocities + 8 * index;
}

}  // namespace morvath::coop
