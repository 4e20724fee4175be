#pragma once
// The one place the window procedure draws through: the frame composer, on the software path or
// on the GPU renderer's HUD layer. The program plugs in the real composer and renderer; tests use
// a painter that draws a known picture or fails on demand.

#include <cstdint>
#include <filesystem>
#include <stdexcept>

#include "render/canvas.h"

namespace morvath::app {

struct GpuFrameSize {
    std::int32_t renderWidth = 0;   // the 3D picture
    std::int32_t renderHeight = 0;
    std::int32_t hudWidth = 0;      // the flat layer drawn over it
    std::int32_t hudHeight = 0;
    friend bool operator==(const GpuFrameSize&, const GpuFrameSize&) = default;
};

class FramePainter {
public:
    virtual ~FramePainter() = default;

    // Draws the game's frame of the Scene over the whole target. May throw std::exception; the
    // window procedure reports it and finishes the frame.
    virtual void drawFrame(Canvas& target) = 0;

    // The picture's brightness for the GPU renderer's fade pass: 255 or more is no fade, 0 black.
    // (The software path's composer darkens its own canvas.)
    virtual std::uint32_t fadeLevel() const { return 255; }

    // True while a GPU renderer exists; the software path is used otherwise.
    virtual bool hasGpuRenderer() const { return false; }
    // GPU path: the photo filter (0..6) and depth of field (0..1) for this frame.
    virtual void setPhotoEffects(std::uint32_t /*filter*/, double /*depthOfField*/) {}
    // GPU path: starts a frame and returns the HUD canvas of hudWidth x hudHeight to draw on, or
    // null when the frame is skipped and the painter has reported why. May throw; the frame is
    // then skipped and the window reports it.
    virtual Canvas* beginGpuFrame(const GpuFrameSize& /*size*/) { throw std::logic_error("No GPU renderer"); }
    // GPU path: composes and presents the frame; an opaque HUD covers the 3D picture. Throws as
    // beginGpuFrame does.
    virtual void endGpuFrame(bool /*hudOpaque*/) {}
    // GPU path: the renderer writes the frame being drawn, as shown, to `path` (a 32-bit BMP) when
    // the frame ends.
    virtual void requestScreenshot(const std::filesystem::path& /*path*/) {}
};

}  // namespace morvath::app
