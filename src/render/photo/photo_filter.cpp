/*
 * Recolours one pixel through its brightness alone: the channels become floats in 0..1, are
 * reduced to a luminance, and a curve chosen by the filter turns that into a new colour. Pixels of
 * equal luminance therefore come out alike whatever their hue.
 */
#include "render/photo/photo_filter.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace morvath {

namespace {

// In single precision throughout, as the shader computes it.
float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

struct Colour {
    float r, g, b;
};

// The Vantrope ramp: deep blue through violet, red and orange to near white.
constexpr std::array<Colour, 6> kVantropeRamp = {{{0.005f, 0.005f, 0.06f},
                                                  {0.10f, 0.025f, 0.48f},
                                                  {0.72f, 0.025f, 0.25f},
                                                  {1.0f, 0.18f, 0.015f},
                                                  {1.0f, 0.78f, 0.02f},
                                                  {1.0f, 1.0f, 0.90f}}};

Colour filtered(Colour in, std::uint32_t filter) {
    const float luminance = clamp01(in.b * 0.114f + (in.r * 0.299f + in.g * 0.587f));
    // An exponent below 1 lifts the midtones: 0.5 becomes about 0.61, while 0 and 1 stay put.
    const float p = std::pow(luminance, 0.72f);
    switch (filter) {
        case 1: {  // Noir
            // Steepens the contrast: p below about 0.19 turns black and above about 0.73 white.
            const float v = clamp01((p - 0.38f) * 1.85f + 0.35f);
            return {v, v, v};
        }
        case 2: {  // Phosphor
            const float q = clamp01(1.35f * std::pow(luminance, 0.58f));
            return {0.035f * q, q, 0.12f * q};
        }
        case 3: {  // CCTV
            const float c = clamp01((p - 0.32f) * 1.4f + 0.35f);
            // The added 0.035 keeps a blue tint in the shadows, so black comes out with blue 9 of
            // 255.
            return {0.3f * c, 0.82f * c, std::min(1.0f, 1.05f * c + 0.035f)};
        }
        case 4: {  // Hive Amber
            const float c = clamp01(1.18f * p);
            return {std::min(1.0f, 1.3f * c), 0.64f * c, 0.055f * c};
        }
        case 5: {  // Sepia
            const float c = clamp01((p - 0.3f) * 1.25f + 0.3f);
            return {std::min(1.0f, 1.18f * c), 0.85f * c, 0.48f * c};
        }
        // Only filter 6 arrives here, as applyPhotoFilter turns away 0 and anything past the last.
        default: {  // Vantrope Tint
            const float t = 5.0f * std::pow(luminance, 0.65f);
            // Five segments join the six stops. Luminance 0.5 gives t of about 3.19, so 19 percent
            // of the way from stop 3 to stop 4. White gives t = 5; capping k at 4 keeps k + 1
            // inside the ramp, and f = 1 then lands on the last stop.
            const int k = std::min(static_cast<int>(t), 4);
            const float f = std::min(t - static_cast<float>(k), 1.0f);
            const Colour& lo = kVantropeRamp[k];
            const Colour& hi = kVantropeRamp[k + 1];
            return {(1.0f - f) * lo.r + f * hi.r, (1.0f - f) * lo.g + f * hi.g, (1.0f - f) * lo.b + f * hi.b};
        }
    }
}

std::uint32_t byteOf(float channel) { return static_cast<std::uint32_t>(std::lround(clamp01(channel) * 255.0f)); }

}  // namespace

std::uint32_t applyPhotoFilter(std::uint32_t pixel, std::uint32_t filter) {
    // This check must stay in step with the switch in filtered, which has no case for an unchanged
    // pixel.
    if (filter < 1 || filter >= kPhotoFilterCount) return pixel;
    const Colour in{static_cast<float>(pixel >> 16 & 0xFF) / 255.0f, static_cast<float>(pixel >> 8 & 0xFF) / 255.0f,
                    static_cast<float>(pixel & 0xFF) / 255.0f};
    const Colour out = filtered(in, filter);
    return (pixel & 0xFF000000u) | byteOf(out.r) << 16 | byteOf(out.g) << 8 | byteOf(out.b);
}

}  // namespace morvath
