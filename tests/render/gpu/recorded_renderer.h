#pragma once
// A GpuRenderer on the recording device, started over a temporary root that holds stand-ins for
// the four shader files (each file's text names it), with its session errors recorded.

#include <memory>
#include <string>
#include <vector>

#include "fixtures/gpu_shader_files.h"
#include "fixtures/temp_root.h"
#include "platform/gpu/recording_device.h"
#include "render/gpu/gpu_renderer.h"

namespace morvath::testing {

// Writes the stand-in shaders, all but `left out`.
inline void writeShaderStandIns(const fixtures::TempRoot& root, std::string_view leftOut = {}) {
    fixtures::writeGpuShaderStandIns(root, leftOut);
}

struct RecordedRenderer {
    fixtures::TempRoot root;
    gpu::RecordingDevice recorder;
    gpu::RecordingDevice* device = &recorder;
    std::unique_ptr<GpuRenderer> renderer;
    std::vector<std::string> sessionErrors;

    RecordedRenderer() {
        renderer = std::make_unique<GpuRenderer>(recorder);
        renderer->callbacks().sessionError = [this](std::string_view text) { sessionErrors.emplace_back(text); };
    }

    // Writes the shaders and starts the renderer; false when initBackend returns false.
    bool start(int backEnd = 0, bool vsync = true) {
        writeShaderStandIns(root);
        return renderer->initBackend(root.path(), backEnd, vsync);
    }

    const gpu::RecordingDevice::FrameRecord& lastFrame() const { return device->frames.back(); }
};

inline GpuVertex vertexAt(float x, float y, float z = 100, float u = 0, float v = 0) {
    return {x, y, z, u, v, 1, 1, 1, 1};
}

}  // namespace morvath::testing
