#pragma once
// The player damage routines: damage taken on armour first and then on health, the pause during
// which the player cannot be hurt again, the pain sound and death, and the once-per-frame status
// routine that counts down the player's timers. Answered by the layer withPlayerDamageRuntime.

#include <cstdint>
#include <functional>

#include "original/image/player_control_memory.h"
#include "original/runtime/hook_chain.h"
#include "original/runtime/routine_ids.h"

namespace morvath::original {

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
