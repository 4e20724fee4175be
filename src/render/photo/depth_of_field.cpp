/*
 * Blurs a frame by averaging each pixel with samples around it, over a radius set by how far its
 * depth lies from the depth at the centre. The sizes are checked first, since the lookups after
 * that are unchecked. Index tables then map frame pixels to depth samples, and the colours are
 * read from a copy while the results go into the caller's buffer.
 */
#include "render/photo/depth_of_field.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace morvath {

namespace {

constexpr double kFarthest = 65535.0;
constexpr int kTaps = 16;
constexpr double kGoldenAngle = 2.3999631;
constexpr double kMaxBlurAt720Lines = 14.0;

struct Tap {
    double x, y;
};

std::array<Tap, kTaps> spiralTaps() {
    std::array<Tap, kTaps> taps{};
    for (int k = 0; k < kTaps; ++k) {
        const double angle = k * kGoldenAngle;
        // The square root spreads the taps evenly over the disc's area instead of crowding the
        // middle. Radii run from about 0.18 for the first tap to 0.98 for the last, so the blur
        // radius is nearly the true reach.
        const double radius = std::sqrt((k + 0.5) * 0.0625);
        taps[k] = {std::cos(angle) * radius, std::sin(angle) * radius};
    }
    return taps;
}

double validDepth(float d) {
    // The negated comparison also catches NaN, which would otherwise spread into the blur radius.
    if (!(d > 0.0f) || !std::isfinite(d)) return kFarthest;
    return std::min(static_cast<double>(d), kFarthest);
}

int clampedRound(double v, int last) {
    return static_cast<int>(std::clamp(std::round(v), 0.0, static_cast<double>(last)));
}

}  // namespace

void applySoftwareDepthOfField(std::span<std::uint32_t> pixels, int width, int height, std::span<const float> depth,
                               int depthWidth, int depthHeight, double strength) {
    if (!(strength > 0.0) || width <= 0 || height <= 0 || depthWidth <= 0 || depthHeight <= 0) return;
    if (pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) return;
    if (depth.size() != static_cast<std::size_t>(depthWidth) * static_cast<std::size_t>(depthHeight)) return;

    // Which depth-buffer column and row each frame column and row reads.
    std::vector<std::size_t> depthColumn(static_cast<std::size_t>(width));
    std::vector<std::size_t> depthRow(static_cast<std::size_t>(height));
    for (std::uint64_t j = 0; j < depthColumn.size(); ++j) {
        depthColumn[j] = std::min<std::uint64_t>(j * depthWidth / width, depthWidth - 1);
    }
    for (std::uint64_t i = 0; i < depthRow.size(); ++i) {
        // Rows are stored already multiplied by depthWidth, so a lookup is one addition. With 720
        // frame rows over 360 depth rows, row 719 reads depth row 359.
        depthRow[i] = std::min<std::uint64_t>(i * depthHeight / height, depthHeight - 1) * depthWidth;
    }
    const auto depthAt = [&](int j, int i) { return validDepth(depth[depthRow[i] + depthColumn[j]]); };

    const double focus = depthAt(width / 2, height / 2);
    // Taps must see unblurred colours; reading from pixels would mix in results already written
    // above and to the left.
    const std::vector<std::uint32_t> source(pixels.begin(), pixels.end());
    static const std::array<Tap, kTaps> taps = spiralTaps();
    const double maxBlur = height * (strength * kMaxBlurAt720Lines) / 720.0;

    for (int i = 0; i < height; ++i) {
        for (int j = 0; j < width; ++j) {
            const double d = depthAt(j, i);
            // The difference is relative to the larger depth, with a floor of 256 so that small
            // gaps close to the camera stay mild. Subtracting 0.04 leaves a sharp zone around the
            // focus. With focus 1000 and depth 2000 the spread is 0.96, which gives a radius of
            // 13.44 when maxBlur is 14.
            const double spread = std::abs(d - focus) / std::max(256.0, std::max(focus, d)) * 2.0 - 0.04;
            const double blur = std::clamp(spread, 0.0, 1.0) * maxBlur;
            if (blur < 0.5) continue;
            const std::size_t at = static_cast<std::size_t>(i) * width + j;
            std::uint32_t r = source[at] >> 16 & 0xFF, g = source[at] >> 8 & 0xFF, b = source[at] & 0xFF;
            std::uint32_t count = 1;
            for (const Tap& tap : taps) {
                // Taps past the border repeat the edge pixels.
                const int tj = clampedRound(tap.x * blur + j, width - 1);
                const int ti = clampedRound(tap.y * blur + i, height - 1);
                // For a depth of 2000, taps nearer than 1700 are dropped. The pixel itself is
                // counted beforehand, so count is at least 1.
                if (0.85 * d > depthAt(tj, ti)) continue;  // a nearer surface does not bleed onto this one
                const std::uint32_t p = source[static_cast<std::size_t>(ti) * width + tj];
                r += p >> 16 & 0xFF, g += p >> 8 & 0xFF, b += p & 0xFF;
                ++count;
            }
            const auto mean = [count](std::uint32_t sum) {
                return static_cast<std::uint32_t>(std::lround(static_cast<double>(sum) / count));
            };
            pixels[at] = (source[at] & 0xFF000000u) | mean(r) << 16 | mean(g) << 8 | mean(b);
        }
    }
}

}  // namespace morvath
