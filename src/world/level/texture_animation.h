#pragma once
// Animated level surfaces: each texture animation group plays a command sequence of the level
// (frame words, delays, loops, stops) once its state has reached its limit; the renderer reads
// the current frame word of every group.

#include <cstdint>
#include <vector>

#include "original/image/player_control_memory.h"

namespace morvath {

struct TextureAnimationGroup {
    std::int32_t start = 0;         // image offset of the sequence's first entry
    std::int32_t current = 0;       // image offset of the current entry
    std::int32_t end = 0;           // just past the sequence's last entry
    std::int32_t delayCounter = 1;
    std::int32_t delay = 1;         // the counter's reload value
    std::int32_t state = 0;
    std::int32_t limit = 0;
    std::uint8_t stopped = 0;
};

// Words of the command table (u16 sequence key, u16 word; bit 15 marks a command).
namespace texture_command {
inline constexpr std::uint16_t kCommandBit = 0x8000;
inline constexpr std::uint16_t kLoop = 1;
inline constexpr std::uint16_t kDelay1 = 2;        // 2..5: delay 1..4 ticks
inline constexpr std::uint16_t kDelay16 = 6;
inline constexpr std::uint16_t kRandomDelay4 = 7;  // 7..10: random delay 1..4, 1..8, 1..16, 1..32
inline constexpr std::uint16_t kRandomDelay32 = 10;
inline constexpr std::uint16_t kStop = 11;
inline constexpr std::uint16_t kNoSequence = 0xFFFF;  // group entry: the group has no sequence
}  // namespace texture_command

// Rebuilds the groups and their frame words from the level tables in the image. Throws
// "Invalid original texture animation group" and the errors of stepTextureAnimation; on a throw
// both vectors are left empty.
void loadTextureAnimations(std::vector<TextureAnimationGroup>& groups, original::PlayerControlMemory mem,
                           std::vector<std::uint32_t>& frames);

// Runs the group's commands from its current entry until it shows a frame or stops. Throws
// "Unknown original texture animation command", or "Cyclic original texture animation commands"
// after 1024 entries without a frame or a stop. Random delays draw from the console generator.
void stepTextureAnimation(TextureAnimationGroup& group, original::PlayerControlMemory mem, std::uint32_t& frame);

// One tick: every running group whose state has reached its limit counts its delay down and,
// at 0, moves to its next entry.
void tickTextureAnimations(std::vector<TextureAnimationGroup>& groups, original::PlayerControlMemory mem,
                           std::vector<std::uint32_t>& frames);

}  // namespace morvath
