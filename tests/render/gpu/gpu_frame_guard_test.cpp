// GPU frame errors skip the frame instead of ending the game; start-up falls back to software.
#include "render/gpu/gpu_frame_guard.h"

#include <gtest/gtest.h>

#include "recorded_renderer.h"
#include "render/gpu/gpu_startup.h"

namespace morvath {
namespace {

using testing::RecordedRenderer;
using testing::vertexAt;

struct Guarded : RecordedRenderer {
    std::vector<std::string> reports;
    GpuFrameGuard guard{[this](std::string_view text) { reports.emplace_back(text); }};
};

TEST(GpuFrameGuard, AFrameThatFailsToEndIsSkippedAndReportedOnce) {
    Guarded rig;
    ASSERT_TRUE(rig.start());
    const std::vector<std::uint32_t> page(256 * 256, 0xFF000000);
    const std::vector<GpuVertex> tooMany(GpuRenderer::kTransientVertexBytes / sizeof(GpuVertex) + 3, vertexAt(0, 0));
    for (int frame = 0; frame < 2; ++frame) {
        Canvas* hud = rig.guard.begin(*rig.renderer, 64, 48, 0, 0);
        ASSERT_NE(hud, nullptr);
        rig.renderer->addPolygon(page, std::vector{vertexAt(0, 0), vertexAt(1, 0), vertexAt(0, 1)}, true);
        std::vector<GpuVertex> fan(tooMany.begin(), tooMany.end());
        for (std::size_t i = 0; i + 2 < fan.size(); i += 3)
            rig.renderer->addTriangle(page, {fan[i], fan[i + 1], fan[i + 2]}, false, false, false);
        EXPECT_FALSE(rig.guard.end(*rig.renderer, false, 255));
    }
    EXPECT_EQ(rig.reports, std::vector<std::string>{"draw: GPU frame vertex budget exceeded"});
    EXPECT_EQ(rig.guard.skippedFrames(), 2u);
    EXPECT_TRUE(rig.device->frames.empty()) << "nothing of a skipped frame is shown";
    EXPECT_TRUE(rig.device->pending.draws.empty()) << "its queued batches are dropped";

    // The next ordinary frame draws as usual.
    ASSERT_NE(rig.guard.begin(*rig.renderer, 64, 48, 0, 0), nullptr);
    rig.renderer->addPolygon(page, std::vector{vertexAt(0, 0), vertexAt(1, 0), vertexAt(0, 1)}, true);
    EXPECT_TRUE(rig.guard.end(*rig.renderer, false, 255));
    ASSERT_EQ(rig.device->frames.size(), 1u);
    EXPECT_EQ(rig.lastFrame().drawsOn(GpuRenderer::kWorldView).size(), 1u);
}

TEST(GpuFrameGuard, AFrameThatFailsToBeginIsSkippedAndEachMessageReportedOnce) {
    Guarded rig;
    ASSERT_TRUE(rig.start());
    rig.device->failTextures = true;
    EXPECT_EQ(rig.guard.begin(*rig.renderer, 64, 48, 0, 0), nullptr);
    EXPECT_EQ(rig.guard.begin(*rig.renderer, 64, 48, 0, 0), nullptr);
    rig.device->failTextures = false;
    rig.device->frameBuffersLeft = 0;
    rig.renderer->chooseMsaa(4);
    EXPECT_EQ(rig.guard.begin(*rig.renderer, 64, 48, 0, 0), nullptr);
    EXPECT_EQ(rig.reports, (std::vector<std::string>{"draw: GPU HUD buffer allocation failed",
                                                     "draw: Cannot allocate antialiased world target"}));
    EXPECT_EQ(rig.device->discardedFrames, 3u);
    rig.renderer->chooseMsaa(0);
    EXPECT_NE(rig.guard.begin(*rig.renderer, 64, 48, 0, 0), nullptr);
}

TEST(GpuStartup, EveryFailureFallsBackToSoftwareWithTheSameErrorLine) {
    struct Case {
        const char* name;
        bool deviceFails;
        const char* leftOut;
        bool started;
        std::string reason;  // % stands for the shader folder
    } cases[] = {
        {"device starts and shaders load", false, "", true, ""},
        {"device cannot start", true, "", false, ""},
        {"a shader file is missing", false, "fs_photo_dof", false, "Missing GPU shader: %/fs_photo_dof.sc.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::TempRoot root;
        testing::writeShaderStandIns(root, c.leftOut);
        gpu::RecordingDevice device;
        device.failInit = c.deviceFails;
        GpuStartup result = startGpuRenderer(std::make_unique<gpu::RecordingDevice>(device), root.path(), {.backEnd = 1});
        EXPECT_EQ(result.renderer != nullptr, c.started);
        std::string reason = c.reason;
        if (const auto at = reason.find('%'); at != std::string::npos)
            reason.replace(at, 1, GpuRenderer::shaderFolder(root.path()).string());
        EXPECT_EQ(result.reason, reason);
        EXPECT_EQ(result.sessionError,
                  c.started ? "" : "GPU renderer unavailable (requested backend 1); using software");
    }
    EXPECT_STREQ(kGpuUnavailableMessage, "GPU renderer unavailable; using software");
}

TEST(GpuStartup, ASoftwareRasteriserGivesWayToTheSoftwareRendererUnlessItIsKept) {
    struct Case {
        const char* name;
        bool keep;
        bool drawsOnTheDevice;
    } cases[] = {
        {"OpenGL llvmpipe (LLVM 15.0.6, 256 bits)", false, false},
        {"OpenGL softpipe", false, false},
        {"OpenGL Mesa X11 SWRast", false, false},
        {"OpenGL llvmpipe (LLVM 15.0.6, 256 bits)", true, true},
        {"OpenGL AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)", false, true},
        {"OpenGL NVIDIA GeForce GTX 1060/PCIe/SSE2", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.keep ? ", kept" : ""));
        fixtures::TempRoot root;
        testing::writeShaderStandIns(root, "");
        auto device = std::make_unique<gpu::RecordingDevice>();
        device->name = c.name;
        GpuStartup result =
            startGpuRenderer(std::move(device), root.path(), {.backEnd = 0, .keepSoftwareRasteriser = c.keep});
        EXPECT_EQ(result.renderer != nullptr, c.drawsOnTheDevice);
        EXPECT_EQ(result.sessionError, "") << "choosing the software renderer is no failure";
        EXPECT_EQ(result.softwareChoice,
                  c.drawsOnTheDevice ? ""
                                     : std::string(c.name) +
                                           " is a software rasteriser, slower than the game's own software renderer; "
                                           "MORVATH_ALLOW_SOFTWARE_GL=1 keeps OpenGL");
        if (c.drawsOnTheDevice) {
            EXPECT_EQ(result.renderer->rendererName(), c.name);
        }
    }
}

}  // namespace
}  // namespace morvath
