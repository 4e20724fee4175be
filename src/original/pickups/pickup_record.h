#pragma once
// The console game's pickups: 48-byte records in a pool of 128 inside the image, on a singly
// linked free list and a doubly linked active list (new records always enter at the head), and
// the level's 8-byte placement entries they are created from. A record's image offset is its
// identity on the lists and towards the other components.

#include <cstdint>

#include "original/image/image_layout.h"
#include "original/image/player_control_memory.h"
#include "original/level/level_header.h"

namespace morvath::original {

struct PickupRecordLayout {
    static constexpr std::uint32_t kSize = 48;
    static constexpr std::uint32_t kPoolCapacity = 128;

    static constexpr std::uint32_t kX = 0;          // i16 world units
    static constexpr std::uint32_t kY = 2;          // i16 height; resting: floor + the kind's height
    static constexpr std::uint32_t kZ = 4;          // i16
    static constexpr std::uint32_t kVelocityX = 8;  // i16 per tick; all three 0 = resting
    static constexpr std::uint32_t kVelocityY = 10;
    static constexpr std::uint32_t kVelocityZ = 12;
    static constexpr std::uint32_t kAngles = 16;    // 3 × u16, 12-bit, about x, y, z
    static constexpr std::uint32_t kAngleY = 18;    // turned by 16 a tick
    static constexpr std::uint32_t kGraphic = 24;   // u32, the kind's graphic word
    static constexpr std::uint32_t kCell = 28;      // u32, image offset of the GridCell it lies in
    static constexpr std::uint32_t kKind = 32;      // u8, 0..27 (pickup_kind)
    static constexpr std::uint32_t kAmountA = 33;   // u8, handed to givePickup
    static constexpr std::uint32_t kAmountB = 34;   // u8
    static constexpr std::uint32_t kBounce = 36;    // i16, 32 at launch, less 8 at every landing
    static constexpr std::uint32_t kNext = 40;      // u32, next on its list, 0 at the end
    static constexpr std::uint32_t kPrevious = 44;  // u32, previous on the active list, 0 for the head

    // x and z both at this value: hidden (never touched, never drawn).
    static constexpr std::uint16_t kHidden = 0xFFFF;
};

// A level's placement entry: a pickup placed at level start (limit 0) or when its counter,
// advanced by level commands, objects and enemy deaths, reaches the limit.
struct PickupPlacementLayout {
    static constexpr std::uint32_t kSize = 8;
    static constexpr std::uint32_t kColumn = 0;   // u8
    static constexpr std::uint32_t kRow = 1;      // u8
    static constexpr std::uint32_t kKind = 2;     // u8; kind 24 is placed as 21
    static constexpr std::uint32_t kAmountA = 3;  // u8
    static constexpr std::uint32_t kAmountB = 4;  // u8
    static constexpr std::uint32_t kCounter = 5;  // u8, 0 at level start
    static constexpr std::uint32_t kLimit = 6;    // u8, 0 = placed at level start
};

// Image words of the pool and of the routines that place, move, take and draw pickups.
struct PickupPoolLayout {
    static constexpr std::uint32_t kPool = layout::kPickupPool;            // 128 records
    static constexpr std::uint32_t kFreeHead = layout::kPickupFreeHead;    // u32, 0 = empty
    static constexpr std::uint32_t kPoolBase = layout::kPickupPoolBase;    // u32, kPool once loaded
    static constexpr std::uint32_t kActiveHead = layout::kPickupActiveHead;  // u32, 0 = empty
    static constexpr std::uint32_t kPlacementTable = 2321460;              // u32, the table populated from
    static constexpr std::uint32_t kPlacementCount = 2321484;              // u16, its entry count
    static constexpr std::uint32_t kGraphicWords = 2321348;                // 28 × u32 by kind; nothing fills them
    static constexpr std::uint32_t kKindHeights = 642468;                  // 28 × u16 by kind, from the disc executable
    static constexpr std::uint32_t kMessageWords = 642356;                 // 28 × u32 by kind: offset of the message word
    static constexpr std::uint32_t kDrawEntries = 641908;                  // 28 × 16 bytes by kind, from the disc executable
    static constexpr std::uint32_t kDrawEntrySize = 16;                    // u32 scale x, y, z (4.12) at +0, +4, +8
    static constexpr std::uint32_t kTakenFlags = 2320964;                  // 128 × u8 by record index (mode rules)
    static constexpr std::uint32_t kTakenKinds = 2321220;                  // 128 × u8 by record index (mode rules)
    static constexpr std::uint32_t kRandomPoints = 2321092;                // 128 × u8 by record index, 255 = none
    static constexpr std::uint8_t kNoRandomPoint = 255;
    static constexpr std::uint32_t kBatteryFlag = 2321486;                 // u8 of the mode rules' panel routine
    // The level's identity tag total (the per-kind total of kind 35), counted up by population.
    static constexpr std::uint32_t kIdentityTagTotal = layout::kLevelHeader + LevelHeaderLayout::kTotals + 2 * 35;
    // The level header's own placement table and count, which the pool reset populates from.
    static constexpr std::uint32_t kLevelPlacementTable = layout::kLevelHeader + LevelHeaderLayout::kPickupPlacementTable;
    static constexpr std::uint32_t kLevelPlacementCount = layout::kPickupPlacementCount;
};

// Pickup kinds (the record's +32 and the placement's byte 2).
namespace pickup_kind {
inline constexpr std::uint8_t kPistol = 0;
inline constexpr std::uint8_t kShotgun = 1;
inline constexpr std::uint8_t kCarbine = 2;
inline constexpr std::uint8_t kFlamethrower = 3;
inline constexpr std::uint8_t kAutogun = 4;
inline constexpr std::uint8_t kNothing = 5;
inline constexpr std::uint8_t kSeismicCharges = 6;
inline constexpr std::uint8_t kBattery = 7;
inline constexpr std::uint8_t kNightVisionGoggles = 8;
inline constexpr std::uint8_t kPistolClip = 9;
inline constexpr std::uint8_t kShotgunCartridges = 10;
inline constexpr std::uint8_t kCarbineClip = 11;
inline constexpr std::uint8_t kGrenades = 12;
inline constexpr std::uint8_t kFlamethrowerFuel = 13;
inline constexpr std::uint8_t kAutogunAmmunition = 14;
inline constexpr std::uint8_t kIdentityTag = 15;
inline constexpr std::uint8_t kAutoMapper = 16;
inline constexpr std::uint8_t kHypoPack = 17;
inline constexpr std::uint8_t kAcidVest = 18;
inline constexpr std::uint8_t kBodySuit = 19;
inline constexpr std::uint8_t kMedikit = 20;
inline constexpr std::uint8_t kDermPatch = 21;
inline constexpr std::uint8_t kBoots = 22;
inline constexpr std::uint8_t kAdrenaline = 23;
inline constexpr std::uint8_t kPlacedDermPatch = 24;  // placed and dropped as kDermPatch
inline constexpr std::uint8_t kShoulderLamp = 25;
inline constexpr std::uint8_t kLastWithEffect = 25;

// The kind a placement entry's kind becomes in a record.
constexpr std::uint8_t placedKind(std::uint8_t kind) { return kind == kPlacedDermPatch ? kDermPatch : kind; }
}  // namespace pickup_kind

class PickupRecordView {
public:
    using L = PickupRecordLayout;

    PickupRecordView(PlayerControlMemory mem, std::uint32_t address) : mem_(mem), address_(address) {}

    std::uint32_t address() const { return address_; }

    std::int16_t x() const { return mem_.readI16(address_ + L::kX); }
    std::int16_t y() const { return mem_.readI16(address_ + L::kY); }
    std::int16_t z() const { return mem_.readI16(address_ + L::kZ); }
    void setX(std::int16_t v) const { setI16(L::kX, v); }
    void setY(std::int16_t v) const { setI16(L::kY, v); }
    void setZ(std::int16_t v) const { setI16(L::kZ, v); }
    bool hidden() const {
        return mem_.read16(address_ + L::kX) == L::kHidden && mem_.read16(address_ + L::kZ) == L::kHidden;
    }
    void hide() const {
        for (std::uint32_t field : {L::kX, L::kY, L::kZ}) mem_.write16(address_ + field, L::kHidden);
    }

    std::int16_t velocityX() const { return mem_.readI16(address_ + L::kVelocityX); }
    std::int16_t velocityY() const { return mem_.readI16(address_ + L::kVelocityY); }
    std::int16_t velocityZ() const { return mem_.readI16(address_ + L::kVelocityZ); }
    void setVelocityX(std::int16_t v) const { setI16(L::kVelocityX, v); }
    void setVelocityY(std::int16_t v) const { setI16(L::kVelocityY, v); }
    void setVelocityZ(std::int16_t v) const { setI16(L::kVelocityZ, v); }

    // axis 0, 1 or 2 of the angle triple.
    std::uint16_t angle(std::uint32_t axis) const { return mem_.read16(address_ + L::kAngles + 2 * axis); }
    void setAngle(std::uint32_t axis, std::uint16_t v) const { mem_.write16(address_ + L::kAngles + 2 * axis, v); }

    std::uint32_t graphic() const { return mem_.read32(address_ + L::kGraphic); }
    void setGraphic(std::uint32_t v) const { mem_.write32(address_ + L::kGraphic, v); }
    std::uint32_t cell() const { return mem_.read32(address_ + L::kCell); }
    void setCell(std::uint32_t v) const { mem_.write32(address_ + L::kCell, v); }
    std::uint8_t kind() const { return mem_.read8(address_ + L::kKind); }
    void setKind(std::uint8_t v) const { mem_.write8(address_ + L::kKind, v); }
    std::uint8_t amountA() const { return mem_.read8(address_ + L::kAmountA); }
    void setAmountA(std::uint8_t v) const { mem_.write8(address_ + L::kAmountA, v); }
    std::uint8_t amountB() const { return mem_.read8(address_ + L::kAmountB); }
    void setAmountB(std::uint8_t v) const { mem_.write8(address_ + L::kAmountB, v); }
    std::int16_t bounce() const { return mem_.readI16(address_ + L::kBounce); }
    void setBounce(std::int16_t v) const { setI16(L::kBounce, v); }

    std::uint32_t next() const { return mem_.read32(address_ + L::kNext); }
    void setNext(std::uint32_t v) const { mem_.write32(address_ + L::kNext, v); }
    std::uint32_t previous() const { return mem_.read32(address_ + L::kPrevious); }
    void setPrevious(std::uint32_t v) const { mem_.write32(address_ + L::kPrevious, v); }

private:
    void setI16(std::uint32_t field, std::int16_t v) const {
        mem_.write16(address_ + field, static_cast<std::uint16_t>(v));
    }

    PlayerControlMemory mem_;
    std::uint32_t address_;
};

class PickupPlacementView {
public:
    using L = PickupPlacementLayout;

    PickupPlacementView(PlayerControlMemory mem, std::uint32_t address) : mem_(mem), address_(address) {}
    // Entry n of the table at `table`.
    static PickupPlacementView entry(PlayerControlMemory mem, std::uint32_t table, std::uint32_t n) {
        return {mem, table + L::kSize * n};
    }

    std::uint32_t address() const { return address_; }
    std::uint8_t column() const { return mem_.read8(address_ + L::kColumn); }
    std::uint8_t row() const { return mem_.read8(address_ + L::kRow); }
    std::uint8_t kind() const { return mem_.read8(address_ + L::kKind); }
    std::uint8_t amountA() const { return mem_.read8(address_ + L::kAmountA); }
    std::uint8_t amountB() const { return mem_.read8(address_ + L::kAmountB); }
    std::uint8_t counter() const { return mem_.read8(address_ + L::kCounter); }
    void setCounter(std::uint8_t v) const { mem_.write8(address_ + L::kCounter, v); }
    std::uint8_t limit() const { return mem_.read8(address_ + L::kLimit); }

private:
    PlayerControlMemory mem_;
    std::uint32_t address_;
};

// Per-kind tables of the image, read with the kind as the console does (unchecked: the
// accessors guard the image).
inline std::int16_t pickupKindHeight(PlayerControlMemory mem, std::uint8_t kind) {
    return mem.readI16(PickupPoolLayout::kKindHeights + 2u * kind);
}
inline std::uint32_t pickupKindGraphic(PlayerControlMemory mem, std::uint8_t kind) {
    return mem.read32(PickupPoolLayout::kGraphicWords + 4u * kind);
}

}  // namespace morvath::original
