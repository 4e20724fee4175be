/*
 * Lays photo mode's overlay onto a finished frame, reading the scene and changing only the canvas.
 * drawPhotoLayer is the way in: it blurs first, stops there during a capture, then works out one
 * Layout from the canvas size and draws flash, grid, information bar and banner in that order, so
 * later pieces cover earlier ones. The line builders work from the photo state alone. A
 * depth-of-field percentage of zero means off for the label, the slider and the blur alike.
 */
#include "frame/hud/photo_layer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "frame/hud/hud_scale.h"
#include "render/controller_hints.h"
#include "render/photo/depth_of_field.h"
#include "render/photo/photo_mode_state.h"

namespace morvath {

namespace {

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBand{2, 10, 6};
constexpr Rgb kCameraText = Rgb::fromHex(0x60FF80);
constexpr Rgb kFocusText = Rgb::fromHex(0xB8E8C0);
constexpr Rgb kSliderTrack{40, 75, 50};
constexpr Rgb kSliderFill{50, 220, 90};
constexpr Rgb kCrosshair{130, 210, 160};
constexpr Rgb kThirds{110, 190, 140};
constexpr Rgb kBannerBox{4, 18, 10};
constexpr Rgb kBannerOutline{50, 200, 100};
constexpr Rgb kBannerText = Rgb::fromHex(0x50FF60);
// The hint lines' colour: the HUD's text colour.
constexpr Rgb kHintText{190, 255, 210};

// The pad buttons the hint lines name: the one held for depth of field, the one that resets the roll.
constexpr std::uint32_t kDepthButton = 4;
constexpr std::uint32_t kResetRollButton = 8;

// The number of rows is tied to the keyboard band in drawInformationBar, which is three lines plus
// 12 pixels high; a fourth row would run off the bottom of the frame.
constexpr std::array<std::wstring_view, 3> kKeyboardHints = {
    L"WASD Fly   Space/C Up/Down   Z/X Roll   R Reset   [ ] Zoom",
    L"F Filter   G Grid   L Torch   . Step   , / DOF   Alt Mouse slider",
    L"H Hide UI   Enter Capture   Esc Exit",
};

struct Layout {
    int w = 0;
    int h = 0;
    double sigma = 1.0;  // max(1, h / 360)
    int line = 12;       // int(12 sigma)
};

// Software path: the depth of field over the finished picture.
void applyDepthOfField(Canvas& target, const SoftwareDepth& depth, std::uint32_t percent) {
    const int w = target.width();
    const int h = target.height();
    if (w <= 0 || h <= 0) return;
    const double strength = percent / 100.0;
    // The pixels are rewritten in place. The depth buffer may differ in size from the canvas, so
    // its own width and height go along with it.
    target.editPacked([&](std::span<std::uint32_t> pixels) {
        applySoftwareDepthOfField(pixels, w, h, depth.depth, depth.width, depth.height, strength);
    });
}

void drawGrid(Canvas& target, std::uint32_t grid) {
    const int w = target.width();
    const int h = target.height();
    // 0 draws nothing, 1 draws thirds, and 2 or more draws a crosshair plus a frame one twentieth
    // in from each edge.
    if (grid >= 2) {
        const Point c{w / 2, h / 2};
        // The minimums apply below 480 rows. At 720 each arm runs from 18 to 6 pixels out, leaving
        // the subject at the centre uncovered.
        const int arm = std::max(12, h / 40);
        const int gap = std::max(4, h / 120);
        target.line({c.x - arm, c.y}, {c.x - gap, c.y}, kCrosshair);
        target.line({c.x + arm, c.y}, {c.x + gap, c.y}, kCrosshair);
        target.line({c.x, c.y - arm}, {c.x, c.y - gap}, kCrosshair);
        target.line({c.x, c.y + arm}, {c.x, c.y + gap}, kCrosshair);
        target.frameRect({w / 20, h / 20, w - w / 20, h - h / 20}, kWhite);
    } else if (grid == 1) {
        for (const int x : {w / 3, 2 * w / 3}) target.line({x, 0}, {x, h}, kThirds);
        for (const int y : {h / 3, 2 * h / 3}) target.line({0, y}, {w, y}, kThirds);
    }
}

// A hint line shrunk to fit the width and centred.
void drawCentredHint(Canvas& target, const BitmapFont& font, std::wstring_view text, int y, double sigma) {
    const int w = target.width();
    // Measured at scale 1 to find the largest scale that leaves 24 pixels free: text 700 wide on a
    // 1280-pixel frame gets 1256 / 700, about 1.79, even when sigma is 2. The minimum of 1
    // prevents a division by zero for empty text.
    const int natural = std::max(1, font.textWidth(text, 1.0));
    const double scale = std::min(sigma, static_cast<double>(w - 24) / natural);
    const int width = font.textWidth(text, scale);
    font.drawLine(target, text, std::max(8, (w - width) / 2), y, scale, kHintText);
}

void drawInformationBar(Canvas& target, const Scene& scene, const Layout& l) {
    const PhotoModeState& photo = scene.photo;
    const BitmapFont& font = scene.panelFont;
    const double sigma = l.sigma;
    const int line = l.line;

    target.fillRect({0, 0, l.w, 2 * line + 12}, kBand);
    font.drawLine(target, photoCameraLine(photo), 14, 5, sigma, kCameraText);
    font.drawLine(target, photoSettingsLine(photo), 14, line + 5, sigma, kWhite);

    // Slider width: the track spans 14 to m + 14 and the panel reaches 6 pixels past it on both
    // sides. At sigma 2 that is 420 pixels, unless a narrow frame cuts it to keep 14-pixel
    // margins.
    const int m = std::min(l.w - 28, truncToInt(210 * sigma));
    const int s24 = truncToInt(24 * sigma);
    const int s27 = truncToInt(27 * sigma);
    target.fillRect({8, 2 * line + 15, m + 20, s24 + s27 + truncToInt(16 * sigma) + 18}, kBand);
    font.drawLine(target, photoDepthLine(photo), 14, 2 * line + 19, sigma, kWhite);
    if (photo.dofPercent != 0) {
        const int top = s24 + truncToInt(17 * sigma) + 18;
        const int bottom = s24 + s27 + 18;
        // With a 420-pixel track, 40% ends the fill at 14 + 168 = 182, and the knob straddles that
        // point. The cap at 100 keeps the knob from leaving the track.
        const int end = 14 + m * static_cast<int>(std::min<std::uint32_t>(photo.dofPercent, 100)) / 100;
        target.fillRect({14, top, m + 14, bottom}, kSliderTrack);
        target.fillRect({14, top, end, bottom}, kSliderFill);
        target.fillRect({end - 2, top - 2, end + 3, bottom + 2}, kSliderFill);
        font.drawLine(target, L"Focus: centre of frame", 14, bottom + truncToInt(3 * sigma), 0.85 * sigma, kFocusText);
    }

    const bool pad = scene.menu.padInputActive;
    // The pad band is taller because a row of button glyphs sits above its three text lines: 136
    // pixels against 84 at sigma 2.
    const int bandTop = pad ? l.h - truncToInt(68 * sigma) : l.h - (3 * line + 12);
    target.fillRect({0, bandTop, l.w, l.h}, kBand);
    if (!pad) {
        for (std::size_t k = 0; k < kKeyboardHints.size(); ++k) {
            drawCentredHint(target, font, kKeyboardHints[k], bandTop + static_cast<int>(k) * line + 5, sigma);
        }
        return;
    }
    const std::uint8_t family = scene.menu.padFamily;
    drawControllerHints(target, font,
                        {{PadButtonCode::South, L"Capture"},
                         {PadButtonCode::East, L"Exit"},
                         {PadButtonCode::West, L"Filter"},
                         {PadButtonCode::North, L"UI"}},
                        family, l.w, bandTop + 3, sigma);
    // Built on each draw because the button names depend on the pad family in use.
    const std::wstring lines[] = {
        L"Sticks Fly / Look   " + gamepadButtonName(PadButtonCode::LeftTrigger, family) + L" / " +
            gamepadButtonName(PadButtonCode::RightTrigger, family) + L" Down / Up",
        gamepadButtonName(kDepthButton, family) + L" + D-pad L/R: DOF   D-pad L/R: Zoom",
        L"D-pad Up Grid   D-pad Down Torch   " + gamepadButtonName(kResetRollButton, family) + L" Reset roll",
    };
    const int first = bandTop + truncToInt(26 * sigma);
    for (std::size_t k = 0; k < std::size(lines); ++k) {
        drawCentredHint(target, font, lines[k], first + static_cast<int>(k) * line, sigma);
    }
}

void drawPhotoBanner(Canvas& target, const Scene& scene, const Layout& l) {
    const PhotoModeState& photo = scene.photo;
    const BitmapFont& font = scene.panelFont;
    const int natural = std::max(1, font.textWidth(photo.bannerText, 1.0));
    // Keeping 40 pixels free leaves room for the box, which extends 14 pixels beyond the text on
    // either side.
    const double scale = std::min(static_cast<double>(l.w - 40) / natural, l.sigma);
    const int width = font.textWidth(photo.bannerText, scale);
    const int x = (l.w - width) / 2;
    const int y = truncToInt(0.3 * l.h);
    target.rectangle({x - 14, y - 6, x + width + 14, y + truncToInt(12 * scale) + 6}, kBannerOutline, kBannerBox);
    font.drawShadowedLine(target, photo.bannerText, x, y, scale, kBannerText);
}

}  // namespace

int photoRollDegrees(std::int32_t roll) {
    // The mask wraps negative and multi-turn rolls into one turn: -57 becomes 4039, rounds to 355
    // and returns -5. A roll of 4095 rounds to 360 and returns 0.
    const int degrees = static_cast<int>(std::lround((roll & 4095) * 360.0 / 4096.0));
    return degrees >= 181 ? degrees - 360 : degrees;
}

std::wstring photoCameraLine(const PhotoModeState& photo) {
    return L"PHOTO MODE   FOV " + std::to_wstring(truncToInt(photo.fov)) + L"   Roll " +
           std::to_wstring(photoRollDegrees(photo.roll)) + L"   Speed " + std::to_wstring(truncToInt(photo.speed));
}

std::wstring photoSettingsLine(const PhotoModeState& photo) {
    return L"Filter: " + std::wstring(photoFilterShortLabel(photo.filter)) + L"   Torch: " +
           (photo.fillLight ? L"ON" : L"OFF") + L"   Grid: " + std::wstring(photoGridName(photo.grid));
}

std::wstring photoDepthLine(const PhotoModeState& photo) {
    return photo.dofPercent != 0 ? L"Depth of field: " + std::to_wstring(photo.dofPercent) + L"%"
                                 : L"Depth of field: Off";
}

void drawPhotoLayer(Canvas& target, const Scene& scene, const SoftwareDepth* depth) {
    const PhotoModeState& photo = scene.photo;
    if (!photo.active) return;
    // Must come before the drawing below, or the blur would smear the interface too.
    if (depth != nullptr && photo.dofPercent != 0) applyDepthOfField(target, *depth, photo.dofPercent);
    if (photo.capturing) return;

    Layout l;
    l.w = target.width();
    l.h = target.height();
    l.sigma = std::max(1.0, l.h / 360.0);
    l.line = truncToInt(12 * l.sigma);

    if (photo.flashFrames > 0) {
        // Opacity falls with the frames left: 255 at three or more, then 170, then 85. The limit
        // is applied before narrowing to eight bits, so a larger count cannot wrap.
        target.blendColour(target.bounds(), kWhite, static_cast<std::uint8_t>(std::min<std::uint64_t>(255, 85ull * photo.flashFrames)));
    }
    drawGrid(target, photo.grid);
    // Hiding the guides removes only this bar; the grid and banner have their own conditions.
    if (photo.guidesVisible) drawInformationBar(target, scene, l);
    if (photo.bannerFrames != 0) drawPhotoBanner(target, scene, l);
}

}  // namespace morvath
