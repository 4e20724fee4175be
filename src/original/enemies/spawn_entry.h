#pragma once
// The level's spawn table entry: 20 bytes naming the kind, cell, facing, strength, ranges and
// speed of the enemy it creates, and the counter that decides when it is created.

#include <cstdint>

#include "original/level/level_definition.h"
#include "original/image/player_control_memory.h"

namespace morvath::original {

struct SpawnEntryLayout {
    static constexpr std::uint32_t kSize = 20;

    static constexpr std::uint32_t kKind = 0;            // u8, rewritten through the kind substitution table
    static constexpr std::uint32_t kColumn = 1;          // u8 cell column
    static constexpr std::uint32_t kRow = 2;             // u8 cell row
    static constexpr std::uint32_t kUnused3 = 3;         // u8, read by none of the runtime's routines
    static constexpr std::uint32_t kFacing = 4;          // u8 heading octant; 8 or more: no facing
    static constexpr std::uint32_t kStrength = 5;        // u8; 0 gives health 0
    static constexpr std::uint32_t kDropEntry = 6;       // u8; EGGS: the inner creature's entry; hazards: height step
    static constexpr std::uint32_t kCounter = 7;         // u8
    static constexpr std::uint32_t kTarget = 8;          // u8: the enemy is created when the counter equals it
    static constexpr std::uint32_t kUnused9 = 9;         // u8, read by none of the runtime's routines
    static constexpr std::uint32_t kViewHalfAngle = 10;  // i16, 12-bit units
    static constexpr std::uint32_t kHearingRange = 12;   // i16; COLONIST: offset from the cell centre
    static constexpr std::uint32_t kSpeed = 14;          // i16; COLONIST: entry of the creature inside
    static constexpr std::uint32_t kFarRange = 16;       // i16
    static constexpr std::uint32_t kNearRange = 18;      // i16
};
static_assert(SpawnEntryLayout::kSize == LevelDefinitionLayout::kSpawnSize);

inline constexpr std::uint8_t kNoFacing = 8;  // a facing octant of 8 or more leaves the heading alone
// A drop entry, or an egg's or cocoon's inner creature entry, of 0xFF: none.
inline constexpr std::uint8_t kNoSpawnEntry = 0xFF;

// A typed view of one spawn entry: the image view plus the entry's address.
class SpawnEntry {
public:
    using L = SpawnEntryLayout;

    SpawnEntry(PlayerControlMemory mem, std::uint32_t address) : mem_(mem), address_(address) {}
    // Entry n of the table at `table` (n as the routines take it: signed 16-bit, no range test).
    static SpawnEntry at(PlayerControlMemory mem, std::uint32_t table, std::int16_t n) {
        return SpawnEntry(mem, table + L::kSize * static_cast<std::uint32_t>(static_cast<std::int32_t>(n)));
    }

    std::uint32_t address() const { return address_; }

    std::uint8_t kind() const { return mem_.read8(address_ + L::kKind); }
    void setKind(std::uint8_t v) const { mem_.write8(address_ + L::kKind, v); }
    std::uint8_t column() const { return mem_.read8(address_ + L::kColumn); }
    void setColumn(std::uint8_t v) const { mem_.write8(address_ + L::kColumn, v); }
    std::uint8_t row() const { return mem_.read8(address_ + L::kRow); }
    void setRow(std::uint8_t v) const { mem_.write8(address_ + L::kRow, v); }
    std::uint8_t facing() const { return mem_.read8(address_ + L::kFacing); }
    std::uint8_t strength() const { return mem_.read8(address_ + L::kStrength); }
    std::uint8_t dropEntry() const { return mem_.read8(address_ + L::kDropEntry); }
    std::uint8_t counter() const { return mem_.read8(address_ + L::kCounter); }
    void setCounter(std::uint8_t v) const { mem_.write8(address_ + L::kCounter, v); }
    std::uint8_t target() const { return mem_.read8(address_ + L::kTarget); }
    void setTarget(std::uint8_t v) const { mem_.write8(address_ + L::kTarget, v); }
    std::int16_t viewHalfAngle() const { return mem_.readI16(address_ + L::kViewHalfAngle); }
    std::int16_t hearingRange() const { return mem_.readI16(address_ + L::kHearingRange); }
    std::int16_t speed() const { return mem_.readI16(address_ + L::kSpeed); }
    void setSpeed(std::int16_t v) const { setI16(L::kSpeed, v); }
    std::int16_t farRange() const { return mem_.readI16(address_ + L::kFarRange); }
    void setFarRange(std::int16_t v) const { setI16(L::kFarRange, v); }
    std::int16_t nearRange() const { return mem_.readI16(address_ + L::kNearRange); }
    void setNearRange(std::int16_t v) const { setI16(L::kNearRange, v); }

private:
    void setI16(std::uint32_t f, std::int16_t v) const { mem_.write16(address_ + f, static_cast<std::uint16_t>(v)); }

    PlayerControlMemory mem_;
    std::uint32_t address_;
};

}  // namespace morvath::original
