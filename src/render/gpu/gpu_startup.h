#pragma once
// Start-up of the GPU renderer with the fall-back to the software renderer: a device that cannot
// start, a missing shader file or a shader the driver refuses all leave the game running on the
// software renderer, with the reason at hand for the session log.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/gpu/device.h"
#include "render/gpu/gpu_renderer.h"

namespace morvath {

// The on-screen message shown for 300 ticks when the GPU renderer cannot run.
inline constexpr const char* kGpuUnavailableMessage = "GPU renderer unavailable; using software";

struct GpuStartup {
    std::unique_ptr<GpuRenderer> renderer;  // null: draw with the software renderer
    // Empty on success, else the session log's error line: "GPU renderer unavailable (requested
    // backend N); using software".
    std::string sessionError;
    // Why, when the renderer threw (a missing shader names its path); empty when the device
    // simply could not start.
    std::string reason;
};

// Makes the renderer on `device` and starts it (initBackend). On any failure the renderer is
// destroyed again, which stops the device.
GpuStartup startGpuRenderer(std::unique_ptr<gpu::Device> device, const std::filesystem::path& root, int backEnd,
                            bool vsync);

}  // namespace morvath
