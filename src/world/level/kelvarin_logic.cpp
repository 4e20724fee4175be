/*
 * Runs the level's scripted actions: an action names the first command of a chain, and each
 * command works a door, lift, panel, exit or one of the hooks. load comes first, after the doors
 * are loaded, and sets up the object and door switch records, lifts, panels and use counts.
 * triggerAction is the full path: startAction checks uses and trigger, runCommands walks the
 * chain, runCommand carries out a step, and pressed panels are then settled. runAction enters at
 * the chain itself. The lookups at the end read the tables and records without changing them.
 */
#include "world/level/kelvarin_logic.h"

#include <bitset>
#include <stdexcept>

#include "original/image/image_layout.h"
#include "original/level/door_switch_record.h"
#include "original/level/level_command_routines.h"
#include "original/level/level_definition.h"
#include "original/level/level_grid.h"
#include "original/level/level_header.h"
#include "original/level/object_record.h"
#include "original/player/carried_loot.h"
#include "original/projectiles/projectile_record.h"
#include "original/runtime/routine_ids.h"

namespace morvath {

namespace {

using original::CarriedLoot;
using original::DoorSwitchRecordView;
using original::GridCellLayout;
using original::LevelAction;
using original::LevelCommand;
using original::LevelHeaderView;
using original::LevelOpcode;
using original::ObjectRecordView;
using original::PlayerControlMemory;
namespace layout = original::layout;
namespace object_type = original::object_type;

// The sum is cut to 16 bits, so adding -1 to 0 would give 65535; decrementTally tests for zero
// first for that reason.
void addToU16(PlayerControlMemory mem, std::uint32_t address, int amount) {
    mem.write16(address, static_cast<std::uint16_t>(mem.read16(address) + amount));
}

void decrementTally(PlayerControlMemory mem, std::uint8_t type) {
    const std::uint32_t tally = layout::kTallies + 2 * type;
    if (mem.read16(tally) != 0) addToU16(mem, tally, -1);
}

// The origin is subtracted as a signed number, so cells before it get negative coordinates. Cell 3
// lies at 3.5 cell sizes less the origin.
std::int32_t cellCentre(std::uint32_t cell, std::uint32_t origin) {
    return static_cast<std::int32_t>(cell * original::kCellSize + original::kCellSize / 2) -
           static_cast<std::int32_t>(origin);
}

std::int32_t cellFloor(PlayerControlMemory mem, std::uint32_t cell) {
    return mem.read8(cell + GridCellLayout::kFloor) * original::kHeightUnit;
}

// Light, pickup placement and enemy trigger commands: a target below the count goes to the hook.
template <typename Hook>
bool forwardCommand(const Hook& hook, const LevelCommand& command, std::uint32_t count, bool restricted) {
    // A target in range succeeds even when no hook is set, so the chain goes on; a refusal makes
    // runCommands stop there.
    if (restricted || command.target >= count) return false;
    if (hook) hook(command.amount, command.target);
    return true;
}

}  // namespace

// `doors` must already hold this level's doors, because the door loop below looks them up by table
// index and at() throws when one is absent. Lifts come after the panels are listed, and panel
// heights are read again once the lift floors are written.
void KelvarinLogic::load(PlayerControlMemory mem, KelvarinDoors& doors, bool rearm) {
    const LevelHeaderView header(mem);
    const original::ImageGrid grid(mem);
    const std::uint32_t liftTable = header.liftTable();
    const std::uint32_t liftCount = header.liftCount();
    const auto liftEntry = [&](std::uint32_t i) { return liftTable + original::LevelDefinitionLayout::kLiftSize * i; };
    using Lift = original::LiftEntryLayout;
    // Every lift is checked before anything changes: a bad table leaves the logic and the image as they were.
    for (std::uint32_t i = 0; i < liftCount; ++i) {
        const std::uint32_t entry = liftEntry(i);
        // The far edge may equal the grid size: column 60 with width 4 just fits 64 columns, while
        // width 5 throws.
        if (std::uint32_t{mem.read8(entry + Lift::kColumn)} + mem.read8(entry + Lift::kWidth) > grid.width ||
            std::uint32_t{mem.read8(entry + Lift::kRow)} + mem.read8(entry + Lift::kDepth) > grid.height) {
            throw std::runtime_error("Lift rectangle outside grid");
        }
    }

    rearmPanels = rearm;
    lifts.clear();
    panels.clear();
    usesLeft.clear();
    touchedObjects.clear();
    message.clear();
    walkOnAction = 0;
    unsupportedCount = 0;
    panelCount = 0;
    const std::uint32_t doorCount = header.doorCount();
    const std::uint32_t objectCount = header.objectCount();
    doorUnlocked.assign(doorCount, false);
    objectUsed.assign(objectCount, false);

    mem.write32(layout::kObjectTableAddress, layout::kObjectTable);
    mem.write32(layout::kDoorSwitchTableAddress, layout::kDoorSwitchTable);
    // While this flag is zero, triggerAction gives a battery back when a panel's action fails.
    mem.write8(layout::kNonCampaignModeFlag, 0);
    CarriedLoot(mem).setBatteries(0);

    // Objects: every record cleared; panels catalogued and counted in the level totals.
    using ObjectEntry = original::ObjectEntryLayout;
    const std::uint32_t objectEntries = header.objectTable();
    for (std::uint32_t n = 0; n < objectCount; ++n) {
        const std::uint32_t entry = objectEntries + original::LevelDefinitionLayout::kObjectSize * n;
        const std::uint8_t type = mem.read8(entry + ObjectEntry::kType);
        const ObjectRecordView record(mem, original::objectRecordAddress(layout::kObjectTable, n));
        // The fill must come before the type and flags are set, or it would wipe them.
        mem.fill(record.address(), original::ObjectRecordLayout::kSize, 0);
        record.setType(type);
        if (!object_type::isPanel(type)) continue;
        record.setFlags(original::kObjectFlagDestroyed);  // the damage routines leave panels alone
        header.setTotal(type, static_cast<std::uint16_t>(header.total(type) + 1));
        const std::uint32_t column = mem.read8(entry + ObjectEntry::kColumn);
        const std::uint32_t row = mem.read8(entry + ObjectEntry::kRow);
        const std::uint32_t cell = grid.cellAddress(column, row);
        panels.push_back({n, type, mem.read8(entry + ObjectEntry::kFacing), cell, cellCentre(column, grid.originX),
                          cellFloor(mem, cell), cellCentre(row, grid.originZ)});
    }

    header.setTotal(original::LevelHeaderLayout::kDoorKind, static_cast<std::uint16_t>(doorCount));
    header.setTotal(original::LevelHeaderLayout::kLiftKind, static_cast<std::uint16_t>(liftCount));

    // Doors: the switch records; a door needing no switches is unlocked and opens on the first tick.
    using DoorEntry = original::DoorEntryLayout;
    const std::uint32_t doorEntries = header.doorTable();
    for (std::uint32_t n = 0; n < doorCount; ++n) {
        const std::uint32_t entry = doorEntries + original::LevelDefinitionLayout::kDoorSize * n;
        const DoorSwitchRecordView record(mem, layout::kDoorSwitchTable + original::DoorSwitchRecordLayout::kSize * n);
        mem.fill(record.address(), original::DoorSwitchRecordLayout::kSize, 0);
        record.setFlags(mem.read8(entry + DoorEntry::kFlags));
        record.setSwitchesRequired(mem.read8(entry + DoorEntry::kSwitchesRequired));
        const bool needsNoSwitch = record.switchesRequired() == 0;
        if (needsNoSwitch) {
            doorUnlocked[n] = true;
            // Set directly instead of through open(), so openedCount does not rise and the hold
            // counter keeps its value from the doors' own load.
            doors.doors.at(n).opening = 1;
        }
        // A door that merely starts open gets the unlocked flag and is counted in the image, but
        // its doorUnlocked entry stays false.
        if (needsNoSwitch || record.startsOpen()) {
            record.setFlags(record.flags() | original::kDoorUnlocked);
            addToU16(mem, layout::kUnlockedDoorCount, 1);
        }
    }

    for (std::uint32_t i = 0; i < liftCount; ++i) {
        const std::uint32_t entry = liftEntry(i);
        LiftRecord lift;
        lift.entry = entry;
        lift.kept = mem.read8(entry + Lift::kKept);
        lift.width = mem.read8(entry + Lift::kWidth);
        lift.depth = mem.read8(entry + Lift::kDepth);
        lift.column = mem.read8(entry + Lift::kColumn);
        lift.row = mem.read8(entry + Lift::kRow);
        lift.switchesRequired = mem.read8(entry + Lift::kSwitchesRequired);
        lift.switchCount = mem.read8(entry + Lift::kInitialSwitchCount);
        lift.flags = mem.read8(entry + Lift::kFlags);
        lift.returnDelay = mem.read8(entry + Lift::kReturnDelay);
        lift.x = cellCentre(lift.column, grid.originX);
        lift.z = cellCentre(lift.row, grid.originZ);
        lift.stopHeights[0] = mem.read8(entry + Lift::kStop0) * original::kHeightUnit;
        lift.stopHeights[1] = mem.read8(entry + Lift::kStop1) * original::kHeightUnit;
        // The lift starts at rest, with current and target stop equal and the previous height
        // equal to the height. With the start flag set and stops of 2 and 6 height units, it
        // begins at 6.
        lift.currentStop = lift.targetStop = (lift.flags & original::kLiftStartsAtStop1) ? 1 : 0;
        lift.height = lift.previousHeight = lift.stopHeights[lift.currentStop];
        const bool cycles = mem.read8(entry + Lift::kCycle) != 0;
        if (cycles) lift.flags |= original::kLiftCycles;
        if (lift.flags & original::kLiftStartsAtStop1) lift.flags |= original::kLiftStartStop1;
        // Every cell under the lift gets its starting floor, so the grid agrees with the lift
        // before anything moves.
        for (std::uint32_t r = 0; r < lift.depth; ++r) {
            for (std::uint32_t c = 0; c < lift.width; ++c) {
                mem.write8(grid.cellAddress(lift.column + c, lift.row + r) + GridCellLayout::kFloor,
                           static_cast<std::uint8_t>(lift.height / original::kHeightUnit));
            }
        }
        lifts.push_back(lift);
    }

    // A panel standing on a lift takes the lift's height.
    for (PanelRecord& panel : panels) panel.height = cellFloor(mem, panel.cell);

    actionTable = header.actionTable();
    commandTable = header.commandTable();
    actionCount = header.actionCount();
    commandCount = header.commandCount();
    usesLeft.resize(actionCount);
    // Uses are counted down in this copy by startAction; the action table keeps the starting
    // numbers.
    for (std::uint32_t i = 0; i < actionCount; ++i) usesLeft[i] = LevelAction::read(mem, actionAddress(i)).uses;
}

std::uint32_t KelvarinLogic::commandAddress(std::uint32_t index) const {
    return commandTable + original::LevelCommandLayout::kSize * index;
}

std::uint32_t KelvarinLogic::actionAddress(std::uint32_t index) const {
    return actionTable + original::LevelActionLayout::kSize * index;
}

// The callback handed to the door switch and panel routines. It passes sound requests to soundHook
// and answers 0 to every routine. It holds `this`, so it must not outlive the object.
original::OriginalHook KelvarinLogic::commandRoutines() {
    return [this](PlayerControlMemory&, std::uint32_t routine, std::uint32_t a0, std::uint32_t,
                  std::uint32_t) -> original::PlayerControlResult {
        if (routine == original::kRoutinePlaySound && soundHook) soundHook(a0);
        return 0;
    };
}

// Returns true only if the chain reaches its end and at least one command was something other than
// kNothing. A failing command ends the run, and the effects of the commands before it stay;
// triggerAction later settles just the pressed panels.
bool KelvarinLogic::runCommands(PlayerControlMemory mem, KelvarinDoors& doors, std::uint32_t first, bool fromPanel,
                                bool restricted) {
    if (first == original::kEndOfChain) return false;
    std::uint32_t index = first;
    bool ranCommand = false;
    for (std::uint32_t executed = 0;; ++executed) {
        // The index is checked on each step because `next` comes from level data. The step limit
        // ends a chain that links back to itself, such as 4 to 7 to 4.
        if (index >= commandCount || executed >= kMaxCommandsPerRun) {
            message = L"Invalid level action";
            return false;
        }
        const LevelCommand command = LevelCommand::read(mem, commandAddress(index));
        if (!runCommand(mem, doors, command, fromPanel, restricted)) return false;
        // A chain made up of kNothing alone reports false, so startAction does not spend a use on
        // it.
        if (!command.is(LevelOpcode::kNothing)) ranCommand = true;
        if (command.next == original::kEndOfChain) return ranCommand;
        index = command.next;
    }
}

// Carries out one command and returns whether the chain may go on. `restricted` refuses the
// commands that must not repeat, and `fromPanel` admits those that need a panel press.
bool KelvarinLogic::runCommand(PlayerControlMemory mem, KelvarinDoors& doors, const LevelCommand& command,
                               bool fromPanel, bool restricted) {
    const LevelHeaderView header(mem);
    switch (static_cast<LevelOpcode>(command.opcode)) {
        case LevelOpcode::kLight:
            return forwardCommand(lightCommandHook, command, header.lightCount(), restricted);
        case LevelOpcode::kPickup:
            return forwardCommand(pickupCommandHook, command, header.pickupPlacementCount(), restricted);
        case LevelOpcode::kEnemyTrigger:
            return forwardCommand(enemyCommandHook, command, header.spawnCount(), restricted);

        case LevelOpcode::kTextureStep:
            if (restricted) return false;
            if (textureCommandHook) textureCommandHook(command.amount, command.target);
            return true;

        case LevelOpcode::kDoorSwitch:
        case LevelOpcode::kDoorLastSwitch: {
            const bool last = command.is(LevelOpcode::kDoorLastSwitch);
            // The last-switch kind works only from a panel. The plain kind works from any source
            // unless the run is restricted.
            if (last && !fromPanel) return false;
            if (command.target >= doorUnlocked.size()) return false;
            if (!last && restricted) return false;
            const DoorSwitchRecordView record = DoorSwitchRecordView::ofDoor(mem, command.target);
            // All switches are already in place: the last-switch kind asks the door to open again,
            // which also restarts its hold, while the plain kind succeeds without doing anything.
            if (!record.barred() && record.complete()) {
                if (last) doors.open(command.target);
                return true;
            }
            const original::OriginalHook chain = commandRoutines();
            const original::PlayerControlResult result =
                last ? original::advanceDoorSwitchLast(mem, command.amount, command.target, chain)
                     : original::advanceDoorSwitch(mem, command.amount, command.target, chain);
            // A result of 0 means the switch was refused; the chain stops and the player is told
            // why.
            if (result == 0) {
                message = L"Power or another switch is required";
                return false;
            }
            // Switches short of the required number just advance the record. The door is asked to
            // open once the record is complete, and a door that starts open is left out of
            // doorUnlocked, as in load.
            if (record.complete()) {
                doors.open(command.target);
                if (!last && !record.startsOpen()) doorUnlocked[command.target] = true;
            }
            return true;
        }

        case LevelOpcode::kPanel: {
            if (!fromPanel || command.target >= objectUsed.size()) return false;
            // A nonzero result means the press was taken. The object is remembered so that
            // triggerAction can undo or rearm it; after runAction nothing does so, and the entry
            // is dropped when the next triggerAction begins.
            if (original::operatePanel(mem, command.target, command.amount, commandRoutines()) != 0) {
                ++panelCount;
                touchedObjects.push_back(command.target);
                return true;
            }
            const ObjectRecordView panel = ObjectRecordView::ofObject(mem, command.target);
            // This only picks the message: the battery text needs a battery-taking panel that is
            // still unpressed and a player carrying none.
            const bool noBattery = object_type::takesBattery(panel.type()) && panel.hitPoints() == 0 &&
                                   CarriedLoot(mem).batteries() == 0;
            message = noBattery ? L"Battery required" : L"Panel already activated";
            return false;
        }

        case LevelOpcode::kLiftLastSwitch:
        case LevelOpcode::kLiftSwitch: {
            if (restricted || command.target >= lifts.size()) return false;
            LiftRecord& lift = lifts[command.target];
            const std::int64_t need = lift.switchesRequired;
            const std::int64_t count = lift.switchCount;
            const bool idle = !lift.moving && lift.delayCounter == 0;
            const bool last = command.is(LevelOpcode::kLiftLastSwitch);
            // A lift takes a switch only while at rest with no delay running and its count below
            // the need. With a need of 3, the plain kind is accepted at counts 0, 1 and 2, the
            // last-switch kind at 2 alone. A need of 0 is always refused.
            if (!idle || count >= need || (last && count < need - 1)) {
                message = L"Lift requires another switch";
                return false;
            }
            // The count is kept to a byte. With a need of 3, a count of 2 and an amount of 1 reach
            // 3 and start the lift, whichever kind of command it was.
            lift.switchCount = (lift.switchCount + command.amount) & 0xFF;
            if (lift.switchCount >= lift.switchesRequired) {
                // The flag makes each lift count once among the started lifts, however often it
                // runs.
                if (!(lift.flags & original::kLiftCounted)) {
                    lift.flags |= original::kLiftCounted;
                    addToU16(mem, layout::kStartedLiftCount, 1);
                }
                // Flips between stops 0 and 1. The height is not changed here; the lift is just
                // given a target and marked as moving.
                lift.targetStop = lift.currentStop ^ 1;
                lift.moving = 1;
                if (soundHook) soundHook(kLiftStartSound);
            }
            return true;
        }

        case LevelOpcode::kExtraction:
            // Without a hook the exit is granted. A message that is already set is kept, so the
            // texts here are only fallbacks.
            if (exitHook && !exitHook()) {
                if (message.empty()) message = L"Mission objectives incomplete \u2014 press B";
                return false;
            }
            if (message.empty()) message = L"Extraction complete";
            return true;

        case LevelOpcode::kNothing:
            return true;
    }
    // Reached by opcodes that have no case above. Returning false ends the chain, so the commands
    // after it do not run.
    ++unsupportedCount;
    message = L"This level mechanism is not integrated yet";
    return false;
}

// Checks that the action may run, runs its chain and spends a use only on success: 2 left becomes
// 1, an unlimited count stays as it is, and a failed run can be tried again. Action 0 stands for
// no action.
bool KelvarinLogic::startAction(PlayerControlMemory mem, KelvarinDoors& doors, std::uint32_t action, bool fromPanel,
                                std::uint32_t trigger) {
    if (action == 0 || action >= actionCount || action >= usesLeft.size() || usesLeft[action] == 0) return false;
    const LevelAction entry = LevelAction::read(mem, actionAddress(action));
    if ((trigger & entry.triggerMask) == 0) return false;
    // A player trigger that does not come from a panel is restricted when it names the action held
    // in walkOnAction. Light, pickup, enemy, texture, lift and plain door switch commands are then
    // refused.
    const bool restricted =
        !fromPanel && trigger == kTriggeredByPlayer && static_cast<std::int32_t>(action) == walkOnAction;
    if (!runCommands(mem, doors, entry.firstCommand, fromPanel, restricted)) return false;
    if (usesLeft[action] != original::kUnlimitedUses) --usesLeft[action];
    return true;
}

// Runs an action and then settles the panels it pressed. A panel pressed by a successful action
// with limited uses stays pressed; the others are reset below, according to whether they rearm and
// whether the chain succeeded.
bool KelvarinLogic::triggerAction(PlayerControlMemory mem, KelvarinDoors& doors, std::uint32_t action,
                                  bool fromPanel, std::uint32_t trigger) {
    touchedObjects.clear();
    const bool ok = startAction(mem, doors, action, fromPanel, trigger);
    // Only a valid action can have touched objects.
    for (const std::uint32_t object : touchedObjects) {
        // Read after startAction has run; an unlimited count is never lowered there, so the test
        // still holds.
        const bool unlimited = usesLeft[action] == original::kUnlimitedUses;
        const ObjectRecordView panel = ObjectRecordView::ofObject(mem, object);
        const std::uint8_t type = panel.type();
        const bool rearms = type == object_type::kPowerPanel || (type == object_type::kStagePanel && rearmPanels);
        if (unlimited && rearms) {
            panel.setHitPoints(0);  // it can be pressed again
            // A panel that rearms should count once in the tally. Its first successful press keeps
            // its count; a second and third each have theirs taken off again, as does a press
            // whose chain failed.
            if (ok && !objectUsed[object]) {
                objectUsed[object] = true;
            } else {
                decrementTally(mem, type);
            }
        } else if (!ok) {
            // The chain failed after this panel was pressed, for example because a later door
            // switch was refused. The press is taken back: hit points, tally and, for a panel that
            // takes one, the battery.
            panel.setHitPoints(0);
            decrementTally(mem, type);
            if (object_type::takesBattery(type) && mem.read8(layout::kNonCampaignModeFlag) == 0) {
                const CarriedLoot loot(mem);
                loot.setBatteries(static_cast<std::uint16_t>(loot.batteries() + 1));
            }
        }
    }
    touchedObjects.clear();
    return ok;
}

// `command` is an index into the command table, not an action number. The chain runs as if from a
// panel, with no trigger check and no use spent.
bool KelvarinLogic::runAction(PlayerControlMemory mem, KelvarinDoors& doors, std::uint32_t command) {
    return runCommands(mem, doors, command, true, false);
}

// Fires the trigger of the cell an entity is in. The action number is kept in the entity's record,
// so standing still, or moving to another cell with the same trigger, does not fire it again.
void KelvarinLogic::enterCellTrigger(PlayerControlMemory mem, KelvarinDoors& doors, std::uint32_t record) {
    using Entity = original::ProjectileRecordLayout;
    using Vector = original::ProjectileVectorLayout;
    const std::uint32_t position = mem.read32(record + Entity::kPosition);
    const original::ImageGrid grid(mem);
    const std::uint32_t cell = grid.cellAt(mem.readI16(position + Vector::kX), mem.readI16(position + Vector::kZ));
    if (cell == 0) return;
    const std::uint8_t trigger = mem.read8(cell + GridCellLayout::kTrigger);
    const std::uint32_t last = record + Entity::kLastTriggerAction;
    // A cell without a trigger clears the remembered action, so going back to the earlier cell
    // fires it anew.
    if (trigger == 0) {
        mem.write8(last, 0);
        return;
    }
    if (trigger == mem.read8(last)) return;
    // Saved and put back so that an entity's action cannot disturb the value startAction compares
    // for the player.
    const std::int32_t playerAction = walkOnAction;
    const bool ok = triggerAction(mem, doors, trigger, false, kTriggeredByEntity);
    walkOnAction = playerAction;
    mem.write8(last, ok ? trigger : 0);  // a failed trigger is tried again on the next call
}

// Looks for a command along the action's chain without running anything; uses left and trigger
// mask play no part. With kAnyTarget the opcode alone decides.
bool KelvarinLogic::actionHasCommand(PlayerControlMemory mem, std::uint32_t action, std::uint8_t opcode,
                                     std::uint32_t target) const {
    if (action == 0 || action >= actionCount) return false;
    std::bitset<256> visited;
    std::uint32_t index = LevelAction::read(mem, actionAddress(action)).firstCommand;
    // `visited` ends the walk when a chain links back to a command already read; an index past the
    // table ends it too.
    while (index != original::kEndOfChain && index < commandCount && !visited[index]) {
        visited[index] = true;
        const LevelCommand command = LevelCommand::read(mem, commandAddress(index));
        if (command.opcode == opcode && (target == kAnyTarget || command.target == target)) return true;
        index = command.next;
    }
    return false;
}

// Finds the action that pressing a panel should start. It returns 0 when none names the panel, a
// number startAction refuses.
std::uint32_t KelvarinLogic::actionForPanel(PlayerControlMemory mem, std::uint32_t object) const {
    if (actionCount < 2) return 0;
    const auto byPlayer = [&](std::uint32_t a) {
        return (LevelAction::read(mem, actionAddress(a)).triggerMask & original::kTriggerPlayer) != 0;
    };
    const auto startsWithPanel = [&](std::uint32_t a) {
        const std::uint32_t first = LevelAction::read(mem, actionAddress(a)).firstCommand;
        // An empty or bad first index must be turned away before the command table is read.
        if (first >= commandCount) return false;
        const LevelCommand command = LevelCommand::read(mem, commandAddress(first));
        return command.is(LevelOpcode::kPanel) && command.target == object;
    };
    const auto holdsPanel = [&](std::uint32_t a) {
        return actionHasCommand(mem, a, static_cast<std::uint8_t>(LevelOpcode::kPanel), object);
    };
    // The first hit of the first pass that has one: a player's action that starts with the panel,
    // one that names it anywhere, then any action in the same two ways.
    const std::function<bool(std::uint32_t)> passes[] = {
        [&](std::uint32_t a) { return byPlayer(a) && startsWithPanel(a); },
        [&](std::uint32_t a) { return byPlayer(a) && holdsPanel(a); },
        startsWithPanel,
        holdsPanel,
    };
    // The passes form the outer loop, so a better match beats a lower number. If player actions 2
    // and 5 both name the panel but only 5 starts with it, 5 is returned. Within a pass the lowest
    // number wins.
    for (const auto& pass : passes) {
        for (std::uint32_t a = 1; a < actionCount; ++a) {
            if (pass(a)) return a;
        }
    }
    return 0;
}

// Nonzero hit points mark a pressed panel. One that triggerAction has reset or rearmed therefore
// reads as not activated, even if it was pressed before.
bool isObjectActivated(PlayerControlMemory mem, std::uint32_t object) {
    return ObjectRecordView::ofObject(mem, object).hitPoints() != 0;
}

}  // namespace morvath
