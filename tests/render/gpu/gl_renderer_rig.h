#pragma once
// A GpuRenderer on the GL device over a software context (Mesa's llvmpipe), with the build's
// shaders copied into a root of its own; session errors fail the test.
//
//   MORVATH_GL_RENDERER_OR_SKIP(rig, 64, 48);
//   rig.renderer->beginFrame(64, 48); ...; rig.renderer->endFrame(false, 255);
//   const auto pixels = rig.readBack();

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/software_gl.h"
#include "fixtures/temp_root.h"
#include "platform/gpu/gl_device.h"
#include "render/gpu/gpu_renderer.h"

namespace morvath::testing {

struct GlRenderer {
    fixtures::TempRoot root;
    gpu::Device* device = nullptr;
    std::unique_ptr<GpuRenderer> renderer;
    plat::PixelSize size;

    bool start(std::unique_ptr<plat::SurfacelessGlContext> made, plat::PixelSize backBuffer) {
        size = backBuffer;
        const std::filesystem::path shaders = GpuRenderer::shaderFolder(root.path());
        std::filesystem::create_directories(shaders);
        std::filesystem::copy(GpuRenderer::shaderFolder(fixtures::stagedRoot()), shaders);
        auto glDevice = gpu::makeGlDevice(std::move(made));
        device = glDevice.get();
        renderer = std::make_unique<GpuRenderer>(std::move(glDevice));
        renderer->callbacks().sessionError = [](std::string_view text) { ADD_FAILURE() << text; };
        try {
            return renderer->initBackend(root.path(), 0, false);
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
            return false;
        }
    }

    // The back buffer of the last shown frame, rows top first.
    std::vector<std::uint32_t> readBack() {
        std::vector<std::uint32_t> pixels;
        plat::PixelSize read;
        EXPECT_TRUE(device->readBackBuffer(pixels, read));
        EXPECT_EQ(read, size);
        return pixels;
    }

    std::string log() const {
        std::ifstream file(root.path() / "decompilation/reports/gpu-backend.log");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
};

}  // namespace morvath::testing

#define MORVATH_GL_RENDERER_OR_SKIP(rig, width, height)                                        \
    MORVATH_SOFTWARE_GL_OR_SKIP(rig##Context, (plat::PixelSize{width, height}));               \
    ::morvath::testing::GlRenderer rig;                                                        \
    ASSERT_TRUE(rig.start(std::move(rig##Context), plat::PixelSize{width, height})) << rig.log();
