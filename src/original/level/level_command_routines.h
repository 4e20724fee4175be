#pragma once
// The console routines behind three level commands that change the image directly: a door
// switch (command 1), a door's last switch (command 6) and a panel (command 4). They keep the
// console game's bookkeeping: switch counts, the unlocked-door count, batteries, the tallies by
// object type and the panels' state words. The level logic decides from the result whether the
// command succeeded and what the player is told; the console messages these routines request go
// through `chain` (an empty chain throws std::bad_function_call at the first request).

#include <cstdint>

#include "original/image/player_control_memory.h"
#include "original/runtime/hook_chain.h"

namespace morvath::original {

// The result of a command that took effect; a refused one returns 0.
inline constexpr PlayerControlResult kCommandTookEffect = 0xFFFFFFFF;

// Image words only these routines use. The message argument words are written by nothing in the
// system; they are passed on as the console game did.
struct LevelCommandWords {
    static constexpr std::uint32_t kTimedEventReady = 2321486;        // u8: must be set for the timed event
    static constexpr std::uint32_t kTimedEventTimer = 4166892;        // u32, set to kTimedEventTicks
    static constexpr std::uint32_t kTimedEventStarted = 4166971;      // u8: the event runs once
    static constexpr std::uint32_t kUnlockedMessage = 4167704;        // u32: a door was unlocked
    static constexpr std::uint32_t kSwitchCountedMessage = 4167708;   // u32: a switch counted below the requirement
    static constexpr std::uint32_t kNoBatteryMessage = 4167724;       // u32: a battery panel found no battery

    static constexpr std::uint32_t kTimedEventTicks = 2100;
};

// Panel sound and the cue of a battery panel without a battery.
inline constexpr std::uint32_t kPanelSound = 92;
inline constexpr std::uint32_t kNoBatteryCue = 14;

// Counts `amount` switch presses on door `door`; with `lastSwitch` only the press that completes
// the door is accepted. A count carried past the requirement completes the door as one that
// meets it exactly (the count is held at the requirement).
PlayerControlResult stepDoorSwitch(PlayerControlMemory mem, std::uint8_t amount, std::uint8_t door, bool lastSwitch,
                                   const OriginalHook& chain);
PlayerControlResult advanceDoorSwitch(PlayerControlMemory mem, std::uint8_t amount, std::uint8_t door,
                                      const OriginalHook& chain);
PlayerControlResult advanceDoorSwitchLast(PlayerControlMemory mem, std::uint8_t amount, std::uint8_t door,
                                          const OriginalHook& chain);

// Uses panel object `object` once: a battery panel takes a battery (or, in the non-campaign
// modes, starts the timed event); the state word becomes 1 for mode byte 1, else 2.
PlayerControlResult operatePanel(PlayerControlMemory mem, std::uint8_t object, std::uint8_t mode,
                                 const OriginalHook& chain);

}  // namespace morvath::original
