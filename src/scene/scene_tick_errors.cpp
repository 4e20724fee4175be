// A bad address or link in level data surfaces inside a tick, far from the load that read it:
// the error names the level so the report says which data to look at.
#include <stdexcept>

#include "scene/scene.h"

namespace morvath {

void Scene::tick(double move, double strafe, bool run) {
    try {
        tickSteps(move, strafe, run);
    } catch (const std::exception& e) {
        throw std::runtime_error("Level " + levelPath.filename().string() + ": " + e.what());
    }
}

}  // namespace morvath
