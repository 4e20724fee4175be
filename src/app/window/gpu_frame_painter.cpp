/*
 * Runs each GPU frame through the guard, which opens it at the clamped sizes and closes it with
 * the picture's fade. An end without a successful begin does nothing.
 */
#include "app/window/gpu_frame_painter.h"

#include <algorithm>

namespace morvath::app {
namespace {

// Raises zero and negative sizes to 1 before the cast, which would turn -1 into 4294967295.
std::uint32_t side(std::int32_t pixels) { return static_cast<std::uint32_t>(std::max(1, pixels)); }

}  // namespace

GpuFramePainter::GpuFramePainter(::morvath::GpuRenderer& renderer, FramePainter& picture,
                                 std::function<void(std::string_view)> report)
    : renderer_(renderer), picture_(picture), guard_(std::move(report)) {}

void GpuFramePainter::setPhotoEffects(std::uint32_t filter, double depthOfField) {
    renderer_.setPhotoFilter(static_cast<std::int32_t>(filter));
    renderer_.setDepthOfField(static_cast<float>(depthOfField));
}

Canvas* GpuFramePainter::beginGpuFrame(const GpuFrameSize& size) {
    Canvas* hud = guard_.begin(renderer_, side(size.renderWidth), side(size.renderHeight), side(size.hudWidth),
                               side(size.hudHeight));
    frameOpen_ = hud != nullptr;
    return hud;
}

void GpuFramePainter::endGpuFrame(bool hudOpaque) {
    if (!frameOpen_) return;
    // Cleared first, so a frame is not ended twice even if the guard throws.
    frameOpen_ = false;
    guard_.end(renderer_, hudOpaque, picture_.fadeLevel());
}

}  // namespace morvath::app
