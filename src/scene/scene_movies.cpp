// The Scene's movie queue.
#include "scene/scene.h"

namespace morvath {

void Scene::queueMovie(const std::string& name) {
    if (moviesEnabled) movieQueue.push_back(name);
}

}  // namespace morvath
