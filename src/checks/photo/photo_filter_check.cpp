// The photo filter check: the seven colour filters on pixels, a preview per filter, and the F key's
// filter cycle through the game's window procedure.

#include <cstdint>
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
#include "render/photo/photo_mode_state.h"

namespace morvath::checks {
namespace {

// Checks the colour filters first as a bare function on chosen pixels, then through photo mode in
// a running scene. The pixel part relies on the filter numbers: 0 leaves a pixel alone, 1 gives
// grey, 2 is the green one and 6 the thermal palette. The scene part enters photo mode, draws a
// preview with each filter while the player must stay put, and then steps the filter with the F
// key. Guides and capturing are switched for the previews and put back before the keys.
struct Rgb {
    std::uint32_t alpha, red, green, blue;
};

// Splits from the top byte down: 0x7F102030 gives alpha 127, red 16, green 32 and blue 48.
Rgb channels(std::uint32_t pixel) { return {pixel >> 24, pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF}; }

void fail(const char* sentence) { throw std::runtime_error(sentence); }

}  // namespace

void checkPhotoFilterPixels(PhotoFilterOperation filter) {
    for (std::uint32_t f = 0; f < kPhotoFilterCount; ++f) {
        for (std::uint32_t v = 0; v < 256; ++v) {
            // An alpha of 127 is neither clear nor opaque, so a filter that forces either one is
            // caught. For v = 48 the pixel is 0x7F303030.
            const std::uint32_t grey = 127u << 24 | v << 16 | v << 8 | v;
            const std::uint32_t out = filter(grey, f);
            const Rgb c = channels(out);
            if (c.alpha != 127) fail("Photo filter changed alpha");
            if (f == 1 && !(c.red == c.green && c.green == c.blue)) fail("Noir has colour tint");
            // Compares the whole pixel, alpha included, where the other facts look at single
            // channels.
            if (f == 0 && out != grey) fail("Normal photo filter changed pixels");
        }
    }
    // Dark grey, 48 in each channel, must come out with green above 100 and red under a quarter of
    // it: with green at 120, red may be 29 but not 30.
    const Rgb phosphor = channels(filter(0xFF303030u, 2));
    if (!(phosphor.green > 100 && 4 * phosphor.red < phosphor.green)) {
        fail("Phosphor did not lift dark detail or retain strong green");
    }
    const Rgb black = channels(filter(0xFF000000u, 6));
    const Rgb white = channels(filter(0xFFFFFFFFu, 6));
    // The dark end has to be bluish, so plain black fails. At the bright end only red and green
    // are held to more than 240; blue is left open.
    if (!(black.blue > black.red && white.red > 240 && white.green > 240)) fail("Thermal palette endpoints incorrect");
}

int photoFilterSelfTest(CheckRun& run) {
    const PhotoOperations operations = plantedPhotoOperations();
    checkPhotoFilterPixels(operations.filter);

    Scene& scene = run.scene;
    initMenu(scene.menu, scene.root, freshPrivateFolder(scene.root, "photo_filter_settings_fixture"));
    scene.menu.menuOpen = false;
    scene.menu.gameInProgress = true;
    scene.mission.briefShowing = 0;
    enterPhotoMode(scene);
    // Checked at once, since everything below works on photo mode's own state.
    if (!scene.photo.active) fail("Photo filter fixture could not enter photo mode");

    // Clean frames: no guides, and the photo-mode layer leaves itself out as for a photo.
    const original::WorldPlayerState before = scene.player;
    scene.photo.guidesVisible = false;
    scene.photo.capturing = true;
    for (std::uint32_t n = 0; n < kPhotoFilterCount; ++n) {
        scene.photo.filter = n;
        capturePreview(run, run.reports() / ("photo-filter-" + std::to_string(n) + "-preview.bmp"));
    }
    if (scene.player.x != before.x || scene.player.y != before.y || scene.player.z != before.z) {
        fail("Photo grading moved the player");
    }

    scene.photo.guidesVisible = true;
    scene.photo.capturing = false;
    // Starting one short of the last filter lets two key presses prove both the step, 5 to 6, and
    // the wrap, 6 to 0. This and the 7 in the report hold while kPhotoFilterCount is 7.
    scene.photo.filter = 5;
    plat::FakeWindow noWindow;
    plat::FakeDisplays noDisplays;
    const std::unique_ptr<CheckWindowProcedure> windowProcedure = photoWindowProcedure(run, noWindow, noDisplays);
    windowProcedure->handle(plat::Event::keyDown(plat::vk::letter('F')));
    if (scene.photo.filter != 6) fail("Keyboard did not cycle to Thermal");
    windowProcedure->handle(plat::Event::keyDown(plat::vk::letter('F')));
    if (scene.photo.filter != 0) fail("Photo filter cycle did not wrap to Normal");

    leavePhotoMode(scene);
    writeReport(run.reports() / "photo_filter_checks.json",
                R"({"status":"passed","filters":7,"alpha_preserved":true,"normal_unchanged":true,)"
                R"("thermal_endpoints":true,"keyboard_cycle":true})");
    return 0;
}

}  // namespace morvath::checks
