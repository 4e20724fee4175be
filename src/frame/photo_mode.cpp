/*
 * Switches the free camera on and off and saves what it sees as a bitmap. Entering copies the
 * player's position and view into the Scene's photo state, and leaving clears the mode's flags
 * there. A capture settles size and folder first, then names, renders and writes the file inside
 * one try block, so success and failure both end in a banner on that same state.
 */
#include "frame/photo_mode.h"

#include <exception>
#include <system_error>

#include "render/bmp_file.h"
#include "render/photo/photo_file.h"

namespace morvath {

namespace {

constexpr std::uint32_t kEntryBannerFrames = 90;
constexpr std::uint32_t kResumedTicks = 45;
constexpr std::uint32_t kCaptureBannerFrames = 120;
constexpr std::uint32_t kCaptureFlashFrames = 3;
constexpr std::int32_t kShutterSound = 0;  // menu sound 0
constexpr ClientSize kDefaultPhotoSize{1280, 800};
constexpr double kDefaultFov = 70.0;

// The replay whose photo folder the photos go to: the one playing, else the one being recorded.
std::filesystem::path currentReplay(const Scene& scene) {
    if (scene.replayPlayingBack) return scene.replayName;
    if (scene.replayFile.writer.is_open()) return scene.replayFile.finalPath;
    return {};
}

void dropLatchedActions(Scene& scene) {
    scene.fireHeld = false;
    scene.throwRequest = false;
    scene.useRequest = false;
}

// Keeps `capturing` set while the photo is rendered, whatever way the capture leaves.
class CapturingScope {
public:
    explicit CapturingScope(PhotoModeState& photo) : photo_(photo) { photo_.capturing = true; }
    ~CapturingScope() { photo_.capturing = false; }
    // A copy's destructor would clear the flag while the first scope's capture was still
    // rendering.
    CapturingScope(const CapturingScope&) = delete;
    CapturingScope& operator=(const CapturingScope&) = delete;

private:
    PhotoModeState& photo_;
};

}  // namespace

bool canEnterPhotoMode(const Scene& scene) {
    // A replay passes before the play checks below, so an open menu or a dead player does not
    // block it.
    if (scene.replayPlayingBack) return true;
    return !scene.coopSessionActive && !scene.moviePlaying && scene.movieQueue.empty() && !scene.menu.menuOpen &&
           scene.menu.gameInProgress && scene.mission.briefShowing == 0 && !scene.missionPassed &&
           !scene.exitFadeActive && scene.survival.startFade == 0 && scene.player.health != 0;
}

void enterPhotoMode(Scene& scene) {
    if (!canEnterPhotoMode(scene)) return;
    PhotoModeState& photo = scene.photo;
    photo.active = true;
    photo.guidesVisible = true;
    photo.capturing = false;
    photo.dofPercent = 0;
    photo.flashFrames = 0;
    photo.x = scene.player.x;
    photo.y = scene.player.y;
    photo.z = scene.player.z;
    photo.yaw = scene.playerYaw;
    photo.pitch = scene.playerPitch;
    photo.roll = 0;
    // A menu value of 0 counts as not set and gives 70.
    photo.fov = scene.menu.fov != 0 ? static_cast<double>(scene.menu.fov) : kDefaultFov;
    photo.speed = 24.0;
    photo.bannerText = L"PHOTO MODE \u2014 Press H to hide guides, Enter to capture";
    photo.bannerFrames = kEntryBannerFrames;
    // Without this, a shot or throw latched just before entering could still be waiting in the
    // Scene while the mode is on.
    dropLatchedActions(scene);
}

void leavePhotoMode(Scene& scene) {
    PhotoModeState& photo = scene.photo;
    photo.active = false;
    photo.flashFrames = 0;
    photo.capturing = false;
    photo.fillLight = false;
    dropLatchedActions(scene);
    scene.banner = OnScreenMessage{kResumedTicks, L"Resumed gameplay"};
}

std::filesystem::path capturePhoto(Scene& scene, const PhotoCapture& capture, int width, int height) {
    // One zero is enough to take both sizes from the window: 640 × 0 with a 1920 × 1080 window
    // gives 1920 × 1080. A negative size skips this step and ends at the default below, as does a
    // window whose own size is 0.
    if ((width == 0 || height == 0) && capture.window) {
        width = capture.window->width;
        height = capture.window->height;
    }
    if (width <= 0 || height <= 0) {
        width = kDefaultPhotoSize.width;
        height = kDefaultPhotoSize.height;
    }

    std::filesystem::path folder = capture.folder;
    if (folder.empty()) folder = scene.root / "screenshots";
    // The replay's folder replaces the default only when the capture names no folder of its own.
    if (const std::filesystem::path replay = currentReplay(scene); capture.folder.empty() && !replay.empty()) {
        folder = replayScreenshotFolder(scene.menu, replay);
    }
    std::error_code ignored;  // a folder that cannot be made shows as a failed write below
    std::filesystem::create_directories(folder, ignored);

    PhotoModeState& photo = scene.photo;
    std::filesystem::path path;
    try {
        const plat::HostWallClock hostClock;
        const plat::LocalTime time = (capture.clock != nullptr ? *capture.clock : hostClock).localTime();
        path = freePhotoPath(folder, time);
        // Declared inside the try block, so a throw has already cleared the flag when the handler
        // runs.
        CapturingScope capturing(photo);
        if (!capture.drawFrame) throw std::runtime_error("No software frame to photograph");
        // Checked before the canvas is made, so an oversized request fails without allocating its
        // pixels.
        if (!fitsTopDownBmp(width, height)) throw std::length_error("Photo too large");
        Canvas canvas(width, height);
        capture.drawFrame(canvas);
        writePhotoFile(path, canvas.view());
    } catch (const std::exception&) {
        photo.bannerText = L"Could not save screenshot";
        photo.bannerFrames = kCaptureBannerFrames;
        return {};
    }
    // Reached only once the file is written, so the flash and the shutter sound stand for a saved
    // photo.
    photo.flashFrames = kCaptureFlashFrames;
    if (scene.audio) scene.audio->playMenuSound(kShutterSound);
    photo.bannerText = L"Photo saved: " + path.filename().wstring();
    photo.bannerFrames = kCaptureBannerFrames;
    return path;
}

}  // namespace morvath
