#pragma once
// The console game's 12-byte sprite frame record, part of its animation data in the image: the
// frame's offsets and size and where its pixels start inside the bundle section of its group. A
// group is the run of records of one animation; the animation's program follows right after it.

#include <cstdint>

#include "original/image/player_control_memory.h"

namespace morvath {

struct SpriteFrameRecordLayout {
    static constexpr std::uint32_t kSize = 12;
    static constexpr std::uint32_t kX = 0;           // i16
    static constexpr std::uint32_t kY = 2;           // i16
    static constexpr std::uint32_t kWidth = 4;       // u16 pixels
    static constexpr std::uint32_t kHeight = 6;      // u16 pixels
    static constexpr std::uint32_t kDataOffset = 8;  // u32 byte offset inside the section
};

inline constexpr std::uint32_t kSpriteSideLimit = 2048;
inline constexpr std::uint64_t kSpritePixelLimit = 0x40000;  // 262144
inline constexpr std::uint32_t kSpriteGroupLimit = 1024;     // records in one group at most

struct SpriteFrameRecord {
    std::int16_t x = 0, y = 0;
    std::uint16_t width = 0, height = 0;
    std::uint32_t dataOffset = 0;

    std::uint64_t pixelCount() const { return std::uint64_t{width} * height; }
};

inline SpriteFrameRecord readSpriteFrameRecord(original::PlayerControlMemory mem, std::uint32_t address) {
    using L = SpriteFrameRecordLayout;
    return SpriteFrameRecord{mem.readI16(address + L::kX), mem.readI16(address + L::kY), mem.read16(address + L::kWidth),
                             mem.read16(address + L::kHeight), mem.read32(address + L::kDataOffset)};
}

// Records in the group at `group` whose program lies at `program`: the whole records between the
// two (at most 1024), or one when the program does not follow the group by whole records.
constexpr std::uint32_t spriteFrameGroupSize(std::uint32_t group, std::uint32_t program) {
    if (program <= group || (program - group) % SpriteFrameRecordLayout::kSize != 0) return 1;
    const std::uint32_t count = (program - group) / SpriteFrameRecordLayout::kSize;
    return count < kSpriteGroupLimit ? count : kSpriteGroupLimit;
}

}  // namespace morvath
