#pragma once
// The console's pickup model draw: places the pickup's model in view space and hands it to a
// model draw routine chosen by distance. The running game draws pickups with its own renderer;
// this belongs to the runtime's interface (withPickupScene).

#include <cstdint>

#include "original/image/player_control_memory.h"
#include "original/runtime/hook_chain.h"

namespace morvath::original {

// Draws nothing for a pickup without a graphic, a hidden one, one in a cell the view's
// visibility mask excludes, or while the render gate is not exactly 1. Otherwise, within depth
// 385..8191 (and view x up to 8191), loads the pickup's rotated and scaled matrix and runs
// kRoutineDrawModelNear, kRoutineDrawModel or kRoutineDrawModelFar with (graphic, cell) through
// a render-geometry chain over `geometry`; in or out of range the pickup turns by 16 about y,
// and the geometry state is restored.
void drawPickup(PlayerControlMemory mem, std::uint32_t record, const GeometryHook& geometry);

}  // namespace morvath::original
