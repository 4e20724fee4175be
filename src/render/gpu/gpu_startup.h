#pragma once
// Start-up of the GPU renderer with the fall-back to the software renderer: a device that cannot
// start, a missing shader file or a shader the driver refuses all leave the game running on the
// software renderer, with the reason at hand for the session log. A device that does start but
// is OpenGL on the processor (a software rasteriser) stands aside for the game's own software
// renderer, which draws the same picture faster there; that is a choice, not a failure.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/gpu/device.h"
#include "render/gpu/gpu_renderer.h"

namespace morvath {

// The on-screen message shown for 300 ticks when the GPU renderer cannot run.
inline constexpr const char* kGpuUnavailableMessage = "GPU renderer unavailable; using software";

struct GpuStartOptions {
    int backEnd = 0;
    bool vsync = true;
    // Keep drawing through the device even when it is a software rasteriser (tests of the OpenGL
    // path, or a player who asks for it).
    bool keepSoftwareRasteriser = false;
};

struct GpuStartup {
    std::unique_ptr<GpuRenderer> renderer;  // null: draw with the software renderer
    // Empty on success, else the session log's error line: "GPU renderer unavailable (requested
    // backend N); using software".
    std::string sessionError;
    // Why, when the renderer threw (a missing shader names its path); empty when the device
    // simply could not start.
    std::string reason;
    // Set when the device ran but is a software rasteriser and the software renderer was chosen
    // over it: why, for the session log's renderer line. No error then.
    std::string softwareChoice;
};

// Makes the renderer on `device` and starts it (initBackend). On any failure, and when the
// software renderer is chosen over the device, the renderer is destroyed again, which stops the
// device.
GpuStartup startGpuRenderer(std::unique_ptr<gpu::Device> device, const std::filesystem::path& root,
                            const GpuStartOptions& options);

// The renderer line's reason for drawing in software on a device named `rendererName`.
std::string softwareRasteriserChoice(std::string_view rendererName);

}  // namespace morvath
