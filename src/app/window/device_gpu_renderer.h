#pragma once
// The GPU renderer as the program starts it: a GPU device is made for the main window when the
// back end starts, and the renderer runs on it. A device that cannot be made or started, or a
// shader file that is missing or refused, leaves no renderer behind (the device is stopped and
// its context released) and the reason in the session log; the program then draws in software.
// So does a device that is OpenGL on the processor (Mesa's llvmpipe, softpipe or swrast), unless
// it is kept: the game's own software renderer is faster there.
// Level loads reach the renderer's texture cache through sceneServices().

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/window/gpu_renderer.h"
#include "platform/gpu/device.h"
#include "render/gpu/gpu_renderer.h"

namespace morvath::app {

// Makes the device the renderer draws on; null, with the reason in `why`, when there can be none
// (a window made without OpenGL, a context the driver refuses).
using GpuDeviceFactory = std::function<std::unique_ptr<gpu::Device>(std::string& why)>;

struct GpuRendererLog {
    // A plain session-log line: why the renderer cannot run.
    std::function<void(std::string_view)> line;
    // A session-log error line: the device's fatal reports once it runs.
    std::function<void(std::string_view)> error;
};

class DeviceGpuRenderer final : public GpuRenderer {
public:
    // `keepSoftwareRasteriser`: draw through a device that is OpenGL on the processor too, instead
    // of standing aside for the software renderer.
    DeviceGpuRenderer(GpuDeviceFactory makeDevice, GpuRendererLog log, bool keepSoftwareRasteriser = false);
    ~DeviceGpuRenderer() override;

    // Back end 0..2 all run on the device; false (after the reason is logged) when it cannot,
    // and false when the device is a software rasteriser that is not kept.
    bool initBackend(const std::filesystem::path& root, std::uint32_t backEnd, bool vsync) override;
    std::string softwareChoice() const override { return softwareChoice_; }
    // Before a successful start: only 0, and nothing to set.
    std::vector<std::uint32_t> msaaChoices() const override;
    std::uint32_t chooseMsaa(std::uint32_t wanted) override;
    void setTextureFiltering(std::uint32_t filtering) override;
    void setVsync(bool on) override;
    RenderServices* sceneServices() override { return &services_; }
    ::morvath::GpuRenderer* frameRenderer() override { return renderer_.get(); }
    std::string rendererName() const override;

private:
    class SceneServices final : public RenderServices {
    public:
        explicit SceneServices(DeviceGpuRenderer& owner) : owner_(owner) {}
        void clearTextureCache() override;
        void loadFontBundle(BitmapFont& font, const std::filesystem::path& root) override;
        void loadPanelFont(BitmapFont& font, const std::filesystem::path& root) override;

    private:
        DeviceGpuRenderer& owner_;
    };

    void logLine(std::string_view text) const;

    GpuDeviceFactory makeDevice_;
    GpuRendererLog log_;
    bool keepSoftwareRasteriser_;
    std::string softwareChoice_;
    SceneServices services_{*this};
    std::unique_ptr<::morvath::GpuRenderer> renderer_;
};

}  // namespace morvath::app
