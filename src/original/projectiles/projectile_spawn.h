#pragma once
// Spawning the player's shots from the eye position along the view.

#include <cstdint>

#include "original/image/image_layout.h"
#include "original/runtime/hook_chain.h"

namespace morvath::original {

// Image words the spawn reads and writes.
struct PlayerShotLayout {
    static constexpr std::uint32_t kEye = layout::kEyePosition;  // i16 x, y, z
    static constexpr std::uint32_t kViewAngles = layout::kViewAngles;
    static constexpr std::uint32_t kViewPitch = layout::kViewPitch;
    static constexpr std::uint32_t kRotationMatrix = layout::kRotationMatrix;  // rewritten by every rotation
};

// kRoutineSpawnPlayerProjectile: spawns a shot of `kind` (0 pistol, 1 shotgun, 2 carbine, 4 autogun; 3 keeps the
// record's life, damage and bounce and aims `aimOffset` to the side). Answers 0 when no record
// was free or the spawn point lies outside the grid, 0xFFFFFFFF when the shot was fired, also
// when it struck the level at once. A record that is not linked is always freed.
PlayerControlResult spawnPlayerProjectile(PlayerControlMemory mem, std::int32_t speed, std::uint8_t kind,
                                          const OriginalHook& hooks, std::int16_t aimOffset);

}  // namespace morvath::original
