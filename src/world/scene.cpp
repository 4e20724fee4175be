#include "world/scene.h"

namespace morvath {

Scene::Scene(ScenePlatform platform) : clock(std::move(platform.clock)), drawTarget(std::move(platform.drawTarget)) {}

Scene::~Scene() {
    // A Scene that never drew holds no surface, and releasing one is the only platform work here.
    if (drawTarget && drawTarget->allocated()) drawTarget->release();
}

original::PlayerControlResult Scene::countUnhandledRoutine(original::PlayerControlMemory&, std::uint32_t routine,
                                                           std::uint32_t, std::uint32_t, std::uint32_t) {
    ++routineCounts[routine];
    return 0;
}

}  // namespace morvath
