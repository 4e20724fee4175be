/*
 * Checks when photo mode may be entered, what entering and leaving do to the scene, and how a
 * photo is sized, named and saved. PlayingScene gives a scene that may enter; CaptureRig extends
 * it with a temporary root, a fixed clock and a stub painter, and is already in photo mode when a
 * test begins. The capture tests call capturePhoto and judge it by the path returned, the photo
 * state left in the scene and the files on disk. The still clock makes file names exact.
 */
#include "frame/photo_mode.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "fixtures/file_contents.h"
#include "fixtures/sound_builder.h"
#include "fixtures/temp_root.h"

namespace morvath {
namespace {

namespace fs = std::filesystem;

// A Scene in plain play: a game in progress, no menu, the player alive at (100, -200, 300).
struct PlayingScene {
    Scene scene;

    // Position and angles are all different numbers, so a mix-up shows when entry copies them to
    // the camera.
    PlayingScene() {
        scene.menu.gameInProgress = true;
        scene.player.x = 100;
        scene.player.y = -200;
        scene.player.z = 300;
        scene.player.health = 50;
        scene.playerYaw = 1234;
        scene.playerPitch = -300;
    }
};

// Each row makes one change to a fresh playing scene and tries twice: as it stands, then with the
// change still in place while a replay plays back. The replay overrides the refusals, so the last
// column is true in all rows.
TEST(PhotoMode, EntryIsRefusedOutsidePlainPlayExceptDuringAReplay) {
    struct Case {
        const char* name;
        void (*set)(Scene&);
        bool allowed;
        bool allowedDuringReplay;
    } cases[] = {
        {"plain play", [](Scene&) {}, true, true},
        {"a co-op session", [](Scene& s) { s.coopSessionActive = true; }, false, true},
        {"a movie showing", [](Scene& s) { s.moviePlaying = true; }, false, true},
        {"a movie queued", [](Scene& s) { s.movieQueue.push_back("INTRO"); }, false, true},
        {"a menu open", [](Scene& s) { s.menu.menuOpen = true; }, false, true},
        {"no game in progress", [](Scene& s) { s.menu.gameInProgress = false; }, false, true},
        {"the mission brief", [](Scene& s) { s.mission.briefShowing = 1; }, false, true},
        {"the mission-complete prompt", [](Scene& s) { s.missionPassed = true; }, false, true},
        {"the level-exit fade", [](Scene& s) { s.exitFadeActive = true; }, false, true},
        {"the Survival start countdown", [](Scene& s) { s.survival.startFade = 1; }, false, true},
        {"the player dead", [](Scene& s) { s.player.health = 0; }, false, true},
    };
    for (const auto& c : cases) {
        PlayingScene playing;
        Scene& scene = playing.scene;
        c.set(scene);
        EXPECT_EQ(canEnterPhotoMode(scene), c.allowed) << c.name;
        const PhotoModeState before = scene.photo;
        enterPhotoMode(scene);
        EXPECT_EQ(scene.photo.active, c.allowed) << c.name;
        if (!c.allowed) {
            EXPECT_EQ(scene.photo, before) << c.name << ": a refused entry changes nothing";
        }

        // In the plain-play row the first entry has left photo mode on. Without this reset the
        // second check of the active flag could pass on that leftover, whatever the replay entry
        // did.
        scene.photo = PhotoModeState{};
        scene.replayPlayingBack = true;
        EXPECT_EQ(canEnterPhotoMode(scene), c.allowedDuringReplay) << c.name << " during a replay";
        enterPhotoMode(scene);
        EXPECT_EQ(scene.photo.active, c.allowedDuringReplay) << c.name << " during a replay";
    }
}

// The photo state is first filled with values that differ from those entry gives, so a field that
// entry leaves alone fails. Filter and grid are the two that must come through unchanged.
TEST(PhotoMode, EnteringStartsTheFreeCameraAtThePlayerAndKeepsFilterAndGrid) {
    PlayingScene playing;
    Scene& scene = playing.scene;
    PhotoModeState& photo = scene.photo;
    photo.filter = 4;
    photo.grid = 2;
    photo.dofPercent = 60;
    photo.guidesVisible = false;
    photo.flashFrames = 2;
    photo.roll = 99;
    photo.fov = 100;
    photo.speed = 80;
    // 0 stands for a setting not yet chosen. Entry then gives 70, neither this 0 nor the 100 left
    // in the photo state; the second entry below finds 95 and uses it.
    scene.menu.fov = 0;
    scene.fireHeld = scene.throwRequest = scene.useRequest = true;

    enterPhotoMode(scene);
    EXPECT_TRUE(photo.active);
    EXPECT_TRUE(photo.guidesVisible);
    EXPECT_FALSE(photo.capturing);
    EXPECT_EQ(photo.dofPercent, 0u) << "depth of field off";
    EXPECT_EQ(photo.flashFrames, 0u);
    EXPECT_EQ(photo.filter, 4u) << "kept from the last use";
    EXPECT_EQ(photo.grid, 2u) << "kept from the last use";
    EXPECT_EQ(photo.x, 100.0);
    EXPECT_EQ(photo.y, -200.0);
    EXPECT_EQ(photo.z, 300.0);
    EXPECT_EQ(photo.yaw, 1234);
    EXPECT_EQ(photo.pitch, -300);
    EXPECT_EQ(photo.roll, 0);
    EXPECT_EQ(photo.fov, 70.0) << "the default field of view while the setting is unset";
    EXPECT_EQ(photo.speed, 24.0);
    EXPECT_EQ(photo.bannerText, L"PHOTO MODE \u2014 Press H to hide guides, Enter to capture");
    EXPECT_EQ(photo.bannerFrames, 90u);
    EXPECT_FALSE(scene.fireHeld || scene.throwRequest || scene.useRequest) << "nothing pressed before acts inside";

    leavePhotoMode(scene);
    scene.menu.fov = 95;
    enterPhotoMode(scene);
    EXPECT_EQ(photo.fov, 95.0) << "the field-of-view setting";
}

// Leaving clears what belongs to the session (fill light, flash, held requests) and keeps the
// filter and grid. Its message goes to the scene's own banner, not to the photo state's
// bannerText.
TEST(PhotoMode, LeavingTurnsTheFillLightOffAndShowsResumedGameplay) {
    PlayingScene playing;
    Scene& scene = playing.scene;
    enterPhotoMode(scene);
    scene.photo.fillLight = true;
    scene.photo.flashFrames = 3;
    scene.photo.filter = 5;
    scene.photo.grid = 1;
    scene.useRequest = scene.fireHeld = true;

    leavePhotoMode(scene);
    EXPECT_FALSE(scene.photo.active);
    EXPECT_FALSE(scene.photo.fillLight);
    EXPECT_FALSE(scene.photo.capturing);
    EXPECT_EQ(scene.photo.flashFrames, 0u);
    EXPECT_EQ(scene.photo.filter, 5u);
    EXPECT_EQ(scene.photo.grid, 1u);
    EXPECT_FALSE(scene.useRequest || scene.fireHeld);
    EXPECT_EQ(scene.banner.text, L"Resumed gameplay");
    EXPECT_EQ(scene.banner.countdown, 45u);

    enterPhotoMode(scene);
    EXPECT_EQ(scene.photo.filter, 5u) << "the filter survives leaving and entering again";
}

// Lists regular files at any depth and leaves folders out. A missing folder gives an empty list;
// without the early return the iterator would throw. The order is unspecified, so callers use the
// size alone.
std::vector<fs::path> filesUnder(const fs::path& folder) {
    std::vector<fs::path> files;
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    return files;
}

// A playing Scene under a temporary root with a fixed clock and a frame painted in one colour.
struct CaptureRig : PlayingScene {
    fixtures::TempRoot root;
    plat::FixedWallClock clock{plat::LocalTime{2026, 3, 14, 9, 26, 53, 120}};
    PhotoCapture capture;
    std::vector<bool> capturingWhileDrawn;

    // The capture keeps a pointer to this rig's clock and the painter keeps this rig's address, so
    // a rig must stay where it was built: a copy would still use the first one's clock and scene.
    CaptureRig() {
        scene.root = root.path();
        capture.clock = &clock;
        // Noting the flag at each call tells a test both how often a frame was drawn and whether
        // the flag was up at that moment.
        capture.drawFrame = [this](Canvas& canvas) {
            capturingWhileDrawn.push_back(scene.photo.capturing);
            canvas.clear(0xAA112233u);
        };
        enterPhotoMode(scene);
    }
    fs::path screenshots() const { return root.path() / "screenshots"; }
};

TEST(PhotoCapture, SavesABmpNamedAfterTheLocalTime) {
    CaptureRig rig;
    rig.scene.audio = std::make_unique<KelvarinAudio>(std::unique_ptr<plat::AudioDevice>{});
    rig.scene.audio->mixer->slots.assign(AudioMixer::kSlotCount, fixtures::constantSound(1000, 100));
    rig.scene.audio->mixer->running.exchange(true);

    const fs::path path = capturePhoto(rig.scene, rig.capture, 640, 480);
    EXPECT_EQ(path, rig.screenshots() / "Morvath_Photo_20260314_092653.bmp");
    const std::string bytes = fixtures::fileText(path);
    // 54 bytes of headers and 640 × 480 pixels of 4 bytes: 54 + 1,228,800.
    ASSERT_EQ(bytes.size(), 1'228'854u);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    // The length 8 is passed because the text contains zero bytes; built from the literal alone,
    // the string would end at the first one. The painted 0xAA in the top byte is not carried into
    // the file.
    EXPECT_EQ(bytes.substr(54, 8), std::string("\x33\x22\x11\0\x33\x22\x11\0", 8))
        << "blue, green, red and a zero fourth byte";
    EXPECT_EQ(rig.capturingWhileDrawn, std::vector<bool>{true});
    EXPECT_FALSE(rig.scene.photo.capturing);
    EXPECT_EQ(rig.scene.photo.flashFrames, 3u);
    EXPECT_EQ(rig.scene.photo.bannerText, L"Photo saved: Morvath_Photo_20260314_092653.bmp");
    EXPECT_EQ(rig.scene.photo.bannerFrames, 120u);
    ASSERT_EQ(rig.scene.audio->mixer->voices.size(), 1u) << "the shutter's menu sound";
    EXPECT_TRUE(rig.scene.audio->mixer->voices[0].playsWhilePaused);
    EXPECT_EQ(filesUnder(rig.root.path()).size(), 1u) << "no temporary file left";
}

// The three photos want the same name. The first gets it plain and the second takes _1; a folder
// then occupies _2, so the third photo must move on to _3. Looking for regular files alone would
// miss that.
TEST(PhotoCapture, PhotosInTheSameSecondTakeTheNextFreeSuffix) {
    CaptureRig rig;
    const fs::path first = capturePhoto(rig.scene, rig.capture, 8, 8);
    const fs::path second = capturePhoto(rig.scene, rig.capture, 8, 8);
    fs::create_directories(rig.screenshots() / "Morvath_Photo_20260314_092653_2.bmp");  // a folder takes a name too
    const fs::path fourth = capturePhoto(rig.scene, rig.capture, 8, 8);
    EXPECT_EQ(first.filename(), "Morvath_Photo_20260314_092653.bmp");
    EXPECT_EQ(second.filename(), "Morvath_Photo_20260314_092653_1.bmp");
    EXPECT_EQ(fourth.filename(), "Morvath_Photo_20260314_092653_3.bmp");
    EXPECT_EQ(rig.scene.photo.bannerText, L"Photo saved: Morvath_Photo_20260314_092653_3.bmp");
}

// A 0 in either dimension drops both given numbers and takes the window's size: 40 × 0 becomes 64
// × 48, not 40 × 48. A negative one goes straight to 1280 × 800, even with a usable window.
TEST(PhotoCapture, SizeComesFromTheCallTheWindowOr1280By800) {
    struct Case {
        const char* name;
        int width, height;
        std::optional<ClientSize> window;
        int expectedWidth, expectedHeight;
    } cases[] = {
        {"the size given", 40, 30, ClientSize{800, 600}, 40, 30},
        {"0 takes the window's client size", 0, 0, ClientSize{64, 48}, 64, 48},
        {"a zero height alone does too", 40, 0, ClientSize{64, 48}, 64, 48},
        {"no window: 1280 x 800", 0, 0, std::nullopt, 1280, 800},
        {"a minimised window of 0 x 0: 1280 x 800", 0, 0, ClientSize{0, 0}, 1280, 800},
        {"negative: 1280 x 800", -5, 600, ClientSize{64, 48}, 1280, 800},
    };
    for (const auto& c : cases) {
        CaptureRig rig;
        rig.capture.window = c.window;
        int drawnWidth = 0, drawnHeight = 0;
        rig.capture.drawFrame = [&](Canvas& canvas) {
            drawnWidth = canvas.width();
            drawnHeight = canvas.height();
        };
        const fs::path path = capturePhoto(rig.scene, rig.capture, c.width, c.height);
        EXPECT_EQ(drawnWidth, c.expectedWidth) << c.name;
        EXPECT_EQ(drawnHeight, c.expectedHeight) << c.name;
        EXPECT_EQ(fs::file_size(path), 54u + 4u * c.expectedWidth * c.expectedHeight) << c.name;
    }
}

// The rows fail for different reasons, yet capturePhoto reports them alike: an empty path and a
// banner, with no exception reaching the caller. The 40000-pixel square needs 6,400,000,000 bytes,
// more than the 32-bit size field of a BMP can hold.
TEST(PhotoCapture, AFailedPhotoShowsTheBannerAndLeavesNoFile) {
    struct Case {
        const char* name;
        void (*spoil)(CaptureRig&);
        int side;
    } cases[] = {
        {"the frame cannot be drawn",
         [](CaptureRig& rig) { rig.capture.drawFrame = [](Canvas&) { throw std::out_of_range("outside"); }; }, 16},
        {"no software frame to draw with", [](CaptureRig& rig) { rig.capture.drawFrame = nullptr; }, 16},
        {"the screenshots folder is a file", [](CaptureRig& rig) { rig.root.writeText("screenshots", "not a folder"); },
         16},
        {"a picture too large for the file format", [](CaptureRig&) {}, 40000},
    };
    for (const auto& c : cases) {
        CaptureRig rig;
        c.spoil(rig);
        // Counted after the spoiling step, because one row puts a file of its own where the folder
        // belongs.
        const std::size_t filesBefore = filesUnder(rig.root.path()).size();
        const int side = c.side;
        const fs::path path = capturePhoto(rig.scene, rig.capture, side, side);
        EXPECT_TRUE(path.empty()) << c.name;
        EXPECT_EQ(rig.scene.photo.bannerText, L"Could not save screenshot") << c.name;
        EXPECT_EQ(rig.scene.photo.bannerFrames, 120u) << c.name;
        EXPECT_EQ(rig.scene.photo.flashFrames, 0u) << c.name;
        EXPECT_FALSE(rig.scene.photo.capturing) << c.name;
        EXPECT_EQ(filesUnder(rig.root.path()).size(), filesBefore) << c.name << ": nothing written";
    }
}

// The folder takes the replay file's name without directory or extension. The direct call at the
// end shows that the directory is ignored: elsewhere/run.qxr gives run.
TEST(PhotoCapture, PhotosOfAReplayGoToItsOwnFolder) {
    CaptureRig rig;
    rig.scene.menu.userRoot = rig.root.path() / "user";
    rig.scene.replayPlayingBack = true;
    rig.scene.replayName = (rig.root.path() / "user" / "replays" / "2026-03-14 Campaign L111LEV.qxr").string();
    const fs::path path = capturePhoto(rig.scene, rig.capture, 8, 8);
    EXPECT_EQ(path.parent_path(), rig.root.path() / "user" / "screenshots" / "2026-03-14 Campaign L111LEV");
    EXPECT_TRUE(fs::is_regular_file(path));
    EXPECT_EQ(replayScreenshotFolder(rig.scene.menu, "elsewhere/run.qxr"),
              rig.root.path() / "user" / "screenshots" / "run");
}

TEST(PhotoCapture, PhotosDuringARecordingGoToTheRecordingsFolder) {
    CaptureRig rig;
    rig.scene.menu.userRoot = rig.root.path() / "user";
    const std::vector<std::uint8_t> header = {1, 2, 3};
    rig.scene.replayFile.create(rig.root.path() / "user" / "replays" / "Recorded L121LEV.qxr", header);
    const fs::path path = capturePhoto(rig.scene, rig.capture, 8, 8);
    EXPECT_EQ(path.parent_path(), rig.root.path() / "user" / "screenshots" / "Recorded L121LEV");
    // Once the recording is discarded, the user root no longer decides the folder, though it is
    // still set: photos return to the scene root.
    rig.scene.replayFile.discard();
    EXPECT_EQ(capturePhoto(rig.scene, rig.capture, 8, 8).parent_path(), rig.screenshots())
        << "after the recording: the root's screenshots";
}

// A folder set in the capture wins over both the default one and the replay's. Those two must not
// even be created, so the end checks for existence, not for files.
TEST(PhotoCapture, ACaptureWithItsOwnFolderLeavesThePlayersScreenshotsAlone) {
    CaptureRig rig;
    const fs::path own = rig.root.path() / "decompilation" / "reports" / "check_photos";
    rig.capture.folder = own;
    const fs::path plain = capturePhoto(rig.scene, rig.capture, 8, 8);
    EXPECT_EQ(plain, own / "Morvath_Photo_20260314_092653.bmp");
    rig.scene.menu.userRoot = rig.root.path() / "user";
    rig.scene.replayPlayingBack = true;
    rig.scene.replayName = (rig.root.path() / "user" / "replays" / "run.qxr").string();
    EXPECT_EQ(capturePhoto(rig.scene, rig.capture, 8, 8).parent_path(), own) << "also while a replay plays";
    EXPECT_FALSE(fs::exists(rig.screenshots()));
    EXPECT_FALSE(fs::exists(rig.root.path() / "user" / "screenshots"));
}

}  // namespace
}  // namespace morvath
