#pragma once
// The generated level behind the co-op snapshot fuzz program: a small grid with a row of level
// objects of every catalogued kind, written straight into a fresh image as the level routines
// leave it. Only the parts of the image the level uses are cleared, so one image serves every run.

#include <cstdint>

#include "original/image/image_layout.h"
#include "original/image/player_control_memory.h"
#include "original/level/level_definition.h"
#include "original/level/level_header.h"
#include "original/level/object_record.h"

namespace morvath::fuzz {

inline constexpr std::uint32_t kMaxObjects = 64;

inline void writeObjectLevel(original::PlayerControlMemory mem, std::uint32_t objects) {
    using H = original::LevelHeaderLayout;
    using E = original::ObjectEntryLayout;
    constexpr std::uint16_t kSide = 8;
    constexpr std::uint32_t kCells = 0x100000;
    constexpr std::uint32_t kEntries = kCells + kSide * kSide * 16;
    constexpr std::uint8_t kTypes[] = {20, 21, 23, 25, 28, 29, 30, 31, 33, 37};
    const original::LevelHeaderView header(mem);
    mem.fill(header.address(), H::kSize, 0);
    mem.fill(kCells, kSide * kSide * 16 + kMaxObjects * original::LevelDefinitionLayout::kObjectSize, 0);
    mem.fill(original::layout::kObjectTable, kMaxObjects * original::ObjectRecordLayout::kSize, 0);
    mem.fill(original::layout::kTallies, 2 * H::kTotalCount, 0);
    header.setU16(H::kGridWidth, kSide);
    header.setU16(H::kGridHeight, kSide);
    header.setU16(H::kGridOriginX, kSide * 256);
    header.setU16(H::kGridOriginZ, kSide * 256);
    header.setU32(H::kCellTable, kCells);
    header.setU32(H::kObjectTable, kEntries);
    header.setU16(H::kObjectCount, static_cast<std::uint16_t>(objects));
    mem.write32(original::layout::kObjectTableAddress, original::layout::kObjectTable);
    for (std::uint32_t n = 0; n < objects; ++n) {
        const std::uint32_t e = kEntries + original::LevelDefinitionLayout::kObjectSize * n;
        mem.write8(e + E::kColumn, static_cast<std::uint8_t>(n % kSide));
        mem.write8(e + E::kRow, static_cast<std::uint8_t>(n / kSide % kSide));
        mem.write8(e + E::kType, kTypes[n % sizeof kTypes]);
        mem.write8(e + E::kHitPoints, 1);
        mem.write8(e + E::kContents, static_cast<std::uint8_t>(n));
        mem.write8(e + E::kSecondContents, 255);
        mem.write8(e + E::kWidthCells, 2);
        mem.write8(e + E::kDepthCells, 2);
    }
}

// The first object's hit points have run out, as the damage routine leaves it, one tick from
// its destruction.
inline void spendFirstObject(original::PlayerControlMemory mem) {
    const original::ObjectRecordView o(mem, original::layout::kObjectTable);
    o.setFlags(o.flags() | original::kObjectFlagDestroyed);
    o.setCountdown(1);
}

}  // namespace morvath::fuzz
