// The photo depth-of-field check: the software depth of field on a test picture, the keys that
// step it, the on-screen slider worked with the mouse on a hidden window of the check's own, and
// two previews of the slider.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "checks/harness/private_folder.h"
#include "checks/harness/preview.h"
#include "checks/harness/report_files.h"
#include "checks/photo/photo_checks.h"
#include "frame/photo_mode.h"
#include "frontend/menu_init.h"
#include "platform/window/fake_displays.h"
#include "platform/window/fake_window.h"
#include "platform/window/virtual_keys.h"

namespace morvath::checks {
namespace {

// Proves depth of field first as a plain operation on pixels, then as a setting worked by the
// user. The operation runs on a built picture at strength 0 and 1; after that the scene enters
// photo mode and one value, photo.dofPercent, is followed through the keys (0, 5, 0), a click on
// the slider (about 50) and a drag to its end (100). Each step starts from the value the last one
// left, so their order matters. The previews and the way out of photo mode come last, and a failed
// fact throws before the report is written.
constexpr int kSubjectTop = 40, kSubjectBottom = 87, kSubjectLeft = 100, kSubjectRight = 155;
// Leaves rows 45..82 and columns 105..150 to be compared exactly, 46 * 38 = 1748 pixels.
constexpr int kSharpInset = 5;  // only the subject this far inside its edge must stay exact
constexpr int kBlurredBackgroundPixels = 10000;
constexpr float kSubjectDepth = 1000.0f;
constexpr float kBackgroundDepth = 4000.0f;
constexpr std::int32_t kSliderWindowWidth = 1100;
constexpr std::int32_t kSliderWindowHeight = 700;

void fail(const char* sentence) { throw std::runtime_error(sentence); }

bool insideSharpArea(int column, int row) {
    return row >= kSubjectTop + kSharpInset && row <= kSubjectBottom - kSharpInset &&
           column >= kSubjectLeft + kSharpInset && column <= kSubjectRight - kSharpInset;
}

// The slider's hidden window: destroyed when the check leaves, whatever way it leaves.
class SliderWindow {
public:
    // Null is refused before create is called, so the other members can use window_ unchecked. If
    // this constructor throws, the destructor doesn't run, as the object was never completed; the
    // unique_ptr still frees the window.
    explicit SliderWindow(const CheckRun& run) : window_(makeCheckWindow(run)) {
        if (window_ == nullptr) throw std::runtime_error("Cannot create the DOF slider check window");
        if (!window_->create(L"DOF slider check", kSliderWindowWidth, kSliderWindowHeight, true)) {
            throw std::runtime_error("Cannot create the DOF slider check window: " + window_->error());
        }
    }
    ~SliderWindow() { window_->destroy(); }
    // Declaring these also rules out moving, which would leave an empty window_ for the destructor
    // to call.
    SliderWindow(const SliderWindow&) = delete;
    SliderWindow& operator=(const SliderWindow&) = delete;
    plat::Window& window() { return *window_; }

private:
    std::unique_ptr<plat::Window> window_;
};

}  // namespace

DepthTestPicture depthTestPicture() {
    DepthTestPicture picture;
    const auto count = static_cast<std::size_t>(DepthTestPicture::kWidth) * DepthTestPicture::kHeight;
    picture.pixels.resize(count);
    picture.depth.resize(count);
    for (int row = 0; row < DepthTestPicture::kHeight; ++row) {
        for (int column = 0; column < DepthTestPicture::kWidth; ++column) {
            const std::size_t at = static_cast<std::size_t>(row) * DepthTestPicture::kWidth + column;
            // Black where the column's and the row's cell numbers are both even or both odd.
            // Columns 0 and 1 of row 0 are black, 2 and 3 white, and two rows down it is the other
            // way round. With such small cells even a narrow blur mixes both colours.
            const bool white = ((column >> 1) & 1) != ((row >> 1) & 1);
            picture.pixels[at] = white ? 0xFFFFFFFFu : 0xFF000000u;
            const bool subject =
                row >= kSubjectTop && row <= kSubjectBottom && column >= kSubjectLeft && column <= kSubjectRight;
            picture.depth[at] = subject ? kSubjectDepth : kBackgroundDepth;
        }
    }
    return picture;
}

void checkSoftwareDepthOfField(DepthOfFieldOperation depthOfField) {
    constexpr int w = DepthTestPicture::kWidth, h = DepthTestPicture::kHeight;
    const DepthTestPicture original = depthTestPicture();

    DepthTestPicture off = original;
    // Depth and pixels have the same size here, so each pixel has a depth value of its own.
    depthOfField(off.pixels, w, h, off.depth, w, h, 0.0);
    if (off.pixels != original.pixels) fail("Disabled DOF changed scene");

    DepthTestPicture full = original;
    depthOfField(full.pixels, w, h, full.depth, w, h, 1.0);
    int blurred = 0;
    for (int row = 0; row < h; ++row) {
        for (int column = 0; column < w; ++column) {
            const std::size_t at = static_cast<std::size_t>(row) * w + column;
            if (insideSharpArea(column, row)) {
                if (full.pixels[at] != original.pixels[at]) fail("Software DOF blurred focus subject");
            } else {
                // The picture holds only 0 and 255, so any other value proves mixing. One channel
                // is enough because the source has no colour. Pixels in the subject's five-pixel
                // rim count here too.
                const std::uint32_t blue = full.pixels[at] & 0xFF;
                if (blue != 0 && blue != 255) ++blurred;
            }
        }
    }
    if (blurred <= kBlurredBackgroundPixels) fail("Software DOF did not blur background");
}

// For a client area of 1100 x 700 the scale is 700 / 360 = 1.944 and the track 408 long. The click
// lands at x = 218, which is 14 + 204, and y = (52 + 33 + 92 + 36) / 2 = 106, and the drag ends at
// x = 422.
DofSliderGeometry dofSliderGeometry(std::int32_t clientWidth, std::int32_t clientHeight) {
    DofSliderGeometry g;
    // Never below 1: a height of 240 would give 0.67 and is laid out at full size.
    g.scale = std::max(clientHeight / 360.0, 1.0);
    // Each distance is cut to whole pixels by itself before the sum. Scaling the sum at once would
    // give 178 instead of 177 in the example and move the click down a row.
    const auto scaled = [&g](double v) { return static_cast<std::int32_t>(v * g.scale); };
    // In a narrow window the width decides, leaving 14 pixels on either side: a width of 200 gives
    // a track of 172.
    g.track = std::min(clientWidth - 28, scaled(210));
    g.clickX = (g.track + 28) / 2;
    g.clickY = (scaled(27) + scaled(17) + 2 * scaled(24) + 36) / 2;
    g.endX = g.track + 14;
    return g;
}

int photoDofSelfTest(CheckRun& run) {
    const PhotoOperations operations = plantedPhotoOperations();
    checkSoftwareDepthOfField(operations.depthOfField);

    Scene& scene = run.scene;
    PhotoModeState& photo = scene.photo;
    initMenu(scene.menu, scene.root, freshPrivateFolder(scene.root, "dof_settings_fixture"));
    // The state of a game being played, with no menu or briefing up, is set before photo mode is
    // entered.
    scene.menu.menuOpen = false;
    scene.menu.gameInProgress = true;
    scene.mission.briefShowing = 0;
    enterPhotoMode(scene);
    if (photo.dofPercent != 0) fail("DOF was not off by default");

    {
        plat::FakeWindow noWindow;
        plat::FakeDisplays noDisplays;
        const std::unique_ptr<CheckWindowProcedure> keys = photoWindowProcedure(run, noWindow, noDisplays);
        keys->handle(plat::Event::keyDown(plat::vk::kSlash));
        if (photo.dofPercent != 5) fail("DOF keyboard increment failed");
        // Starts from the 5 just set, and so also brings the value back to 0 for the slider.
        keys->handle(plat::Event::keyDown(plat::vk::kComma));
        if (photo.dofPercent != 0) fail("DOF keyboard decrement failed");
    }

    {
        SliderWindow slider(run);
        // Asked of the window, as the client area it really got decides where the slider lies.
        const plat::ScreenSize client = slider.window().clientSize();
        plat::FakeDisplays noDisplays;  // the slider needs the window's size, no monitor
        const std::unique_ptr<CheckWindowProcedure> mouse = photoWindowProcedure(run, slider.window(), noDisplays);
        scene.menu.aspect = 0;
        photo.sliderMode = true;
        const DofSliderGeometry g = dofSliderGeometry(client.width, client.height);

        mouse->handle(plat::Event::buttonDown(plat::vk::kLeftButton, g.clickX, g.clickY));
        // The click can't always hit the exact middle: on a track of 409 pixels it is 204 along,
        // or 49.9 percent. Hence the range of 49 to 51.
        if (photo.dofPercent < 49 || photo.dofPercent > 51 || !photo.sliderDragging) fail("Mouse slider click failed");
        // Sent while the button is still down, so it counts as a drag; the release afterwards must
        // end it.
        mouse->handle(plat::Event::mouseMove(g.endX, g.clickY));
        if (photo.dofPercent != 100) fail("Mouse slider drag failed");
        mouse->handle(plat::Event::buttonUp(plat::vk::kLeftButton, g.endX, g.clickY));
        if (photo.sliderDragging) fail("Mouse slider capture was not released");
        photo.sliderMode = false;
    }

    photo.bannerFrames = 0;
    // Set directly, to show the slider part of the way along and not at the end where the drag
    // left it.
    photo.dofPercent = 70;
    capturePreview(run, run.reports() / "photo-dof-ui-preview.bmp");
    scene.menu.padInputActive = true;
    scene.menu.padFamily = 1;
    capturePreview(run, run.reports() / "photo-dof-controller-preview.bmp");

    leavePhotoMode(scene);
    if (photo.active) fail("DOF changed photo exit behaviour");

    writeReport(run.reports() / "photo_dof_checks.json",
                R"({"status":"passed","off_identity":true,"focus_preserved":true,"background_blurred":true,)"
                R"("keyboard_slider_bounds":true})");
    return 0;
}

}  // namespace morvath::checks
