/*
 * Overwrites the Scene's display arrays with copies of a check's records, so the caller's storage
 * may go afterwards.
 */
#include "checks/harness/display_arrays.h"

namespace morvath::checks {

// The span must not view scene.displayVertices itself, as assign forbids iterators into its own
// vector.
void installDisplayVertices(Scene& scene, std::span<const RenderVertex> vertices) {
    scene.displayVertices.assign(vertices.begin(), vertices.end());
}

void installDisplayFaces(Scene& scene, std::span<const DisplayFace> faces) {
    scene.displayFaces.assign(faces.begin(), faces.end());
}

}  // namespace morvath::checks
