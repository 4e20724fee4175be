#pragma once
// The player damage routines: damage taken on armour first and then on health, the pause during
// which the player cannot be hurt again, the pain sound and death, and the once-per-frame status
// routine that counts down the player's timers. Answered by the layer withPlayerDamageRuntime.

#include <cstdint>
#include <functional>

#include "original/hook_chain.h"
#include "original/player_control_memory.h"

namespace morvath::original {

inline constexpr std::uint32_t kRoutineSetPlayerDamageKind = 0x157C4;
inline constexpr std::uint32_t kRoutineMarkPlayerHurtEvent = 0x34AB4;
inline constexpr std::uint32_t kRoutineMarkPlayerDeathEvent = 0x34ACC;
inline constexpr std::uint32_t kRoutineApplyPlayerDamage = 0x3DDE8;
inline constexpr std::uint32_t kRoutineApplyPlayerDamageMarked = 0x3DEE8;
inline constexpr std::uint32_t kRoutineApplyPlayerDamageAlias = 0x3DF04;  // same routine as 0x3DDE8
inline constexpr std::uint32_t kRoutineApplyPlayerDamageWithKick = 0x3DF14;
inline constexpr std::uint32_t kRoutinePlayerPainReaction = 0x3DF58;
inline constexpr std::uint32_t kRoutineUpdatePlayerStatus = 0x3DFC0;

// Routines the damage natives call through the chain.
inline constexpr std::uint32_t kRoutinePlaySound = 0x40460;       // (sound, -1, 0x3FFF)
inline constexpr std::uint32_t kRoutinePlaySoundOnce = 0x403EC;   // (sound, -1, 0x3FFF)
inline constexpr std::uint32_t kRoutinePainVoice = 0x560A4;       // (pain value, 0, 0)
inline constexpr std::uint32_t kRoutineItemTimerEnded = 0x3C8A8;  // (1, 0, 0)
inline constexpr std::uint32_t kRoutineFrameStatusA = 0x3A120;    // only while the render gate is 1
inline constexpr std::uint32_t kRoutineFrameStatusB = 0x3A444;
inline constexpr std::uint32_t kRoutineTextWidth = 0x18450;       // (text) -> width
inline constexpr std::uint32_t kRoutineDrawStatusText = 0x42EA4;  // (text, x, y)
inline constexpr std::uint32_t kRoutineModeMessageA = 0x512D0;    // (7, 0, 0)
inline constexpr std::uint32_t kRoutineModeMessageB = 0x51808;
inline constexpr std::uint32_t kRoutineModeMessageC = 0x52FB0;
inline constexpr std::uint32_t kRoutineModeFrame = 0x55DFC;
inline constexpr std::uint32_t kRoutineFrameEnd = 0x50C40;

inline constexpr std::uint32_t kPlayerDead = 0x20;            // player state flags (658576)
inline constexpr std::uint32_t kPlayerItemTimerEnded = 0x1000;
inline constexpr std::uint32_t kPlayerModeMessageShown = 0x08;
inline constexpr std::uint16_t kDamagePauseTicks = 30;
inline constexpr std::uint16_t kModeDamagePauseTicks = 8;     // while the non-campaign mode flag is set
inline constexpr std::uint32_t kSoundArmourHit = 36;          // damage of kind 3 while armour is worn
inline constexpr std::uint32_t kSoundHurt = 3;
inline constexpr std::uint32_t kSoundItemTimerEnded = 25;

// The layer answering the nine player damage routines; every other id goes to `next`.
OriginalHook withPlayerDamageRuntime(const OriginalHook& next);

// How updatePlayerStatus puts up a status text: (image, text offset, x, y, colour).
using StatusTextCallback =
    std::function<void(PlayerControlMemory&, std::uint32_t text, std::int16_t x, std::int16_t y, std::uint8_t colour)>;

// The natives, for callers that run them directly; `chain` takes the routines they call.
void applyPlayerDamage(PlayerControlMemory mem, const OriginalHook& chain, std::uint32_t amount, std::uint32_t kind);
void applyPlayerDamageWithKick(PlayerControlMemory mem, const OriginalHook& chain, std::uint32_t amount,
                               std::uint32_t direction, std::uint32_t kind);
void playerPainReaction(PlayerControlMemory mem, const OriginalHook& chain);
void updatePlayerStatus(PlayerControlMemory mem, const OriginalHook& chain, const StatusTextCallback& text);

}  // namespace morvath::original
