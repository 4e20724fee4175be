#pragma once
// Extra geometry a check puts into the renderer's display arrays; every frame draws what they
// hold until the next install or the next level load.

#include <span>

#include "scene/scene.h"

namespace morvath::checks {

// Replace the whole array with a copy of the records (none: empty it).
void installDisplayVertices(Scene& scene, std::span<const RenderVertex> vertices);
void installDisplayFaces(Scene& scene, std::span<const DisplayFace> faces);

}  // namespace morvath::checks
