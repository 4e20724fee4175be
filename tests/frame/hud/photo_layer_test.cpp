/*
 * Checks what photo mode lays over a frame: the information lines, composition guides, depth of
 * field panel, key or button hints, banner and capture flash. The text functions are tested first
 * by their strings, and the picture tests then reuse some of them to build what they expect. Each
 * picture test sets the photo state in a rig's scene, calls drawPhotoLayer and compares the canvas
 * with one drawn by hand. The depth argument selects the path: a null pointer means that no blur
 * is done here, and a buffer makes the layer blur the canvas pixels itself. While capturing, that
 * blur is all the layer may add.
 */
#include "frame/hud/photo_layer.h"

#include <gtest/gtest.h>

#include <vector>

#include "hud_rig.h"
#include "render/controller_hints.h"
#include "render/photo/depth_of_field.h"

namespace morvath {
namespace {

using testing::expectSamePicture;
using testing::HudRig;

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBand{2, 10, 6};
constexpr Rgb kHint{190, 255, 210};

// A full turn is 4096 units, and the angle is rounded to the nearest degree and brought into the
// range above -180 up to 180. Roll 2100 is 184.57 degrees, rounded to 185 and shown as -175. Roll
// 4095 rounds to a full turn and shows 0, and -52 is -4.57 degrees, which shows as -5. Half a turn
// must read 180, not -180.
TEST(PhotoLayer, RollIsShownInDegreesFromMinus179To180) {
    struct Case {
        std::int32_t roll;
        int degrees;
    } cases[] = {{0, 0}, {2048, 180}, {2100, -175}, {1024, 90}, {3072, -90}, {2059, -179}, {4095, 0}, {-52, -5}, {12, 1}};
    for (const Case& c : cases) EXPECT_EQ(photoRollDegrees(c.roll), c.degrees) << c.roll;
}

TEST(PhotoLayer, InformationLinesNameTheCameraFilterTorchGridAndDepthOfField) {
    PhotoModeState photo;
    // The field of view and the speed are cut to whole numbers, 72.9 to 72 and 24.5 to 24, whereas
    // the roll is rounded.
    photo.fov = 72.9;
    photo.roll = 2100;
    photo.speed = 24.5;
    EXPECT_EQ(photoCameraLine(photo), L"PHOTO MODE   FOV 72   Roll -175   Speed 24");
    // The last two rows hold values past the end of the lists: filter 9 reads like filter 6, and
    // grid 7 reads like grid 2.
    struct Case {
        std::uint32_t filter, grid;
        bool torch;
        const wchar_t* text;
    } cases[] = {
        {0, 0, false, L"Filter: Normal   Torch: OFF   Grid: Off"},
        {1, 1, true, L"Filter: Noir   Torch: ON   Grid: Thirds"},
        {5, 2, false, L"Filter: Sepia   Torch: OFF   Grid: Crosshair"},
        {6, 7, false, L"Filter: Vantrope Tint   Torch: OFF   Grid: Crosshair"},
        {9, 2, false, L"Filter: Vantrope Tint   Torch: OFF   Grid: Crosshair"},
    };
    for (const Case& c : cases) {
        photo.filter = c.filter;
        photo.grid = c.grid;
        photo.fillLight = c.torch;
        EXPECT_EQ(photoSettingsLine(photo), c.text);
    }
    photo.dofPercent = 0;
    EXPECT_EQ(photoDepthLine(photo), L"Depth of field: Off");
    photo.dofPercent = 40;
    EXPECT_EQ(photoDepthLine(photo), L"Depth of field: 40%");
}

// The keyboard hint lines as the layout places them: shrunk to fit, centred.
void drawHints(Canvas& c, const BitmapFont& font, const std::vector<std::wstring>& lines, int top, int step, double sigma) {
    for (std::size_t k = 0; k < lines.size(); ++k) {
        // Each line shrinks on its own until it leaves 24 pixels of the width free, but never
        // grows beyond sigma. The line step stays fixed, so a shrunk line does not pull up the
        // ones below it. The gamepad test places its text lines with this function too.
        const double scale = std::min(sigma, (c.width() - 24.0) / font.textWidth(lines[k], 1.0));
        const int width = font.textWidth(lines[k], scale);
        font.drawLine(c, lines[k], std::max(8, (c.width() - width) / 2), top + static_cast<int>(k) * step, scale, kHint);
    }
}

TEST(PhotoLayer, AFrameWithThirdsDepthOfFieldAndABannerAt360Lines) {
    HudRig rig;
    PhotoModeState& photo = rig.scene.photo;
    photo.active = true;
    photo.grid = 1;
    photo.dofPercent = 40;
    // The filter shows up as a name in the settings line and nowhere else; the layer does not tint
    // the picture.
    photo.filter = 2;
    photo.bannerFrames = 10;
    photo.bannerText = L"Photo saved: Morvath_Photo_1.bmp";
    Canvas target(640, 360);  // sigma 1, line 12
    drawPhotoLayer(target, rig.scene, nullptr);

    const BitmapFont& font = rig.scene.panelFont;
    Canvas expected(640, 360);
    // The guides come first because the bands drawn later cover their ends. 640 / 3 and 1280 / 3
    // are cut to 213 and 426.
    for (const int x : {213, 426}) expected.line({x, 0}, {x, 360}, Rgb{110, 190, 140});
    for (const int y : {120, 240}) expected.line({0, y}, {640, y}, Rgb{110, 190, 140});
    // The top band is two text lines of 12 plus 12 pixels high, 36 in all, and the depth of field
    // panel starts 3 pixels below it.
    expected.fillRect({0, 0, 640, 36}, kBand);
    font.drawLine(expected, photoCameraLine(photo), 14, 5, 1.0, Rgb::fromHex(0x60FF80));
    font.drawLine(expected, L"Filter: Phosphor   Torch: OFF   Grid: Thirds", 14, 17, 1.0, kWhite);
    expected.fillRect({8, 39, 230, 85}, kBand);
    font.drawLine(expected, L"Depth of field: 40%", 14, 43, 1.0, kWhite);
    expected.fillRect({14, 59, 224, 69}, Rgb{40, 75, 50});
    // The track is 210 pixels wide, and 40% of that is 84, so the filled part ends at 14 + 84 =
    // 98. The knob drawn next spans 96 to 101 around that point and sticks out 2 pixels above and
    // below the track.
    expected.fillRect({14, 59, 98, 69}, Rgb{50, 220, 90});
    expected.fillRect({96, 57, 101, 71}, Rgb{50, 220, 90});
    font.drawLine(expected, L"Focus: centre of frame", 14, 72, 0.85, Rgb::fromHex(0xB8E8C0));
    expected.fillRect({0, 312, 640, 360}, kBand);
    drawHints(expected, font,
              {L"WASD Fly   Space/C Up/Down   Z/X Roll   R Reset   [ ] Zoom",
               L"F Filter   G Grid   L Torch   . Step   , / DOF   Alt Mouse slider", L"H Hide UI   Enter Capture   Esc Exit"},
              317, 12, 1.0);
    // The banner text may take up 600 of the 640 pixels and is shrunk if it is wider, but never
    // enlarged. The box around it is sized from the shrunk text, 14 pixels wider on each side.
    const double tau = std::min(600.0 / font.textWidth(photo.bannerText, 1.0), 1.0);
    const int width = font.textWidth(photo.bannerText, tau);
    const int x = (640 - width) / 2;
    expected.rectangle({x - 14, 102, x + width + 14, 108 + static_cast<int>(12 * tau) + 6}, Rgb{50, 200, 100}, Rgb{4, 18, 10});
    font.drawShadowedLine(expected, photo.bannerText, x, 108, tau, Rgb::fromHex(0x50FF60));
    expectSamePicture(target, expected, "photo-thirds");
}

TEST(PhotoLayer, DepthOfFieldOffShowsNoSliderAndHiddenGuidesShowNoBars) {
    HudRig rig;
    PhotoModeState& photo = rig.scene.photo;
    photo.active = true;
    Canvas target(640, 360);
    drawPhotoLayer(target, rig.scene, nullptr);
    const BitmapFont& font = rig.scene.panelFont;
    Canvas panel(640, 360);
    panel.fillRect({8, 39, 230, 85}, kBand);
    font.drawLine(panel, L"Depth of field: Off", 14, 43, 1.0, kWhite);
    // Just the panel's own area is compared, since the bands and hints are drawn around it. A
    // leftover track, knob or focus line would show up as a differing pixel.
    for (int y = 39; y < 85; ++y) {
        for (int x = 8; x < 230; ++x) ASSERT_EQ(target.pixel(x, y), panel.pixel(x, y)) << x << "," << y;
    }

    photo.guidesVisible = false;
    Canvas bare(640, 360);
    drawPhotoLayer(bare, rig.scene, nullptr);
    expectSamePicture(bare, Canvas(640, 360), "photo-no-guides");
}

TEST(PhotoLayer, CrosshairAndFrameAndTheCaptureFlash) {
    HudRig rig;
    PhotoModeState& photo = rig.scene.photo;
    photo.active = true;
    photo.guidesVisible = false;
    // The grid has to appear although the guides are hidden: that switch removes the bars and
    // hints, not the composition lines.
    photo.grid = 2;
    Canvas target(640, 480);
    drawPhotoLayer(target, rig.scene, nullptr);
    Canvas expected(640, 480);
    const Rgb pen{130, 210, 160};
    // Around the centre (320, 240) each arm runs from 12 pixels out to 4 pixels out, which leaves
    // the middle free. The frame below is inset by a twentieth of each side, 32 and 24 pixels.
    expected.line({308, 240}, {316, 240}, pen);
    expected.line({332, 240}, {324, 240}, pen);
    expected.line({320, 228}, {320, 236}, pen);
    expected.line({320, 252}, {320, 244}, pen);
    expected.frameRect({32, 24, 608, 456}, kWhite);
    expectSamePicture(target, expected, "photo-crosshair");

    // The grid goes off so that no line can cover the pixel read below.
    photo.grid = 0;
    for (const auto& [frames, alpha] : {std::pair{1u, 85u}, std::pair{2u, 170u}, std::pair{3u, 255u}, std::pair{9u, 255u}}) {
        photo.flashFrames = frames;
        Canvas flashed(4, 4);
        drawPhotoLayer(flashed, rig.scene, nullptr);
        // Each remaining flash frame adds 85 to the opacity of the white, up to 255. Over a black
        // canvas the blended value equals the opacity, so one frame left gives 0x555555.
        const std::uint32_t v = (255 * alpha + 127) / 255;
        EXPECT_EQ(flashed.pixel(3, 3) & 0xFFFFFF, v << 16 | v << 8 | v) << frames;
    }
}

TEST(PhotoLayer, WhileCapturingOnlyTheDepthOfFieldIsDrawn) {
    HudRig rig;
    PhotoModeState& photo = rig.scene.photo;
    photo.active = true;
    photo.capturing = true;
    // Grid, flash and banner are all switched on, so that a layer that forgot to leave one of them
    // out would spoil the picture.
    photo.grid = 2;
    photo.flashFrames = 3;
    photo.dofPercent = 100;
    photo.bannerFrames = 5;
    photo.bannerText = L"Photo saved";

    const int w = 64, h = 48;
    std::vector<std::uint32_t> picture(w * h);
    // The unsigned product wraps, which gives neighbouring pixels very different colours; on an
    // even picture a blur would change nothing.
    for (int i = 0; i < w * h; ++i) picture[i] = (i * 2654435761u) & 0xFFFFFF;
    // Near on the left half, far on the right: the far half blurs.
    std::vector<float> depth(32 * 24);
    // The depth map has half the picture's size in each direction, so one sample stands for 2 × 2
    // pixels.
    for (int i = 0; i < 32 * 24; ++i) depth[i] = (i % 32) < 16 ? 100.0f : 60000.0f;
    const SoftwareDepth buffer{depth, 32, 24};

    std::vector<std::uint32_t> expectedPixels = picture;
    // The strength 1.0 corresponds to the 100 percent set above.
    applySoftwareDepthOfField(expectedPixels, w, h, depth, 32, 24, 1.0);
    ASSERT_NE(expectedPixels, picture) << "the fixture's depth of field changes the picture";

    for (const int stride : {w, w + 5}) {  // packed rows, and rows with a gap after them
        SCOPED_TRACE(stride);
        std::vector<std::uint32_t> memory(static_cast<std::size_t>(stride) * h, 0xDEADBEEF);
        for (int y = 0; y < h; ++y) std::copy_n(picture.data() + y * w, w, memory.data() + y * stride);
        Canvas target(memory, w, h, stride);
        drawPhotoLayer(target, rig.scene, &buffer);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) ASSERT_EQ(target.pixel(x, y), expectedPixels[y * w + x]) << x << "," << y;
            if (stride > w) {
                // A blur that took the rows for packed would start its second row at index 64,
                // which is the first gap pixel of the wider layout.
                EXPECT_EQ(memory[y * stride + w], 0xDEADBEEFu) << "the gap stays untouched";
            }
        }
    }
    // On the GPU path (no depth buffer) the renderer blurs: nothing here.
    Canvas gpu(w, h);
    drawPhotoLayer(gpu, rig.scene, nullptr);
    expectSamePicture(gpu, Canvas(w, h), "photo-capturing-gpu");
}

TEST(PhotoLayer, GamepadHintsStandInATallerBandWithThePadsButtonNames) {
    HudRig rig;
    Scene& scene = rig.scene;
    scene.photo.active = true;
    scene.menu.padInputActive = true;
    for (const std::uint8_t family : {PadFamily::Xbox, PadFamily::PlayStation}) {
        SCOPED_TRACE(static_cast<int>(family));
        scene.menu.padFamily = family;
        Canvas target(720, 720);  // sigma 2, line 24
        drawPhotoLayer(target, scene, nullptr);

        Canvas expected(720, 720);
        // The hints in photo mode use the panel font, unlike the mission brief and the replay bar,
        // which use the menu font for theirs.
        const BitmapFont& font = scene.panelFont;
        expected.fillRect({0, 0, 720, 60}, kBand);
        font.drawLine(expected, photoCameraLine(scene.photo), 14, 5, 2.0, Rgb::fromHex(0x60FF80));
        font.drawLine(expected, photoSettingsLine(scene.photo), 14, 29, 2.0, kWhite);
        expected.fillRect({8, 63, 440, 48 + 54 + 32 + 18}, kBand);
        font.drawLine(expected, L"Depth of field: Off", 14, 67, 2.0, kWhite);
        // The button row sits 3 pixels into this band and the text lines start 52 pixels into it,
        // so the band is far taller than the three text lines of 24 alone need.
        const int top = 720 - 136;
        expected.fillRect({0, top, 720, 720}, kBand);
        drawControllerHints(expected, font, {{0, L"Capture"}, {1, L"Exit"}, {2, L"Filter"}, {3, L"UI"}}, family, 720,
                            top + 3, 2.0);
        const bool ps = family == PadFamily::PlayStation;
        drawHints(expected, font,
                  {std::wstring(L"Sticks Fly / Look   ") + (ps ? L"L2 / R2" : L"LT / RT") + L" Down / Up",
                   std::wstring(ps ? L"Share" : L"View") + L" + D-pad L/R: DOF   D-pad L/R: Zoom",
                   std::wstring(L"D-pad Up Grid   D-pad Down Torch   ") + (ps ? L"R3" : L"Right stick") + L" Reset roll"},
                  top + 52, 24, 2.0);
        expectSamePicture(target, expected, ps ? "photo-pad-playstation" : "photo-pad-xbox");
    }
}

}  // namespace
}  // namespace morvath
