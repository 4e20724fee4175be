#pragma once
// What the renderer draws for a flying object of the image's projectile list: a flame particle
// becomes a square sprite, a bullet a two-coloured trail. Both are pure readers of the image; a
// record that is simply not drawn is reported by valid = false, and every read goes through the
// image's bounds-checked accessors (std::out_of_range outside it). Colours come from the level's
// first two light records, so flames and tracers pick up the level's lighting.

#include <cstdint>

#include "original/image/player_control_memory.h"
#include "render/canvas.h"

namespace morvath {

// Image words only these readers use.
struct ProjectileRenderLayout {
    // Colour scales of red, green and blue (u32 each): a lit channel is scale × byte / 3072.
    static constexpr std::uint32_t kRedScale = 638756;
    static constexpr std::uint32_t kGreenScale = 638760;
    static constexpr std::uint32_t kBlueScale = 638764;
    static constexpr std::uint32_t kScaleDivisor = 3072;
    // The colour a light record lends: its bytes 4, 5 and 6 (red, green, blue).
    static constexpr std::uint32_t kLitColourBytes = 4;
};

struct FlameSprite {
    double size = 0;        // half the side of the square sprite, world units
    std::uint32_t frame = 0;  // animation frame 0..7
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool valid = false;
};

struct ProjectileTrail {
    std::int16_t startX = 0, startY = 0, startZ = 0;  // the object's position
    std::int16_t endX = 0, endY = 0, endZ = 0;        // one tick ahead (half a tick for the pistol)
    Rgb startColour;
    Rgb endColour;
    std::uint32_t width = 1;  // 2 for the autogun: drawn as a double line
    bool valid = false;
};

// One lit channel: min(scale × byte / 3072, 255).
std::uint8_t litChannel(std::uint32_t scale, std::uint8_t byte);

// The flame particle at `object` (type 3, age 1..15) while flames are drawn. `seed` picks the
// animation frame; the frame composer passes a per-object value that changes every frame.
FlameSprite readFlameSprite(original::PlayerControlMemory image, std::uint32_t object, std::uint32_t seed);

// The trail of the bullet at `object` (types 0, 2, 4 and 5; none on the hardest difficulty).
ProjectileTrail readProjectileTrail(original::PlayerControlMemory image, std::uint32_t object);

}  // namespace morvath
