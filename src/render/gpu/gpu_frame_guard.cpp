/*
 * Turns a std::exception out of the renderer's beginFrame or endFrame into a null canvas or false,
 * after skip has counted the frame and dropped its queued work.
 */
#include "render/gpu/gpu_frame_guard.h"

#include <exception>

#include "platform/diagnostics/session_log.h"

namespace morvath {

GpuFrameGuard::GpuFrameGuard(std::function<void(std::string_view)> report) : report_(std::move(report)) {
    if (!report_) report_ = [](std::string_view text) { plat::logSessionError(text); };
}

Canvas* GpuFrameGuard::begin(GpuRenderer& renderer, std::uint32_t renderWidth, std::uint32_t renderHeight,
                             std::uint32_t hudWidth, std::uint32_t hudHeight) {
    try {
        return &renderer.beginFrame(renderWidth, renderHeight, hudWidth, hudHeight);
    } catch (const std::exception& error) {
        skip(renderer, error);
        return nullptr;
    }
}

bool GpuFrameGuard::end(GpuRenderer& renderer, bool hudOpaque, std::uint32_t fade) {
    try {
        renderer.endFrame(hudOpaque, fade);
        return true;
    } catch (const std::exception& error) {
        skip(renderer, error);
        return false;
    }
}

void GpuFrameGuard::skip(GpuRenderer& renderer, const std::exception& error) {
    ++skipped_;
    // endFrame can throw with part of its draws already queued; dropping them here keeps them out
    // of the next frame.
    renderer.abandonFrame();
    // insert gives true in second for a text not yet in the set, so repeats are counted but not
    // reported.
    if (reported_.insert(error.what()).second) report_("draw: " + std::string(error.what()));
}

}  // namespace morvath
