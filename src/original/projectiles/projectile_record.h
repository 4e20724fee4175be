#pragma once
// The console game's record of a flying object (shots, flames, thrown explosives, enemy shots
// and grenades, fragments): 44 bytes in a pool of 128 inside the image. Each record owns one
// position vector and one velocity vector in two tables of their own; the record holds their
// addresses, which the pool reset fixes once.

#include <cstdint>

#include "original/image/player_control_memory.h"

namespace morvath::original {

struct ProjectileRecordLayout {
    static constexpr std::uint32_t kSize = 44;
    static constexpr std::uint32_t kPoolCapacity = 128;

    static constexpr std::uint32_t kPosition = 0;      // u32: address of the record's position vector
    static constexpr std::uint32_t kVelocity = 4;      // u32: address of the record's velocity vector
    static constexpr std::uint32_t kGraphic = 8;       // u32: image address set by some enemy spawners
    static constexpr std::uint32_t kCell = 12;         // u32: address of the GridCell holding the position
    static constexpr std::uint32_t kOrientation = 16;  // 3 × i16: 12-bit angle triple
    static constexpr std::uint32_t kBounce = 24;       // i16: rebound speed of bouncing types
    static constexpr std::uint32_t kDamage = 26;       // i16: damage dealt on a hit
    static constexpr std::uint32_t kLife = 28;         // u8: remaining life in ticks
    static constexpr std::uint32_t kInitialLife = 29;  // u8: life at spawn
    static constexpr std::uint32_t kType = 30;         // u8: type code (ProjectileType)
    static constexpr std::uint32_t kLastTriggerAction = 31;  // u8: the trigger cell action the level logic last ran for it
    static constexpr std::uint32_t kHarmless = 32;     // u8: nonzero = the enemy hit test ignores it
    static constexpr std::uint32_t kDiamondFrame = 33; // u8: frame counter of the console's diamond sprite draw
    static constexpr std::uint32_t kSpareTail = 34;    // 2 bytes: unused
    static constexpr std::uint32_t kNext = 36;         // u32: next record on its list (free or active), 0 at the end
    static constexpr std::uint32_t kPrevious = 40;     // u32: previous record on the active list, 0 for the first
};

// A position or velocity vector: i16 x, y, z, then two bytes that nothing reads. Positions are
// world units (y grows upwards); velocities are world units per tick.
struct ProjectileVectorLayout {
    static constexpr std::uint32_t kSize = 8;
    static constexpr std::uint32_t kX = 0;
    static constexpr std::uint32_t kY = 2;
    static constexpr std::uint32_t kZ = 4;
    static constexpr std::uint32_t kSpare = 6;  // 2 bytes: unused
};

// Type codes with a spawner or a rule of their own. Types 7 to 10 and 20 and above fall;
// 14, 16, 17 and 18 are shots that hit the player.
namespace ProjectileType {
inline constexpr std::uint8_t kPistolShot = 0;
inline constexpr std::uint8_t kShotgunShot = 1;
inline constexpr std::uint8_t kCarbineShot = 2;
inline constexpr std::uint8_t kFlame = 3;
inline constexpr std::uint8_t kAutogunShot = 4;
inline constexpr std::uint8_t kEnemyShot = 5;
inline constexpr std::uint8_t kBouncingExplosive = 6;           // runs a routine when removed
inline constexpr std::uint8_t kThrownExplosive = 11;
inline constexpr std::uint8_t kSeismicCharge = 12;              // the player's, damage 320
inline constexpr std::uint8_t kEnemyGrenade = 13;
inline constexpr std::uint8_t kBouncingExplosiveWithSound = 15; // as 6, with a sound per bounce
inline constexpr std::uint8_t kGrenade = 19;                    // the player's, damage 320
}  // namespace ProjectileType

// A vector of the position or velocity table, named by its image address.
class ProjectileVectorView {
public:
    ProjectileVectorView(PlayerControlMemory mem, std::uint32_t address) : mem_(mem), address_(address) {}

    std::uint32_t address() const { return address_; }
    std::int16_t x() const { return mem_.readI16(address_ + ProjectileVectorLayout::kX); }
    std::int16_t y() const { return mem_.readI16(address_ + ProjectileVectorLayout::kY); }
    std::int16_t z() const { return mem_.readI16(address_ + ProjectileVectorLayout::kZ); }
    void setX(std::int16_t v) const { mem_.write16(address_ + ProjectileVectorLayout::kX, static_cast<std::uint16_t>(v)); }
    void setY(std::int16_t v) const { mem_.write16(address_ + ProjectileVectorLayout::kY, static_cast<std::uint16_t>(v)); }
    void setZ(std::int16_t v) const { mem_.write16(address_ + ProjectileVectorLayout::kZ, static_cast<std::uint16_t>(v)); }

private:
    PlayerControlMemory mem_;
    std::uint32_t address_;
};

// A record of the pool, named by its image address. Every access goes through the image's
// bounds-checked accessors.
class ProjectileRecordView {
public:
    using L = ProjectileRecordLayout;

    ProjectileRecordView(PlayerControlMemory mem, std::uint32_t address) : mem_(mem), address_(address) {}

    std::uint32_t address() const { return address_; }

    std::uint32_t positionAddress() const { return mem_.read32(address_ + L::kPosition); }
    void setPositionAddress(std::uint32_t v) const { mem_.write32(address_ + L::kPosition, v); }
    std::uint32_t velocityAddress() const { return mem_.read32(address_ + L::kVelocity); }
    void setVelocityAddress(std::uint32_t v) const { mem_.write32(address_ + L::kVelocity, v); }
    // The vectors the record's address words name (read anew at every call).
    ProjectileVectorView position() const { return {mem_, positionAddress()}; }
    ProjectileVectorView velocity() const { return {mem_, velocityAddress()}; }

    std::uint32_t graphic() const { return mem_.read32(address_ + L::kGraphic); }
    void setGraphic(std::uint32_t v) const { mem_.write32(address_ + L::kGraphic, v); }
    std::uint32_t cell() const { return mem_.read32(address_ + L::kCell); }
    void setCell(std::uint32_t v) const { mem_.write32(address_ + L::kCell, v); }

    // axis 0, 1 or 2 of the angle triple; for an enemy shot axis 1 is its heading.
    std::int16_t orientation(std::uint32_t axis) const { return mem_.readI16(address_ + L::kOrientation + 2 * axis); }
    void setOrientation(std::uint32_t axis, std::int16_t v) const {
        mem_.write16(address_ + L::kOrientation + 2 * axis, static_cast<std::uint16_t>(v));
    }

    std::int16_t bounce() const { return mem_.readI16(address_ + L::kBounce); }
    void setBounce(std::int16_t v) const { mem_.write16(address_ + L::kBounce, static_cast<std::uint16_t>(v)); }
    std::int16_t damage() const { return mem_.readI16(address_ + L::kDamage); }
    void setDamage(std::int16_t v) const { mem_.write16(address_ + L::kDamage, static_cast<std::uint16_t>(v)); }
    std::uint8_t life() const { return mem_.read8(address_ + L::kLife); }
    void setLife(std::uint8_t v) const { mem_.write8(address_ + L::kLife, v); }
    std::uint8_t initialLife() const { return mem_.read8(address_ + L::kInitialLife); }
    void setInitialLife(std::uint8_t v) const { mem_.write8(address_ + L::kInitialLife, v); }
    std::uint8_t type() const { return mem_.read8(address_ + L::kType); }
    void setType(std::uint8_t v) const { mem_.write8(address_ + L::kType, v); }
    std::uint8_t harmless() const { return mem_.read8(address_ + L::kHarmless); }
    void setHarmless(std::uint8_t v) const { mem_.write8(address_ + L::kHarmless, v); }
    std::uint8_t diamondFrame() const { return mem_.read8(address_ + L::kDiamondFrame); }
    void setDiamondFrame(std::uint8_t v) const { mem_.write8(address_ + L::kDiamondFrame, v); }

    std::uint32_t next() const { return mem_.read32(address_ + L::kNext); }
    void setNext(std::uint32_t v) const { mem_.write32(address_ + L::kNext, v); }
    std::uint32_t previous() const { return mem_.read32(address_ + L::kPrevious); }
    void setPrevious(std::uint32_t v) const { mem_.write32(address_ + L::kPrevious, v); }

private:
    PlayerControlMemory mem_;
    std::uint32_t address_;
};

}  // namespace morvath::original
