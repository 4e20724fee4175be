#pragma once
// The level's small program: 4-byte commands chained by their next index, and actions that name
// the first command of a chain and say who may start it and how often. The level header holds
// both tables' addresses and counts (level_header.h).

#include <cstdint>

#include "original/image/player_control_memory.h"

namespace morvath::original {

struct LevelCommandLayout {
    static constexpr std::uint32_t kSize = 4;
    static constexpr std::uint32_t kOpcode = 0;  // LevelOpcode
    static constexpr std::uint32_t kNext = 1;    // index of the next command; kEndOfChain ends the chain
    static constexpr std::uint32_t kAmount = 2;  // amount or argument
    static constexpr std::uint32_t kTarget = 3;  // light, door, placement, enemy trigger, object, lift or group
};

struct LevelActionLayout {
    static constexpr std::uint32_t kSize = 4;
    static constexpr std::uint32_t kTriggerMask = 0;   // kTriggerPlayer, kTriggerEntity
    static constexpr std::uint32_t kFirstCommand = 1;
    static constexpr std::uint32_t kUses = 2;          // kUnlimitedUses never runs out
};

inline constexpr std::uint8_t kEndOfChain = 255;
inline constexpr std::uint8_t kUnlimitedUses = 255;
inline constexpr std::uint8_t kTriggerPlayer = 0x01;  // panels and walk-on cells
inline constexpr std::uint8_t kTriggerEntity = 0x02;  // another entity entering a trigger cell

enum class LevelOpcode : std::uint8_t {
    kLight = 0,           // step a light's state
    kDoorSwitch = 1,      // count a door switch
    kPickup = 2,          // advance a pickup placement
    kEnemyTrigger = 3,    // advance an enemy trigger
    kPanel = 4,           // operate a panel (only from a panel)
    kLiftLastSwitch = 5,  // the switch that completes a lift
    kDoorLastSwitch = 6,  // the switch that completes a door (only from a panel)
    kLiftSwitch = 7,      // count a lift switch
    kExtraction = 8,      // leave the level when the exit allows it
    kTextureStep = 9,     // advance a texture animation group
    kNothing = 255,       // skipped
};

// One command as read from the table.
struct LevelCommand {
    std::uint8_t opcode = 0;
    std::uint8_t next = kEndOfChain;
    std::uint8_t amount = 0;
    std::uint8_t target = 0;

    static LevelCommand read(PlayerControlMemory mem, std::uint32_t address) {
        using L = LevelCommandLayout;
        return {mem.read8(address + L::kOpcode), mem.read8(address + L::kNext), mem.read8(address + L::kAmount),
                mem.read8(address + L::kTarget)};
    }
    bool is(LevelOpcode op) const { return opcode == static_cast<std::uint8_t>(op); }
};

// One action as read from the table.
struct LevelAction {
    std::uint8_t triggerMask = 0;
    std::uint8_t firstCommand = kEndOfChain;
    std::uint8_t uses = 0;

    static LevelAction read(PlayerControlMemory mem, std::uint32_t address) {
        using L = LevelActionLayout;
        return {mem.read8(address + L::kTriggerMask), mem.read8(address + L::kFirstCommand),
                mem.read8(address + L::kUses)};
    }
};

}  // namespace morvath::original
