/*
 * Advances the level's moving parts by one tick and runs the trigger of the cell the player stands
 * on. With `step` set, pressed floor panels sink, then lifts move and copy their height into the
 * grid floors and the objects standing on them, then shut doors may lose switch counts. The
 * trigger part runs with or without `step` and hands the cell's action to triggerAction. The lift
 * records carry the state between ticks, while the image receives the results other code reads.
 */
#include <algorithm>
#include <cstdint>

#include "original/image/image_layout.h"
#include "original/level/door_switch_record.h"
#include "original/level/level_definition.h"
#include "original/level/level_grid.h"
#include "original/level/object_record.h"
#include "world/level/kelvarin_logic.h"

namespace morvath {

namespace {

using original::GridCellLayout;
using original::ObjectRecordView;
using original::PlayerControlMemory;

constexpr std::int32_t kLiftSpeed = 32;      // units a tick
constexpr std::int32_t kFastLiftSpeed = 64;
constexpr std::int16_t kPanelSinkStep = 8;
// From rotation 0 a panel takes 32 steps of 8 to get here.
constexpr std::int16_t kPanelSunk = -256;    // a sinking panel stops at or below this

// Sends the lift to its other stop (0 to 1, 1 to 0). The switch and delay counters are left to the
// caller.
void startLift(LiftRecord& lift) {
    lift.targetStop = lift.currentStop ^ 1;
    lift.moving = 1;
}

// Whether the cell at image offset `cell` lies in the lift's rectangle.
bool inRectangle(const original::ImageGrid& grid, const LiftRecord& lift, std::uint32_t cell) {
    // An address below the table would wrap in the unsigned subtraction and could pass as a cell.
    if (cell < grid.cellTable) return false;
    const std::uint32_t offset = cell - grid.cellTable;
    if (offset % GridCellLayout::kSize != 0 || grid.width == 0) return false;
    const std::uint32_t index = offset / GridCellLayout::kSize;
    const std::uint32_t column = index % grid.width;
    const std::uint32_t row = index / grid.width;
    return column >= lift.column && column < lift.column + lift.width && row >= lift.row && row < lift.row + lift.depth;
}

}  // namespace

std::wstring KelvarinLogic::tick(PlayerControlMemory mem, KelvarinDoors& doors, int x, int /*y*/, int z, bool step) {
    const original::ImageGrid grid(mem);
    if (step) {
        for (const PanelRecord& panel : panels) {
            if (panel.type != original::object_type::kFloorPanel) continue;
            const ObjectRecordView record = ObjectRecordView::ofObject(mem, panel.object);
            if (record.hitPoints() == 0) continue;
            if (record.rotation() > kPanelSunk) record.setRotation(static_cast<std::int16_t>(record.rotation() - kPanelSinkStep));
        }

        const std::uint32_t objectCount = static_cast<std::uint32_t>(objectUsed.size());
        for (LiftRecord& lift : lifts) {
            // Saved before the move, so height minus previousHeight is this tick's travel.
            lift.previousHeight = lift.height;
            // The wait runs down while the lift rests. With a returnDelay of 3 the counter goes 3,
            // 2, 1, 0 and the lift takes its first step in the tick that reaches 0, because the
            // move below follows.
            if (!lift.moving && lift.delayCounter > 0) {
                if (--lift.delayCounter == 0) {
                    startLift(lift);
                    if (soundHook) soundHook(kLiftStartSound);
                }
            }
            // A lift without switches uses switchCount as its own latch: 0 means ready to leave, 1
            // means under way. Arrival clears it when there is no delay or the lift is back at its
            // start, so it leaves again on the next stepped tick.
            if (lift.switchesRequired == 0 && !lift.moving && lift.delayCounter == 0 && lift.switchCount == 0) {
                startLift(lift);
                lift.switchCount = 1;
                // The flag keeps repeated trips from raising the started lift count again.
                if (!(lift.flags & original::kLiftCounted)) {
                    lift.flags |= original::kLiftCounted;
                    mem.write16(original::layout::kStartedLiftCount,
                                static_cast<std::uint16_t>(mem.read16(original::layout::kStartedLiftCount) + 1));
                }
            }
            if (lift.moving) {
                const std::int32_t speed = (lift.flags & original::kLiftFast) ? kFastLiftSpeed : kLiftSpeed;
                const std::int32_t target = lift.stopHeights[lift.targetStop];
                // Clamping makes the last step land exactly on the stop, which the equality test
                // below relies on: from 1000 towards 1024 at speed 64 gives 1024, not 1064.
                lift.height = lift.height < target ? std::min(lift.height + speed, target) : std::max(lift.height - speed, target);
                if (lift.height == target) {
                    lift.moving = 0;
                    lift.currentStop = lift.targetStop;
                    lift.delayCounter = static_cast<std::int32_t>(lift.returnDelay);
                    const std::uint8_t startingStop = (lift.flags & original::kLiftStartStop1) ? 1 : 0;
                    // A lift that cycles keeps its delay at both stops; others rest once they
                    // return to the stop they began at.
                    const bool backAtStart = !(lift.flags & original::kLiftCycles) && lift.currentStop == startingStop;
                    if (lift.returnDelay == 0 || backAtStart) {
                        lift.switchCount = 0;
                        lift.delayCounter = 0;
                    }
                    if (soundHook) soundHook(kLiftArrivalSound);
                }
            }
            // The grid stores floors in whole height units, while the objects below receive the
            // exact height.
            const auto floor = static_cast<std::uint8_t>(lift.height / original::kHeightUnit);
            for (std::uint32_t r = 0; r < lift.depth; ++r) {
                for (std::uint32_t c = 0; c < lift.width; ++c) {
                    mem.write8(grid.cellAddress(lift.column + c, lift.row + r) + GridCellLayout::kFloor, floor);
                }
            }
            for (std::uint32_t o = 0; o < objectCount; ++o) {
                const ObjectRecordView record = ObjectRecordView::ofObject(mem, o);
                // A cell of 0 means the object stands in no cell.
                const std::uint32_t cell = record.cell();
                if (cell != 0 && inRectangle(grid, lift, cell)) record.setY(static_cast<std::int16_t>(lift.height));
            }
        }

        // A door that closed without being unlocked needs its last switch again (a door that
        // starts open, all of them).
        for (std::size_t n = 0; n < doors.doors.size() && n < doorUnlocked.size(); ++n) {
            const KelvarinDoor& door = doors.doors[n];
            // Openness must be exactly 0, so a door still closing keeps its count.
            if (door.opening || door.openness != 0.0f) continue;
            const auto record = original::DoorSwitchRecordView::ofDoor(mem, static_cast<std::uint32_t>(n));
            const std::uint8_t need = record.switchesRequired();
            if (need == 0 || record.switchCount() < need || doorUnlocked[n]) continue;
            // With three switches needed and three counted, the count drops to 2, or to 0 for a
            // door that starts open. It is then below the need, so later ticks skip the door.
            record.setSwitchCount(record.startsOpen() ? 0 : static_cast<std::uint8_t>(need - 1));
        }
    }

    // The walk-on trigger under the player.
    const std::int64_t gridX = std::int64_t{x} + grid.originX;
    const std::int64_t gridZ = std::int64_t{z} + grid.originZ;
    // Outside the grid there is no cell to read; walkOnAction and message stay as they were.
    if (gridX < 0 || gridZ < 0 || (gridX >> original::kCellShift) >= grid.width ||
        (gridZ >> original::kCellShift) >= grid.height) {
        return {};
    }
    const std::uint32_t cell = grid.cellAddress(static_cast<std::uint32_t>(gridX >> original::kCellShift),
                                                static_cast<std::uint32_t>(gridZ >> original::kCellShift));
    const std::uint8_t trigger = mem.read8(cell + GridCellLayout::kTrigger);
    if (trigger == 0) {
        walkOnAction = 0;
        return {};
    }
    // Cleared so that the returned text comes from this run and not an earlier one.
    message.clear();
    // A refused action leaves walkOnAction at its previous value.
    if (triggerAction(mem, doors, trigger, false, kTriggeredByPlayer)) walkOnAction = trigger;
    return message;
}

}  // namespace morvath
