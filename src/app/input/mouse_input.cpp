// Mouse input: look, the menu pointer, buttons, the wheel and the photo-mode slider.

#include <algorithm>
#include <string>

#include "app/input/photo_slider.h"
#include "app/window/main_window.h"
#include "platform/window/virtual_keys.h"
#include "render/viewport.h"

namespace morvath::app {
namespace {

namespace vk = plat::vk;

constexpr std::int32_t kPitchLimit = 910;
constexpr std::int32_t kPhotoPitchLimit = 1800;
// Yaw is kept in 0..4095 by this mask: 4090 + 10 becomes 4, and 5 - 10 becomes 4091, so no
// negative yaw is stored.
constexpr std::int32_t kAngleMask = 0xFFF;
constexpr double kCameraSpeedStep = 4.0;
constexpr double kCameraSpeedMin = 4.0;
constexpr double kCameraSpeedMax = 120.0;
constexpr std::uint32_t kCameraSpeedBannerFrames = 45;
constexpr std::uint32_t kFovRow = 4;  // the "graphics" screen's field-of-view row

// Each coordinate keeps its low 16 bits, x below y. Without the 16-bit cast a negative x would
// fill the upper half with ones and destroy y: x = -1, y = 2 must give 0x0002FFFF.
std::uint32_t packPosition(std::int32_t x, std::int32_t y) {
    return static_cast<std::uint16_t>(x) | static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16;
}

}  // namespace

void MainWindow::onRawMotion(std::int32_t dx, std::int32_t dy) {
    // Motion that arrives in these states is dropped, not saved up, so the view does not jump when
    // play resumes.
    if (!mouseCaptured_ || scene_.exitFadeActive || scene_.menu.menuOpen || scene_.mission.briefShowing != 0 ||
        scene_.missionPassed) {
        return;
    }
    if (dx != 0 || dy != 0) scene_.menu.padInputActive = false;
    const auto sensitivity = static_cast<std::int32_t>(scene_.menu.sensitivity);
    const std::int32_t turn = dx * sensitivity;
    // With a sensitivity of 4, a dy of 3 gives a tilt of -12, or +12 when inverted.
    const std::int32_t tilt = scene_.menu.invert ? dy * sensitivity : -dy * sensitivity;
    if (scene_.photo.active) {
        // Photo mode turns its own yaw and pitch, so the player's facing is unchanged by moving
        // the camera. Yaw wraps, while pitch stops at its limit.
        scene_.photo.yaw = (scene_.photo.yaw + turn) & kAngleMask;
        scene_.photo.pitch = std::clamp(scene_.photo.pitch + tilt, -kPhotoPitchLimit, kPhotoPitchLimit);
    } else {
        scene_.playerYaw = (scene_.playerYaw + turn) & kAngleMask;
        scene_.playerPitch = std::clamp(scene_.playerPitch + tilt, -kPitchLimit, kPitchLimit);
    }
}

void MainWindow::onMouseMove(std::int32_t x, std::int32_t y) {
    const std::uint32_t position = packPosition(x, y);
    // A repeated event at the same position does not count as mouse use, so it leaves the gamepad
    // marked as the active input. The slider and menu code below still runs for it.
    if (position != keys_.lastMouseMove) {
        scene_.menu.padInputActive = false;
        keys_.lastMouseMove = position;
    }
    if (moviePlayingOrQueued()) return;
    const plat::ScreenSize client = platform_.window.clientSize();
    const ViewportPosition view = viewportMousePosition(client.width, client.height, position,
                                                        static_cast<int>(scene_.menu.aspect));
    PhotoModeState& photo = scene_.photo;
    // Once a drag has begun only x matters: the pointer may leave the slider's row and still
    // change the strength.
    if (photo.active && keys_.leftButtonDown && photo.sliderMode && photo.sliderDragging) {
        photo.dofPercent = depthSliderPercent(view.x, view.width, view.height);
    }
    if (!scene_.menu.menuOpen) return;
    const Menu& menu = scene_.menu;
    const std::int32_t h = view.height;
    // The band must match where the menu draws its row. At h = 720 a row is 26 high and the band
    // covers y 248 to 273; at h = 1080 the row height is capped at 34.
    const std::int32_t row = h < 540 ? 20 : std::min(h / 27, 34);
    const std::int32_t bandTop = h / 5 + static_cast<std::int32_t>(kFovRow) * row;
    // Moving with the left button down over the selected field-of-view row acts as repeated
    // clicks, which makes that row draggable. Elsewhere movement only hovers.
    if (keys_.leftButtonDown && menu.screen == "graphics" && menu.selectedRow == kFovRow && view.y >= bandTop &&
        view.y < bandTop + row) {
        services_.runMenuCommand(services_.menuClick(view.x, view.y, view.width, view.height));
    } else if (services_.menuHover(view.x, view.y, view.width, view.height)) {
        services_.runMenuCommand(0);
    }
}

void MainWindow::onButtonDown(std::uint32_t button, std::int32_t x, std::int32_t y) {
    // Set before the early returns below, because onMouseMove needs it for menu and slider drags.
    // The heldKeys entry for the same button is set only when the click reaches play.
    if (button == vk::kLeftButton) keys_.leftButtonDown = true;
    PhotoModeState& photo = scene_.photo;
    if (button != vk::kLeftButton) {
        scene_.menu.padInputActive = false;
        if (moviePlayingOrQueued()) return;
        if (scene_.menu.menuOpen) {
            services_.runMenuCommand(services_.menuHandleKey(button));
        } else if (!photo.active && button < keys_.heldKeys.size()) {
            // The held flag lasts until release; the pressed flag lasts until a step consumes it,
            // so a click shorter than a step still acts.
            keys_.heldKeys[button] = 1;
            keys_.pressedKeys[button] = 1;
        }
        return;
    }

    if (scene_.replayPlayingBack && !photo.active) return;
    scene_.menu.padInputActive = false;
    const plat::ScreenSize client = platform_.window.clientSize();
    const ViewportPosition view = viewportMousePosition(client.width, client.height, packPosition(x, y),
                                                        static_cast<int>(scene_.menu.aspect));
    // Slider mode swallows the click even when it misses the slider, so it can neither capture the
    // mouse nor fire.
    if (photo.active && photo.sliderMode) {
        if (photo.guidesVisible && onDepthSlider(view.x, view.y, view.width, view.height)) {
            photo.sliderDragging = true;
            platform_.window.beginPointerDrag();
            photo.dofPercent = depthSliderPercent(view.x, view.width, view.height);
        }
        return;
    }
    if (moviePlayingOrQueued()) return;
    if (scene_.menu.menuOpen) {
        services_.runMenuCommand(services_.menuClick(view.x, view.y, view.width, view.height));
        return;
    }
    if (!mouseCaptured_) {
        setMouseCapture(true);  // the click only captures
        return;
    }
    if (!photo.active) {
        keys_.heldKeys[vk::kLeftButton] = 1;
        keys_.pressedKeys[vk::kLeftButton] = 1;
    }
}

void MainWindow::endSliderDrag() {
    if (!scene_.photo.sliderDragging) return;
    scene_.photo.sliderDragging = false;
    platform_.window.endPointerDrag();
}

void MainWindow::onButtonUp(std::uint32_t button) {
    if (button == vk::kLeftButton) {
        keys_.leftButtonDown = false;
        endSliderDrag();
    }
    // No mode is checked here: a button released in a menu or during a movie must not stay held.
    // The pressed flag is left for the next step to read.
    if (button < keys_.heldKeys.size()) keys_.heldKeys[button] = 0;
}

void MainWindow::onWheel(std::int32_t delta) {
    scene_.menu.padInputActive = false;
    PhotoModeState& photo = scene_.photo;
    if (photo.active) {
        // Only the sign of delta counts, so one event is one step of 4 however large the delta is;
        // from 118 an upward step stops at 120.
        photo.speed = std::clamp(photo.speed + (delta > 0 ? kCameraSpeedStep : -kCameraSpeedStep), kCameraSpeedMin,
                                 kCameraSpeedMax);
        photoBanner(L"Camera Speed: " + std::to_wstring(static_cast<long long>(photo.speed)), kCameraSpeedBannerFrames);
        return;
    }
    const bool leaperOnFace = scene_.enemies && scene_.enemies->latchedLeaper != 0;
    if (mouseCaptured_ && !leaperOnFace && scene_.weapons.cycleWeapon(delta > 0 ? -1 : +1)) {
        banner(scene_.weapons.weaponName());
    }
}

}  // namespace morvath::app
