/*
 * Carries out door switch presses and panel uses directly on the mapped image, each as a row of
 * refusals that return 0, followed by the writes. Both door entry points run through
 * stepDoorSwitch and differ only in its lastSwitch argument. Nothing is kept between calls except
 * in the image, so the switch counts, unlocked flags and panel state words decide what a repeated
 * command does. Messages and sounds are requested through the chain along the way, even by a panel
 * that refuses for want of a battery.
 */
#include "original/level/level_command_routines.h"

#include "original/image/image_layout.h"
#include "original/level/door_switch_record.h"
#include "original/level/object_record.h"
#include "original/player/carried_loot.h"
#include "original/runtime/random_state.h"
#include "original/runtime/routine_ids.h"

namespace morvath::original {

namespace {

bool nonCampaignMode(PlayerControlMemory mem) { return mem.read8(layout::kNonCampaignModeFlag) != 0; }

// The sum is cut to 16 bits: 65535 plus 1 stores 0.
void addToU16(PlayerControlMemory mem, std::uint32_t address, int amount) {
    mem.write16(address, static_cast<std::uint16_t>(mem.read16(address) + amount));
}

}  // namespace

PlayerControlResult stepDoorSwitch(PlayerControlMemory mem, std::uint8_t amount, std::uint8_t door, bool lastSwitch,
                                   const OriginalHook& chain) {
    const HookCall call{mem, chain, 0, 0, 0};
    const DoorSwitchRecordView record = DoorSwitchRecordView::ofDoor(mem, door);
    if (record.barred()) return 0;
    const std::uint8_t count = record.switchCount();
    const std::uint8_t need = record.switchesRequired();
    // Also refuses a door whose requirement is 0, so need - 1 below is never negative.
    if (count >= need) return 0;
    // With a requirement of 3, the last switch is accepted only while the count stands at 2.
    if (lastSwitch && count != need - 1) return 0;

    // The console game compared the new count with the requirement for equality, so a count
    // carried past it left the door open (the logic opens at "reached") but neither marked
    // unlocked nor counted. A count past the requirement completes the door here, held at the
    // requirement before it is cut to the byte (a sum past 255 would wrap below it).
    const std::uint32_t sum = std::uint32_t{count} + amount;
    // With count 250, requirement 252 and amount 10, the sum 260 is held at 252; cut to a byte
    // first, it would be 4.
    const auto counted = static_cast<std::uint8_t>(sum > need ? need : sum);
    record.setSwitchCount(counted);
    if (counted != need) {
        call.call(kRoutineConsoleMessage, mem.read32(LevelCommandWords::kSwitchCountedMessage));
        return kCommandTookEffect;
    }
    if (!nonCampaignMode(mem)) call.call(kRoutineConsoleMessage, mem.read32(LevelCommandWords::kUnlockedMessage));
    // The flag guards the tally: a door that completes again with the bit still set requests its
    // message but is not counted twice.
    if (!record.unlocked()) {
        record.setFlags(record.flags() | kDoorUnlocked);
        addToU16(mem, layout::kUnlockedDoorCount, 1);
    }
    return kCommandTookEffect;
}

PlayerControlResult advanceDoorSwitch(PlayerControlMemory mem, std::uint8_t amount, std::uint8_t door,
                                      const OriginalHook& chain) {
    return stepDoorSwitch(mem, amount, door, false, chain);
}

PlayerControlResult advanceDoorSwitchLast(PlayerControlMemory mem, std::uint8_t amount, std::uint8_t door,
                                          const OriginalHook& chain) {
    return stepDoorSwitch(mem, amount, door, true, chain);
}

PlayerControlResult operatePanel(PlayerControlMemory mem, std::uint8_t object, std::uint8_t mode,
                                 const OriginalHook& chain) {
    const HookCall call{mem, chain, 0, 0, 0};
    const ObjectRecordView panel = ObjectRecordView::ofObject(mem, object);
    if (panel.hitPoints() != 0) return 0;  // the state word: already used

    const std::uint8_t type = panel.type();
    if (object_type::takesBattery(type)) {
        const CarriedLoot loot(mem);
        if (nonCampaignMode(mem)) {
            if (mem.read8(LevelCommandWords::kTimedEventStarted) != 0 ||
                mem.read8(LevelCommandWords::kTimedEventReady) == 0) {
                return 0;
            }
            mem.write8(LevelCommandWords::kTimedEventStarted, 1);
            mem.write32(LevelCommandWords::kTimedEventTimer, LevelCommandWords::kTimedEventTicks);
            call.call(kRoutineStartTimedEvent, 1, LevelCommandWords::kTimedEventTicks);
        } else if (loot.batteries() == 0) {
            call.call(kRoutineConsoleMessage, mem.read32(LevelCommandWords::kNoBatteryMessage));
            // The draw is made on each refusal for want of a battery, and only an odd result
            // requests the cue.
            if (nextRandom(mem) & 1) call.call(kRoutineSoundCue, kNoBatteryCue);
            return 0;
        } else {
            // The zero case has returned above, so this never subtracts from 0.
            loot.setBatteries(static_cast<std::uint16_t>(loot.batteries() - 1));
        }
    }
    call.call(kRoutinePlaySound, kPanelSound, 0xFFFFFFFF, 0x3FFF);
    // Tallies are two bytes apart, so type 3 counts at 658150 + 6 = 658156.
    addToU16(mem, layout::kTallies + 2 * type, 1);
    // Both values are nonzero, which is what makes the test at the top refuse a second use.
    panel.setHitPoints(mode == 1 ? 1 : 2);
    return kCommandTookEffect;
}

}  // namespace morvath::original
