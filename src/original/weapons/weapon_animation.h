#pragma once
// The weapon's animation: choosing the animation of a weapon, (re)starting its current state's
// program, and the per-tick update that steps it, raises its sound events and places the sprite.

#include <cstdint>

#include "original/runtime/hook_chain.h"
#include "original/runtime/routine_ids.h"

namespace morvath::original {

// Starts the program of the current animation state from its first frame; does nothing while
// the weapon has no animation table.
void startWeaponAnimation(PlayerControlMemory mem);

// Makes `weapon` the animated weapon in state 0 and starts it; weapons above 4 have no animation.
void selectWeaponAnimation(PlayerControlMemory mem, std::uint16_t weapon);

// One tick of the weapon: flamethrower countdown, animation step with its event sounds, return to
// state 0 after a non-holding state ends, sprite position, and the sprite upload and draw calls.
void updateWeapon(PlayerControlMemory mem, const OriginalHook& hooks);

}  // namespace morvath::original
