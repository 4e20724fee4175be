#include "render/gpu/gpu_startup.h"

#include <exception>

#include "platform/gpu/software_rasteriser.h"

namespace morvath {

std::string softwareRasteriserChoice(std::string_view rendererName) {
    return std::string(rendererName) +
           " is a software rasteriser, slower than the game's own software renderer; " +
           gpu::kAllowSoftwareGlVariable + "=1 keeps OpenGL";
}

GpuStartup startGpuRenderer(std::unique_ptr<gpu::Device> device, const std::filesystem::path& root,
                            const GpuStartOptions& options) {
    GpuStartup result;
    auto renderer = std::make_unique<GpuRenderer>(std::move(device));
    try {
        if (renderer->initBackend(root, options.backEnd, options.vsync)) {
            const std::string name = renderer->rendererName();
            if (!options.keepSoftwareRasteriser && gpu::namesSoftwareRasteriser(name)) {
                result.softwareChoice = softwareRasteriserChoice(name);
                return result;  // the renderer goes, and stops its device
            }
            result.renderer = std::move(renderer);
            return result;
        }
    } catch (const std::exception& error) {
        // A missing or refused shader would otherwise end the start-up; the software renderer
        // can still draw the game.
        result.reason = error.what();
    }
    result.sessionError =
        "GPU renderer unavailable (requested backend " + std::to_string(options.backEnd) + "); using software";
    return result;
}

}  // namespace morvath
