#pragma once
// What the start-up asks of the GPU renderer beyond drawing (which goes through the window's
// FramePainter): bringing its back end up on the main window, the anti-aliasing it can offer,
// and texture filtering. The program's factory makes one on the main window; none exists while
// the software renderer draws.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "render/render_services.h"

namespace morvath {
class GpuRenderer;
}

namespace morvath::app {

class GpuRenderer {
public:
    virtual ~GpuRenderer() = default;
    // Starts back end 0..2 (all mean OpenGL on this platform) with the vsync setting; false when
    // it cannot, or when it stood aside for the software renderer (softwareChoice() then says
    // why), and the program then draws in software. May throw (a missing shader file).
    virtual bool initBackend(const std::filesystem::path& root, std::uint32_t backEnd, bool vsync) = 0;
    // After initBackend returned false: why the software renderer was chosen over a device that
    // did start (OpenGL on a software rasteriser); empty when the renderer could not start.
    virtual std::string softwareChoice() const { return {}; }
    // The sample counts the graphics screen may offer, and the one used for a wanted count.
    virtual std::vector<std::uint32_t> msaaChoices() const = 0;
    virtual std::uint32_t chooseMsaa(std::uint32_t wanted) = 0;
    virtual void setTextureFiltering(std::uint32_t filtering) = 0;
    virtual void setVsync(bool on) = 0;
    // What the Scene's level loads ask of the renderer (its texture cache); null for nothing.
    virtual RenderServices* sceneServices() { return nullptr; }
    // The renderer a frame is drawn through once the back end runs (beginFrame, the composer's
    // geometry, endFrame); null when there is none to draw through.
    virtual ::morvath::GpuRenderer* frameRenderer() { return nullptr; }
    // The name of what draws, for the session log (for OpenGL "OpenGL " and the driver's name).
    virtual std::string rendererName() const = 0;
};

}  // namespace morvath::app
