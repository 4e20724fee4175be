#pragma once
// The console game's 40-byte level object record (crates, barrels, breakable walls, panels,
// fixtures): object n at 0x320000 + 40 × n, the same index as its level entry; the u32 at
// 2320380 holds the table's address.

#include <cstdint>

#include "original/image/image_layout.h"
#include "original/image/player_control_memory.h"

namespace morvath::original {

struct ObjectRecordLayout {
    static constexpr std::uint32_t kSize = 40;

    static constexpr std::uint32_t kX = 0;                // i16, centre of its cell
    static constexpr std::uint32_t kY = 2;                // i16, floor of its cell; lifts move it
    static constexpr std::uint32_t kZ = 4;                // i16
    static constexpr std::uint32_t kRotation = 12;        // i16: hinge or tilt angle of panels and pods, 0 closed
    static constexpr std::uint32_t kCell = 20;            // u32, image offset of its GridCell
    static constexpr std::uint32_t kType = 24;            // u8, 20..37
    static constexpr std::uint32_t kFlags = 25;           // u8, kObjectFlag* bits
    static constexpr std::uint32_t kHitPoints = 26;       // i16; panels: state word, non-zero when used
    static constexpr std::uint32_t kContents = 28;        // u8, placement or spawn entry, 255 none
    static constexpr std::uint32_t kSecondContents = 29;  // u8, placement entry, 255 none
    static constexpr std::uint32_t kIndex = 30;           // u8, its own index (low 8 bits)
    static constexpr std::uint32_t kCountdown = 31;       // u8, destruction countdown
    static constexpr std::uint32_t kWidthCells = 32;      // u8 (types 21, 28, 29)
    static constexpr std::uint32_t kDepthCells = 33;      // u8 (types 21, 28, 29)
    static constexpr std::uint32_t kDirection = 34;       // u16, eighths of a turn
    static constexpr std::uint32_t kFirstTextureGroup = 36;  // u16
    static constexpr std::uint32_t kTextureGroupCount = 38;  // u16
};

// Bits of the flags byte (+25).
inline constexpr std::uint8_t kObjectFlagDestroyed = 0x01;     // spent: the damage routines ignore it
inline constexpr std::uint8_t kObjectFlagEnemyContents = 0x02; // +28 names an enemy spawn entry

// Object types (+24) that the level logic keeps as panels.
namespace object_type {
inline constexpr std::uint8_t kBatteryPanel = 22;   // takes a battery
inline constexpr std::uint8_t kPowerPanel = 24;     // can be pressed again while its action has unlimited uses
inline constexpr std::uint8_t kBatteryPanelB = 26;  // takes a battery
inline constexpr std::uint8_t kStagePanel = 27;     // as kPowerPanel, on Extermination stages and level 331 only
inline constexpr std::uint8_t kFloorPanel = 32;     // usable from every side; sinks into the floor once used

constexpr bool isPanel(std::uint8_t type) {
    return type == kBatteryPanel || type == kPowerPanel || type == kBatteryPanelB || type == kStagePanel ||
           type == kFloorPanel;
}
constexpr bool takesBattery(std::uint8_t type) { return type == kBatteryPanel || type == kBatteryPanelB; }
}  // namespace object_type

// A typed view of one object record: the image view plus the record's address.
class ObjectRecordView {
public:
    using L = ObjectRecordLayout;

    ObjectRecordView(PlayerControlMemory mem, std::uint32_t address) : mem_(mem), address_(address) {}
    // Object `object` of the table whose address the image holds (the u32 at 2320380).
    static ObjectRecordView ofObject(PlayerControlMemory mem, std::uint32_t object);

    std::uint32_t address() const { return address_; }

    std::int16_t x() const { return mem_.readI16(address_ + L::kX); }
    void setX(std::int16_t v) const { mem_.write16(address_ + L::kX, static_cast<std::uint16_t>(v)); }
    std::int16_t y() const { return mem_.readI16(address_ + L::kY); }
    void setY(std::int16_t v) const { mem_.write16(address_ + L::kY, static_cast<std::uint16_t>(v)); }
    std::int16_t z() const { return mem_.readI16(address_ + L::kZ); }
    void setZ(std::int16_t v) const { mem_.write16(address_ + L::kZ, static_cast<std::uint16_t>(v)); }
    std::int16_t rotation() const { return mem_.readI16(address_ + L::kRotation); }
    void setRotation(std::int16_t v) const { mem_.write16(address_ + L::kRotation, static_cast<std::uint16_t>(v)); }
    std::uint32_t cell() const { return mem_.read32(address_ + L::kCell); }
    void setCell(std::uint32_t v) const { mem_.write32(address_ + L::kCell, v); }
    std::uint8_t type() const { return mem_.read8(address_ + L::kType); }
    void setType(std::uint8_t v) const { mem_.write8(address_ + L::kType, v); }
    std::uint8_t flags() const { return mem_.read8(address_ + L::kFlags); }
    void setFlags(std::uint8_t v) const { mem_.write8(address_ + L::kFlags, v); }
    bool isDestroyed() const { return (flags() & kObjectFlagDestroyed) != 0; }
    std::int16_t hitPoints() const { return mem_.readI16(address_ + L::kHitPoints); }
    void setHitPoints(std::int16_t v) const { mem_.write16(address_ + L::kHitPoints, static_cast<std::uint16_t>(v)); }
    std::uint8_t contents() const { return mem_.read8(address_ + L::kContents); }
    void setContents(std::uint8_t v) const { mem_.write8(address_ + L::kContents, v); }
    std::uint8_t secondContents() const { return mem_.read8(address_ + L::kSecondContents); }
    void setSecondContents(std::uint8_t v) const { mem_.write8(address_ + L::kSecondContents, v); }
    std::uint8_t index() const { return mem_.read8(address_ + L::kIndex); }
    void setIndex(std::uint8_t v) const { mem_.write8(address_ + L::kIndex, v); }
    std::uint8_t countdown() const { return mem_.read8(address_ + L::kCountdown); }
    void setCountdown(std::uint8_t v) const { mem_.write8(address_ + L::kCountdown, v); }
    std::uint8_t widthCells() const { return mem_.read8(address_ + L::kWidthCells); }
    void setWidthCells(std::uint8_t v) const { mem_.write8(address_ + L::kWidthCells, v); }
    std::uint8_t depthCells() const { return mem_.read8(address_ + L::kDepthCells); }
    void setDepthCells(std::uint8_t v) const { mem_.write8(address_ + L::kDepthCells, v); }
    std::uint16_t direction() const { return mem_.read16(address_ + L::kDirection); }
    void setDirection(std::uint16_t v) const { mem_.write16(address_ + L::kDirection, v); }
    std::uint16_t firstTextureGroup() const { return mem_.read16(address_ + L::kFirstTextureGroup); }
    void setFirstTextureGroup(std::uint16_t v) const { mem_.write16(address_ + L::kFirstTextureGroup, v); }
    std::uint16_t textureGroupCount() const { return mem_.read16(address_ + L::kTextureGroupCount); }
    void setTextureGroupCount(std::uint16_t v) const { mem_.write16(address_ + L::kTextureGroupCount, v); }

private:
    PlayerControlMemory mem_;
    std::uint32_t address_;
};

// The record of object `index` in the table based at `tableBase` (the u32 at 2320380).
constexpr std::uint32_t objectRecordAddress(std::uint32_t tableBase, std::uint32_t index) {
    return tableBase + ObjectRecordLayout::kSize * index;
}

inline ObjectRecordView ObjectRecordView::ofObject(PlayerControlMemory mem, std::uint32_t object) {
    return {mem, objectRecordAddress(mem.read32(layout::kObjectTableAddress), object)};
}

}  // namespace morvath::original
