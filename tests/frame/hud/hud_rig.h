#pragma once
// The HUD tests' scenes (fixtures/hud_scene.h) and their picture comparison: pixel for pixel, with
// PNGs of both pictures and of their difference written when they differ.

#include "fixtures/hud_scene.h"
#include "fixtures/same_picture.h"

namespace morvath::testing {

using HudRig = fixtures::HudScene;
using LoadedHudRig = fixtures::LoadedHudScene;

}  // namespace morvath::testing
