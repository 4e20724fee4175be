#pragma once
// The window's painter on the GPU path. Each frame starts on the renderer, whose HUD canvas the
// picture (the frame composer) draws on while it hands its world to the renderer; the frame
// ends with the picture's fade and is shown. A frame the renderer cannot start or finish is
// skipped, and each distinct failure reported once a run through `report`, which receives
// "draw: <message>" (the window's own draw-failure recorder).

#include <cstdint>
#include <functional>
#include <string_view>

#include "app/window/frame_painter.h"
#include "render/gpu/gpu_frame_guard.h"
#include "render/gpu/gpu_renderer.h"

namespace morvath::app {

class GpuFramePainter final : public FramePainter {
public:
    GpuFramePainter(::morvath::GpuRenderer& renderer, FramePainter& picture,
                    std::function<void(std::string_view)> report);

    void drawFrame(Canvas& target) override { picture_.drawFrame(target); }
    std::uint32_t fadeLevel() const override { return picture_.fadeLevel(); }
    bool hasGpuRenderer() const override { return true; }
    void setPhotoEffects(std::uint32_t filter, double depthOfField) override;
    Canvas* beginGpuFrame(const GpuFrameSize& size) override;
    void endGpuFrame(bool hudOpaque) override;
    void requestScreenshot(const std::filesystem::path& path) override { renderer_.requestScreenshot(path); }

    std::uint64_t skippedFrames() const { return guard_.skippedFrames(); }

private:
    ::morvath::GpuRenderer& renderer_;
    FramePainter& picture_;
    GpuFrameGuard guard_;
    bool frameOpen_ = false;  // a frame was begun and not yet ended
};

}  // namespace morvath::app
