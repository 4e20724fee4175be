#pragma once
// INTERIM: the picture the program shows until the frame composer, the HUD and the menu painter
// are plugged into the window. It draws what the Scene is doing as a few lines of text on a dark
// screen (a movie is shown as the movie player draws it), so the program can be started, played
// blind and shut down while those parts are built. Replaced in main.cpp, not extended.

#include "app/window/frame_painter.h"
#include "scene/scene.h"

namespace morvath::app {

class InterimPainter final : public FramePainter {
public:
    explicit InterimPainter(Scene& scene) : scene_(scene) {}
    void drawFrame(Canvas& target) override;

private:
    Scene& scene_;  // the movie player reads its frames as it draws
};

}  // namespace morvath::app
