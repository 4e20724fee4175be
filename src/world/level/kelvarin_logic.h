#pragma once
// The level's mechanisms: the command interpreter that runs the level's action chains (lights,
// door and lift switches, panels, pickups, enemy triggers, texture steps, extraction), the
// panels, lifts and door switch records it keeps, the player's use action and the per-tick work
// of lifts, sinking panels, re-locking doors and walk-on triggers. Effects that belong to other
// components leave through the hook slots the level load fills; an empty slot does nothing.
//
// Refusals are not errors: a refused run returns false and leaves its reason (if any) in
// `message`. Image accesses outside the image throw std::out_of_range.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "original/image/player_control_memory.h"
#include "original/level/level_program.h"
#include "original/runtime/hook_chain.h"
#include "world/level/kelvarin_doors.h"

namespace morvath {

// One level object of a panel type.
struct PanelRecord {
    std::uint32_t object = 0;  // index in the object table
    std::uint32_t type = 0;
    std::uint32_t facing = 0;  // eighths of a turn
    std::uint32_t cell = 0;    // image offset of its GridCell
    std::int32_t x = 0;
    std::int32_t height = 0;   // its cell's floor
    std::int32_t z = 0;
};

struct LiftRecord {
    std::uint32_t entry = 0;  // image offset of its lift entry
    std::uint32_t kept = 0;   // entry byte 12
    std::uint32_t width = 0, depth = 0;    // cells
    std::uint32_t column = 0, row = 0;     // of its first cell
    std::uint32_t switchesRequired = 0;    // 0: the lift runs by itself
    std::uint32_t switchCount = 0;
    std::uint32_t flags = 0;               // the entry's flags (kLiftFast, kLiftCycles, ...)
    std::uint32_t returnDelay = 0;         // ticks; 0: it stays at the far stop
    std::int32_t delayCounter = 0;
    std::int32_t x = 0, z = 0;             // centre of its first cell
    std::int32_t stopHeights[2] = {0, 0};
    std::int32_t height = 0;
    std::int32_t previousHeight = 0;
    std::uint8_t moving = 0;
    std::uint8_t targetStop = 0;   // 0 or 1
    std::uint8_t currentStop = 0;  // 0 or 1
};

// Who starts an action.
inline constexpr std::uint32_t kTriggeredByPlayer = 1;
inline constexpr std::uint32_t kTriggeredByEntity = 2;

// Sounds the level logic asks for.
inline constexpr std::uint32_t kLiftStartSound = 94;
inline constexpr std::uint32_t kLiftArrivalSound = 95;
inline constexpr std::uint32_t kDoorUseSound = 42;

class KelvarinLogic {
public:
    static constexpr std::uint32_t kMaxCommandsPerRun = 512;

    std::function<void(std::uint32_t sound)> soundHook;
    std::function<bool()> exitHook;  // false: the level may not be left yet
    std::function<void(std::uint32_t amount, std::uint32_t trigger)> enemyCommandHook;
    std::function<void(std::uint32_t amount, std::uint32_t light)> lightCommandHook;
    std::function<void(std::uint32_t amount, std::uint32_t group)> textureCommandHook;
    std::function<void(std::uint32_t amount, std::uint32_t placement)> pickupCommandHook;

    std::vector<LiftRecord> lifts;
    std::vector<PanelRecord> panels;

    std::wstring message;  // the last refusal or result of a command run

    std::uint32_t unsupportedCount = 0;  // commands of opcodes the logic does not carry out
    std::uint32_t panelCount = 0;        // panel commands that took effect

    bool rearmPanels = false;  // stage panels (type 27) can be pressed again

    std::uint32_t actionTable = 0, commandTable = 0;  // image offsets
    std::uint32_t actionCount = 0, commandCount = 0;

    std::int32_t walkOnAction = 0;  // the trigger action the player's cell ran last; 0 none

    std::vector<int> usesLeft;                 // per action; 255 never runs out
    std::vector<bool> doorUnlocked;            // per door
    std::vector<bool> objectUsed;              // per level object
    std::vector<std::uint32_t> touchedObjects; // panels the running action operated

    // Reads the level's panels, door switch records, lifts and program from the image; `doors`
    // must already be loaded. Throws "Lift rectangle outside grid" before changing anything.
    void load(original::PlayerControlMemory mem, KelvarinDoors& doors, bool rearmPanels);

    // Runs the chain from command `first`. A panel run may operate panels and last door switches;
    // a restricted run (the player still standing on the cell that ran it) only asks the exit.
    bool runCommands(original::PlayerControlMemory mem, KelvarinDoors& doors, std::uint32_t first, bool fromPanel,
                     bool restricted);
    // Action `action` when it has uses left and `trigger` matches its mask.
    bool startAction(original::PlayerControlMemory mem, KelvarinDoors& doors, std::uint32_t action, bool fromPanel,
                     std::uint32_t trigger);
    // startAction, then re-arms, refunds or keeps the panels the run operated.
    bool triggerAction(original::PlayerControlMemory mem, KelvarinDoors& doors, std::uint32_t action, bool fromPanel,
                       std::uint32_t trigger);
    // The chain from `command` as a panel run, without the action table (the enemy component's).
    bool runAction(original::PlayerControlMemory mem, KelvarinDoors& doors, std::uint32_t command);
    // The trigger cell of the entity record at `record`, run once per cell it enters.
    void enterCellTrigger(original::PlayerControlMemory mem, KelvarinDoors& doors, std::uint32_t record);

    // Whether action `action`'s chain holds `opcode` aimed at `target` (kAnyTarget: any target).
    static constexpr std::uint32_t kAnyTarget = 256;
    bool actionHasCommand(original::PlayerControlMemory mem, std::uint32_t action, std::uint8_t opcode,
                          std::uint32_t target) const;
    // The action a press of panel object `object` runs, or 0.
    std::uint32_t actionForPanel(original::PlayerControlMemory mem, std::uint32_t object) const;

    // The player's use action at (x, y, z) facing `yaw` (12-bit): the panel in front, else the
    // door in front. Returns the text to show (empty: nothing).
    std::wstring use(original::PlayerControlMemory mem, KelvarinDoors& doors, int x, int y, int z, int yaw);
    // One tick: with `step`, panels sink, lifts move, doors re-lock; always, the player's cell
    // trigger. Returns the text to show (empty: nothing).
    std::wstring tick(original::PlayerControlMemory mem, KelvarinDoors& doors, int x, int y, int z, bool step);

private:
    // The chain handed to the level command routines: the console sound routine reaches
    // soundHook; every routine answers 0.
    original::OriginalHook commandRoutines();
    // One command of a run; false stops the run.
    bool runCommand(original::PlayerControlMemory mem, KelvarinDoors& doors, const original::LevelCommand& command,
                    bool fromPanel, bool restricted);
    std::uint32_t commandAddress(std::uint32_t index) const;
    std::uint32_t actionAddress(std::uint32_t index) const;
};

// Whether level object `object` has been used, opened or destroyed (its state word is not 0).
bool isObjectActivated(original::PlayerControlMemory mem, std::uint32_t object);

// Whether the grid lets one see from (x0, z0) to (x1, z1): samples every 96 units must lie in
// open cells (the destination's own cell is not tested).
bool hasClearPath(original::PlayerControlMemory mem, int x0, int z0, int x1, int z1);

}  // namespace morvath
