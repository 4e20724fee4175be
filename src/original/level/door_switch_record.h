#pragma once
// The console game's 32-byte switch record of a door: door n at 0x330000 + 32 × n (the u32 at
// 2312408 holds the table's address). The level logic fills it at load from the door table;
// switch commands count presses in it until the door's requirement is met.

#include <cstdint>

#include "original/image/image_layout.h"
#include "original/image/player_control_memory.h"

namespace morvath::original {

struct DoorSwitchRecordLayout {
    static constexpr std::uint32_t kSize = 32;
    static constexpr std::uint32_t kFlags = 24;             // u8: the door entry's flags byte, bits below
    static constexpr std::uint32_t kSwitchesRequired = 26;  // u8
    static constexpr std::uint32_t kSwitchCount = 27;       // u8
};

// Bits of the flags byte (the door entry's byte 2, also read by the doors themselves).
inline constexpr std::uint8_t kDoorSwitchBarred = 0x18;  // bits 3, 4: every switch goes to the routine, which refuses it
inline constexpr std::uint8_t kDoorStartsOpen = 0x40;    // starts open; no switch marks it unlocked, its count resets on closing
inline constexpr std::uint8_t kDoorUnlocked = 0x80;

class DoorSwitchRecordView {
public:
    using L = DoorSwitchRecordLayout;

    DoorSwitchRecordView(PlayerControlMemory mem, std::uint32_t address) : mem_(mem), address_(address) {}
    // Door `door` of the table whose address the image holds.
    static DoorSwitchRecordView ofDoor(PlayerControlMemory mem, std::uint32_t door) {
        return {mem, mem.read32(layout::kDoorSwitchTableAddress) + L::kSize * door};
    }

    std::uint32_t address() const { return address_; }
    std::uint8_t flags() const { return mem_.read8(address_ + L::kFlags); }
    void setFlags(std::uint8_t v) const { mem_.write8(address_ + L::kFlags, v); }
    std::uint8_t switchesRequired() const { return mem_.read8(address_ + L::kSwitchesRequired); }
    void setSwitchesRequired(std::uint8_t v) const { mem_.write8(address_ + L::kSwitchesRequired, v); }
    std::uint8_t switchCount() const { return mem_.read8(address_ + L::kSwitchCount); }
    void setSwitchCount(std::uint8_t v) const { mem_.write8(address_ + L::kSwitchCount, v); }

    bool barred() const { return (flags() & kDoorSwitchBarred) != 0; }
    bool startsOpen() const { return (flags() & kDoorStartsOpen) != 0; }
    bool unlocked() const { return (flags() & kDoorUnlocked) != 0; }
    bool complete() const { return switchCount() >= switchesRequired(); }

private:
    PlayerControlMemory mem_;
    std::uint32_t address_;
};

}  // namespace morvath::original
