#pragma once
// Photo mode on the Scene: when it may be entered, entering and leaving it, and saving the view
// as a photo. The state itself (PhotoModeState) is the Scene's; the keys, the free camera's
// movement and the photo-mode layer that draw on it belong to the input code and the frame
// composer.

#include <filesystem>
#include <functional>
#include <optional>

#include "platform/system/local_time.h"
#include "render/canvas.h"
#include "scene/scene.h"

namespace morvath {

// During a replay always; otherwise only in plain play: no co-op run, no movie showing or queued,
// no menu open and a game in progress, no mission brief, no mission-complete prompt, no level-exit
// fade, no Survival start countdown, and the player alive.
bool canEnterPhotoMode(const Scene& scene);

// Enters photo mode when canEnterPhotoMode allows it (else does nothing): the free camera starts
// at the player's eye with the player's view, the depth of field off, the banner shown for 90
// frames, and the game actions latched for the next step dropped.
void enterPhotoMode(Scene& scene);

// Leaves photo mode: the fill light goes off, latched game actions are dropped, and the banner
// "Resumed gameplay" shows for 45 ticks.
void leavePhotoMode(Scene& scene);

struct ClientSize {
    int width = 0;
    int height = 0;
};

// What a capture needs beyond the Scene.
struct PhotoCapture {
    const plat::WallClock* clock = nullptr;  // the local time names the file
    // Draws one software frame of the Scene into the canvas (the frame composer without the GPU
    // renderer). Empty: there is nothing to draw a photo with, and the capture fails.
    std::function<void(Canvas&)> drawFrame;
    std::optional<ClientSize> window;  // the window's client size, when there is a window
    // Where the photo goes instead of the player's screenshots folder (or the replay's), when not
    // empty: a self-check keeps its photos out of the player's own.
    std::filesystem::path folder;
};

// Renders one photo of width × height (0 for either: the window's client size; 1280 × 800 when
// that is missing too) and saves it under "screenshots" in the root folder, or in the replay's
// photo folder while a replay plays or is recorded, or in the capture's own folder when it names
// one. Success: the flash, menu sound 0, the banner
// "Photo saved: <file name>" for 120 frames, and the file's path. Failure to render or write:
// the banner "Could not save screenshot" for 120 frames, no file left behind, and an empty path;
// no exception leaves for either.
std::filesystem::path capturePhoto(Scene& scene, const PhotoCapture& capture, int width, int height);

}  // namespace morvath
