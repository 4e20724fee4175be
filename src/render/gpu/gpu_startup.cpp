#include "render/gpu/gpu_startup.h"

#include <exception>

namespace morvath {

GpuStartup startGpuRenderer(std::unique_ptr<gpu::Device> device, const std::filesystem::path& root, int backEnd,
                            bool vsync) {
    GpuStartup result;
    auto renderer = std::make_unique<GpuRenderer>(std::move(device));
    try {
        if (renderer->initBackend(root, backEnd, vsync)) {
            result.renderer = std::move(renderer);
            return result;
        }
    } catch (const std::exception& error) {
        // A missing or refused shader would otherwise end the start-up; the software renderer
        // can still draw the game.
        result.reason = error.what();
    }
    result.sessionError = "GPU renderer unavailable (requested backend " + std::to_string(backEnd) + "); using software";
    return result;
}

}  // namespace morvath
