// Painting: one frame of the Scene into the window, on the GPU renderer or in software, with
// drawing failures reported once per distinct message.

#include <exception>
#include <filesystem>
#include <string>
#include <utility>

#include "app/window/main_window.h"
#include "enemies/sprites/sprite_failure_reports.h"
#include "frame/frame_preview.h"
#include "platform/system/append_file.h"
#include "render/fps_overlay.h"
#include "render/photo/photo_file.h"
#include "render/viewport.h"

namespace morvath::app {
namespace {

// These index lastDrawError_, one remembered message per path, so an error already seen on the GPU
// path is still reported when the software path meets it.
constexpr int kGpuPath = 0;
constexpr int kSoftwarePath = 1;

}  // namespace

// Only chooses the file. The picture is taken by the next paint that reaches its screenshot step,
// and a second request before then replaces the first.
void MainWindow::requestScreenshot() {
    const std::filesystem::path folder = scene_.root / "screenshots";
    std::error_code ignored;  // a folder that cannot be made shows when the file is written
    std::filesystem::create_directories(folder, ignored);
    pendingScreenshot_ = freePhotoPath(folder, platform_.wallClock.localTime());
}

bool MainWindow::moviePlayingOrQueued() const { return scene_.moviePlaying || !scene_.movieQueue.empty(); }

void MainWindow::paint() {
    const plat::ScreenSize client = platform_.window.clientSize();
    RenderSizeInput input;
    input.client = {client.width, client.height};
    input.displayMode = scene_.menu.display_mode;
    input.resolution = scene_.menu.resolution;
    input.aspect = scene_.menu.aspect;
    input.menuOpen = scene_.menu.menuOpen;
    input.briefShowing = scene_.mission.briefShowing != 0;
    const PixelSize render = renderSize(input);
    lastRender_ = render;
    if (painter_.hasGpuRenderer()) {
        paintGpu(render);
    } else {
        paintSoftware(client, render);
    }
}

// The inner try covers the drawing alone, so a frame that began still gets its overlay and its
// endGpuFrame after drawFrame throws. The outer one catches what beginning, the overlay, the
// screenshot request or ending throws.
void MainWindow::paintGpu(PixelSize render) {
    const PhotoModeState& photo = scene_.photo;
    // Set on each GPU frame, so leaving photo mode resets both to zero. A dofPercent of 50 goes in
    // as 0.5.
    painter_.setPhotoEffects(photo.active ? photo.filter : 0, photo.active ? photo.dofPercent / 100.0 : 0.0);
    const bool menuOpen = scene_.menu.menuOpen;
    const bool brief = scene_.mission.briefShowing != 0;
    const PixelSize hud = hudSize(render, moviePlayingOrQueued(), menuOpen, brief);
    lastHud_ = hud;
    const bool hudOpaque = moviePlayingOrQueued() || menuOpen || brief;
    // A frame the renderer cannot start or finish is reported like a drawing failure and skipped;
    // the game goes on with the next one.
    try {
        Canvas* canvas = painter_.beginGpuFrame({render.width, render.height, hud.width, hud.height});
        // Returning here leaves pendingScreenshot_ set, so the request waits for a later frame.
        if (canvas == nullptr) return;  // skipped, and reported by the painter
        try {
            painter_.drawFrame(*canvas);
        } catch (const std::exception& e) {
            reportDrawFailure(kGpuPath, e.what());
        }
        drawFpsOverlay(*canvas, hud.width, hud.height, scene_.frameRateMeter, scene_.fontBundleFont,
                       fpsOverlayConditions(scene_));
        // The exchange empties the member as it hands the path over, so one request asks for one
        // picture. It has to come before endGpuFrame, while the frame is still open.
        if (!pendingScreenshot_.empty()) painter_.requestScreenshot(std::exchange(pendingScreenshot_, {}));
        painter_.endGpuFrame(hudOpaque);
    } catch (const std::exception& e) {
        reportDrawFailure(kGpuPath, e.what());
    }
}

// World and HUD share one canvas here, so the HUD size is the render size and the 480-line cap of
// hudSize does not apply. The frame is drawn at render size and handed to the window with a target
// rectangle inside the client area.
void MainWindow::paintSoftware(plat::ScreenSize client, PixelSize render) {
    lastHud_ = render;
    // Kept between frames: the composer covers every pixel, so only a new size costs anything.
    softwareFrame_.resize(static_cast<std::size_t>(render.width) * render.height);
    Canvas canvas(softwareFrame_, render.width, render.height, render.width);
    try {
        painter_.drawFrame(canvas);
    } catch (const std::exception& e) {
        reportDrawFailure(kSoftwarePath, e.what());
    }
    drawFpsOverlay(canvas, render.width, render.height, scene_.frameRateMeter, scene_.fontBundleFont,
                   fpsOverlayConditions(scene_));
    // Written after the overlay, so the picture includes it when it shows. The path is cleared
    // before the write: a failed write is reported once and not tried again on the next frame.
    if (!pendingScreenshot_.empty()) {
        try {
            writePhotoFile(std::exchange(pendingScreenshot_, {}), canvas.view());
        } catch (const std::exception& e) {
            if (platform_.sessionError) platform_.sessionError(e.what());
        }
    }
    const Rect target = fitAspectRect(client.width, client.height, render.width, render.height);
    platform_.window.presentSoftware({softwareFrame_, render.width, render.height, render.width},
                                     {target.left, target.top, target.right, target.bottom});
}

// Only the latest message of each path is kept. A failure repeating every frame is logged once,
// but the sequence A, A, B, A gives three reports: A, B and A again.
void MainWindow::reportDrawFailure(int path, const std::string& message) {
    if (message == lastDrawError_[path]) return;
    lastDrawError_[path] = message;
    recordDrawFailure("draw: " + message);
}

// The log line gets a local time without zero padding, so five past nine reads 9:5:0. The session
// callback gets the bare line, and gets it even when the log cannot be opened.
void MainWindow::recordDrawFailure(std::string_view line) {
    const plat::LocalTime now = platform_.wallClock.localTime();
    const std::filesystem::path file = runtimeErrorLogPath(scene_.root);
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    plat::AppendFile log(file);
    if (log.isOpen()) {
        log.append(std::to_string(now.year) + "-" + std::to_string(now.month) + "-" + std::to_string(now.day) + " " +
                   std::to_string(now.hour) + ":" + std::to_string(now.minute) + ":" + std::to_string(now.second) +
                   " " + std::string(line) + "\n");
    }
    if (platform_.sessionError) platform_.sessionError(line);
}

}  // namespace morvath::app
