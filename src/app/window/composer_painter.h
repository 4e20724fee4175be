#pragma once
// The window's picture of the game: the frame composer with the HUD and the front end's menu
// painter, drawing the world itself on the software path or handing it to the GPU renderer (the
// program then wraps this painter in the GPU frame). The program keeps one composer for the
// window and for photos.

#include <cstdint>
#include <memory>

#include "app/window/frame_painter.h"
#include "frame/frame_composer.h"
#include "render/gpu/gpu_renderer.h"
#include "scene/scene.h"

namespace morvath::app {

// A composer with the game's layers: the HUD, the mission brief and the menu.
std::shared_ptr<FrameComposer> makeGameComposer();

class ComposerPainter final : public FramePainter {
public:
    // `renderer` null: the software path.
    ComposerPainter(Scene& scene, std::shared_ptr<FrameComposer> composer, ::morvath::GpuRenderer* renderer)
        : scene_(scene), composer_(std::move(composer)), renderer_(renderer) {}

    void drawFrame(Canvas& target) override { composer_->drawFrame(scene_, target, renderer_); }
    std::uint32_t fadeLevel() const override;

private:
    Scene& scene_;
    std::shared_ptr<FrameComposer> composer_;
    ::morvath::GpuRenderer* renderer_;
};

}  // namespace morvath::app
