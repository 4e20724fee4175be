// The GPU renderer as the program starts it (on the recording device), and the window painting
// through it: the picture as the HUD layer, photo effects, the fade, and frames that fail; the
// Print Screen key's screenshot of the shown frame on both paths.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/shell_rig.h"
#include "app/window/device_gpu_renderer.h"
#include "app/window/gpu_frame_painter.h"
#include "fixtures/file_contents.h"
#include "fixtures/gpu_shader_files.h"
#include "fixtures/temp_root.h"
#include "platform/gpu/recording_device.h"
#include "platform/window/virtual_keys.h"
#include "render/bmp_file.h"

namespace morvath::app {
namespace {

using testing::ShellRig;

// A renderer whose devices are recording ones that the test can look at while the renderer
// lives, with the lines it logs.
struct RendererRig {
    fixtures::TempRoot root;
    std::vector<std::string> lines;
    std::vector<std::string> errors;
    // Not owned: the renderer holds the device, so this pointer is good only as long as the
    // renderer keeps it.
    gpu::RecordingDevice* device = nullptr;  // the last one made
    bool deviceFailsInit = false;
    std::string failProgramsWith;
    std::string noDevice;  // the reason the factory gives for making none

    // Declared last, so it is destroyed first and its callbacks never write to vectors that are
    // already gone. The factory reads the failure fields when it is called, which lets a test set
    // them after building the rig but before initBackend.
    DeviceGpuRenderer renderer{
        [this](std::string& why) -> std::unique_ptr<gpu::Device> {
            // A null device together with a reason in why is how a factory reports failure; the
            // renderer puts that reason into its log line.
            if (!noDevice.empty()) {
                why = noDevice;
                return nullptr;
            }
            auto made = std::make_unique<gpu::RecordingDevice>();
            made->failInit = deviceFailsInit;
            made->failProgramsWith = failProgramsWith;
            // These are the sample counts the device supports. The renderer puts 0 (off) before
            // them, so the menu is offered 0, 2 and 4.
            made->msaaSamples = {2, 4};
            // The address is taken before the return hands ownership to the renderer.
            device = made.get();
            return made;
        },
        GpuRendererLog{.line = [this](std::string_view text) { lines.emplace_back(text); },
                       .error = [this](std::string_view text) { errors.emplace_back(text); }}};
};

// Before initBackend the calls must work without a device: the only multisampling choice is 0, a
// request for 4 gives 0, and sceneServices can already be used. After it, the same object passes
// them on to the running renderer.
TEST(DeviceGpuRenderer, StartsOnItsDeviceAndForwardsTheSettingsAndLevelLoads) {
    RendererRig rig;
    EXPECT_EQ(rig.renderer.msaaChoices(), (std::vector<std::uint32_t>{0})) << "nothing to offer before the start";
    EXPECT_EQ(rig.renderer.chooseMsaa(4), 0u);
    EXPECT_EQ(rig.renderer.frameRenderer(), nullptr);
    rig.renderer.sceneServices()->clearTextureCache();  // a level load before the start does nothing

    // The shader files must be in place first, because initBackend loads them from the root and
    // fails if one is missing.
    fixtures::writeGpuShaderStandIns(rig.root);
    ASSERT_TRUE(rig.renderer.initBackend(rig.root.path(), 2, false));
    ASSERT_NE(rig.renderer.frameRenderer(), nullptr);
    EXPECT_TRUE(rig.device->initialised);
    EXPECT_FALSE(rig.device->initParams.vsync);
    EXPECT_EQ(rig.renderer.rendererName(), "Recording");
    EXPECT_EQ(fixtures::fileText(rig.root.path() / "decompilation" / "reports" / "gpu-backend.log"),
              "Initializing backend 2\n");
    EXPECT_EQ(rig.renderer.msaaChoices(), (std::vector<std::uint32_t>{0, 2, 4}));
    // 8 is more than the device supports, so the highest count it has, 4, is chosen and returned.
    EXPECT_EQ(rig.renderer.chooseMsaa(8), 4u);
    EXPECT_EQ(rig.renderer.frameRenderer()->msaaSamples(), 4u);
    // Vsync is changed by resetting the device with new parameters, so the value shows up in
    // resets and not in initParams.
    rig.renderer.setVsync(true);
    ASSERT_FALSE(rig.device->resets.empty());
    EXPECT_TRUE(rig.device->resets.back().vsync);

    // A 2 x 2 picture, uploaded only to put one entry into the cache that the level load then
    // empties.
    const std::vector<std::uint32_t> picture(4, 0xFF102030);
    rig.renderer.frameRenderer()->uploadTexture(picture, 2, 2);
    EXPECT_EQ(rig.renderer.frameRenderer()->cachedTextures(), 1u);
    rig.renderer.sceneServices()->clearTextureCache();
    EXPECT_EQ(rig.renderer.frameRenderer()->cachedTextures(), 0u) << "a level load empties the texture cache";
    EXPECT_TRUE(rig.lines.empty());
}

// The cases follow the order of starting: making the device, initialising it, reading the shader
// files, creating the programs. Each stops at a later step, and all must end alike, with no frame
// renderer and only the 0 choice for multisampling.
TEST(DeviceGpuRenderer, EveryFailureToStartLeavesNoRendererAndLogsWhy) {
    struct Case {
        const char* name;
        const char* noDevice;
        bool deviceFailsInit;
        const char* leftOut;
        const char* refused;
        std::string line;  // % stands for the shader folder
    } cases[] = {
        {"no device can be made", "no OpenGL on this window", false, "", "", "no OpenGL on this window"},
        {"the device does not start", "", true, "", "", "the device did not start (see gpu-backend.log)"},
        {"a shader file is missing", "", false, "fs_world", "", "Missing GPU shader: %/fs_world.sc.bin"},
        {"the driver refuses a shader", "", false, "", "shader fs_photo_dof", "Cannot create photo depth-of-field shaders"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RendererRig rig;
        rig.noDevice = c.noDevice;
        rig.deviceFailsInit = c.deviceFailsInit;
        rig.failProgramsWith = c.refused;
        fixtures::writeGpuShaderStandIns(rig.root, c.leftOut);
        EXPECT_FALSE(rig.renderer.initBackend(rig.root.path(), 0, true));
        EXPECT_EQ(rig.renderer.frameRenderer(), nullptr);
        EXPECT_EQ(rig.renderer.msaaChoices(), (std::vector<std::uint32_t>{0}));
        // The temporary root is different for each rig, so the path in the expected text can only
        // be filled in here.
        std::string line = c.line;
        if (const auto at = line.find('%'); at != std::string::npos)
            line.replace(at, 1, ::morvath::GpuRenderer::shaderFolder(rig.root.path()).string());
        // Comparing the whole list also shows that a failure gives exactly one line, with the
        // reason after a fixed prefix.
        EXPECT_EQ(rig.lines, (std::vector<std::string>{"GPU renderer cannot start: " + line}));
        EXPECT_TRUE(rig.errors.empty()) << "the program writes the one error line";
    }
}

// A main window painting through the GPU renderer, on the window rig's fakes.
struct GpuPaintingRig : RendererRig {
    ShellRig shell;
    std::unique_ptr<GpuFramePainter> painter;

    // The order matters. The renderer needs the root and its shader files, frameRenderer() is null
    // until initBackend succeeds, and the main window keeps using the painter it is given, so it
    // is built last.
    GpuPaintingRig() {
        shell.scene.root = root.path();
        fixtures::writeGpuShaderStandIns(root);
        // A constructor cannot use ASSERT_TRUE, which returns from the function, so a failed start
        // throws and ends the test.
        if (!renderer.initBackend(root.path(), 0, true)) throw std::logic_error("the renderer did not start");
        painter = std::make_unique<GpuFramePainter>(*renderer.frameRenderer(), shell.painter,
                                                    [this](std::string_view line) { shell.main->recordDrawFailure(line); });
        // Replaces the main window that ShellRig made, which draws through the shell's painter
        // directly. The new one uses the same fakes but paints through the GPU painter, which
        // calls the shell's painter for the picture.
        shell.main = std::make_unique<MainWindow>(
            shell.scene,
            MainWindowPlatform{shell.window, shell.displays, shell.clock, shell.wallClock,
                               [this](std::string_view text) { shell.sessionErrors.emplace_back(text); }, {}},
            shell.services, *painter);
    }

    // Needs at least one finished frame; the tests check the number of frames before they use it.
    const gpu::RecordingDevice::FrameRecord& lastFrame() const { return device->frames.back(); }
    // The HUD layer of the last frame as uploaded.
    const gpu::RecordingDevice::TextureRecord& hud() const {
        // The HUD layer is expected as exactly one draw with its picture in the first texture
        // slot. Anything else throws, so a test cannot go on to examine the wrong texture.
        const auto draws = lastFrame().drawsOn(::morvath::GpuRenderer::kHudView);
        if (draws.size() != 1 || draws[0]->textures.empty()) throw std::logic_error("no HUD layer drawn");
        return device->texture(draws[0]->textures[0].texture);
    }
};

TEST(GpuPainting, ThePictureIsTheHudLayerOfAFrameTheRendererShows) {
    GpuPaintingRig rig;
    rig.shell.scene.mission.briefShowing = 1;  // the HUD at the full render size
    rig.shell.main->paint();
    ASSERT_EQ(rig.device->frames.size(), 1u);
    EXPECT_EQ(rig.shell.painter.draws, 1);
    EXPECT_EQ(rig.hud().desc.width, 1280);
    EXPECT_EQ(rig.hud().desc.height, 800);
    // The pixel in the middle, row 400 and column 640 of a picture 1280 wide. The top byte must be
    // FF, or the layer would be blended as see-through.
    EXPECT_EQ(rig.hud().pixels.at(1280 * 400 + 640), 0xFF336699u) << "the picture, made opaque";
    EXPECT_TRUE(rig.lastFrame().touched.contains(::morvath::GpuRenderer::kClearView)) << "drawn over a cleared frame";
    EXPECT_TRUE(rig.lastFrame().drawsOn(::morvath::GpuRenderer::kFadeView).empty());
    EXPECT_EQ(rig.shell.window.presentCalls, 0u) << "nothing goes the software way";

    // The first frame had no fade and so no draw on the fade view; a level of 128 adds one. The
    // photo setting is a percentage and the renderer takes a fraction, so 25 becomes 0.25.
    rig.shell.painter.fade = 128;
    rig.shell.scene.photo = {};
    rig.shell.scene.photo.active = true;
    rig.shell.scene.photo.dofPercent = 25;
    rig.shell.main->paint();
    ASSERT_EQ(rig.device->frames.size(), 2u);
    EXPECT_EQ(rig.lastFrame().drawsOn(::morvath::GpuRenderer::kFadeView).size(), 1u) << "the picture's fade";
    EXPECT_FLOAT_EQ(rig.renderer.frameRenderer()->depthOfField(), 0.25f);
}

// The HUD texture is obtained before the picture is drawn, so when that fails the frame is dropped
// whole. The painter counts every skipped frame, but the same message is logged once, or a lasting
// failure would fill the log at frame rate.
TEST(GpuPainting, AFrameTheRendererCannotMakeIsSkippedAndEachFailureRecordedOnce) {
    GpuPaintingRig rig;
    rig.shell.scene.mission.briefShowing = 1;  // the HUD at the full render size
    rig.shell.main->paint();
    ASSERT_EQ(rig.device->frames.size(), 1u);

    // A new HUD size needs a new HUD texture, which the device refuses.
    rig.shell.window.setPlacementQuietly(plat::WindowStyle::Popup, {0, 0, 1024, 768});
    // The texture from the first frame is 1280 x 800 and cannot serve 1024 x 768, so each of the
    // three paints tries to make a new one and fails.
    rig.device->failTextures = true;
    for (int frame = 0; frame < 3; ++frame) rig.shell.main->paint();
    EXPECT_EQ(rig.device->frames.size(), 1u) << "nothing of a skipped frame is shown";
    EXPECT_EQ(rig.painter->skippedFrames(), 3u);
    EXPECT_EQ(rig.shell.painter.draws, 1) << "the picture is not drawn for a skipped frame";
    // The log file has the wall clock's time without leading zeros, while the session's error list
    // gets the text alone.
    EXPECT_EQ(fixtures::fileText(rig.root.path() / "decompilation" / "reports" / "runtime-errors.log"),
              "2024-3-7 9:5:2 draw: GPU HUD buffer allocation failed\n");
    EXPECT_EQ(rig.shell.sessionErrors, (std::vector<std::string>{"draw: GPU HUD buffer allocation failed"}));

    rig.device->failTextures = false;
    // A failure is not final: the next paint asks for the texture again, with nothing to restart
    // or reset.
    rig.shell.main->paint();
    ASSERT_EQ(rig.device->frames.size(), 2u) << "the next frame the renderer can make is shown";
    EXPECT_EQ(rig.hud().desc.width, 1024);
}

// Unlike a missing HUD texture, an error in the picture comes after the frame has begun, so the
// frame is still finished and both paints are shown. The message is recorded once, and
// lastGpuDrawError keeps it without the "draw: " prefix.
TEST(GpuPainting, APictureThatFailsIsReportedAndTheFrameStillShown) {
    GpuPaintingRig rig;
    rig.shell.painter.failure = "Sprite frame 7 is damaged";
    rig.shell.main->paint();
    rig.shell.main->paint();
    EXPECT_EQ(rig.device->frames.size(), 2u);
    EXPECT_EQ(rig.shell.sessionErrors, (std::vector<std::string>{"draw: Sprite frame 7 is damaged"}));
    EXPECT_EQ(rig.shell.main->lastGpuDrawError(), "Sprite frame 7 is damaged");
}

// Print Screen in play or in the menu asks for the next frame once; the file is named like a
// photo, after the wall clock, in "screenshots" under the root.
TEST(Screenshots, PrintScreenSavesTheNextShownFrameThroughTheSoftwarePathOrTheRenderer) {
    // The wall clock stands at 2024-3-7 9:5:2. In the file name each part is padded to two digits,
    // giving 20240307 and 090502.
    const std::string name = "Morvath_Photo_20240307_090502.bmp";
    {
        SCOPED_TRACE("software");
        fixtures::TempRoot root;
        ShellRig rig;
        rig.scene.root = root.path();
        rig.playing();
        rig.main->paint();
        EXPECT_FALSE(std::filesystem::exists(root.path() / "screenshots" / name)) << "nothing before the key";
        rig.press(plat::vk::kPrintScreen);
        rig.press(plat::vk::kPrintScreen, true);  // held: one picture
        rig.release(plat::vk::kPrintScreen);
        // Changed after the key but before the paint, so a match proves that the file holds the
        // next frame and not the one already on screen.
        rig.painter.colour = 0x8040C0;
        rig.main->paint();
        // The painter's colour with a zero top byte, for all 1280 x 800 pixels. The file is
        // compared byte for byte with this picture encoded as a top-down BMP.
        const std::vector<std::uint32_t> shown(std::size_t{1280} * 800, 0x008040C0);  // as read from a screen
        const std::vector<std::uint8_t> bmp = encodeTopDownBmp(ImageView::of(shown, 1280, 800));
        EXPECT_EQ(fixtures::fileText(root.path() / "screenshots" / name), std::string(bmp.begin(), bmp.end()));
        rig.main->paint();
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root.path() / "screenshots"), {}), 1);
        EXPECT_TRUE(rig.services.named("capturePhoto").empty());
        EXPECT_TRUE(rig.sessionErrors.empty());
    }
    {
        SCOPED_TRACE("GPU renderer");
        GpuPaintingRig rig;
        rig.shell.scene.menu.menuOpen = true;
        // The key only notes the wish. The device is asked during the next paint, and the second
        // paint must not ask again.
        rig.shell.press(plat::vk::kPrintScreen);
        EXPECT_TRUE(rig.device->screenshotRequests.empty()) << "asked for while a frame is drawn";
        rig.shell.main->paint();
        rig.shell.main->paint();
        EXPECT_EQ(rig.device->screenshotRequests,
                  (std::vector<std::filesystem::path>{rig.root.path() / "screenshots" / name}));
        // The recording device only notes the path, so there is no picture to check. The folder
        // must exist all the same, since the main window makes it before asking.
        EXPECT_TRUE(std::filesystem::is_directory(rig.root.path() / "screenshots"));
    }
}

TEST(Screenshots, InPhotoModePrintScreenTakesAPhotoAndAFileThatCannotBeWrittenIsLogged) {
    fixtures::TempRoot root;
    ShellRig rig;
    // The root is itself a file here, so no "screenshots" folder can be made under it and any
    // attempt to save must fail.
    rig.scene.root = root.writeText("taken", "a file where the folder would be");
    rig.playing();
    rig.scene.photo.active = true;
    // In photo mode the key goes to the capturePhoto service instead. Had it also asked for a
    // screenshot, the paint below would have logged an error because of the unusable root.
    rig.press(plat::vk::kPrintScreen);
    rig.main->paint();
    EXPECT_EQ(rig.services.named("capturePhoto").size(), 1u);
    EXPECT_TRUE(rig.sessionErrors.empty()) << "no screenshot was asked for";

    rig.scene.photo.active = false;
    rig.press(plat::vk::kPrintScreen);
    rig.main->paint();
    ASSERT_EQ(rig.sessionErrors.size(), 1u);
    EXPECT_NE(rig.sessionErrors[0].find("Cannot write "), std::string::npos) << rig.sessionErrors[0];
    // The request is used up even though the save failed, so later frames neither try again nor
    // repeat the error.
    rig.main->paint();
    EXPECT_EQ(rig.sessionErrors.size(), 1u) << "asked for once, reported once";
}

}  // namespace
}  // namespace morvath::app
