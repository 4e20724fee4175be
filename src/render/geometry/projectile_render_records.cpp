/*
 * Decides whether a projectile record is drawn and with what size, reach and colours. Both readers
 * return their default result, still marked invalid, at the first test that fails, and set valid
 * last. The drawing gate in the image is tested before the object is touched. Colours go through
 * litColour, which scales the bytes of a light record, and fixed colours stand in when the level
 * has too few records.
 */
#include "render/geometry/projectile_render_records.h"

#include <algorithm>

#include "original/image/difficulty.h"
#include "original/image/image_layout.h"
#include "original/level/level_header.h"
#include "original/projectiles/projectile_record.h"
#include "world/lighting/light_record.h"

namespace morvath {

namespace {

using L = ProjectileRenderLayout;
using original::PlayerControlMemory;
using original::ProjectileRecordView;
namespace ProjectileType = original::ProjectileType;

// Only this exact gate value lets objects be drawn; other nonzero values do not.
constexpr std::uint8_t kDrawObjects = 1;
constexpr std::uint8_t kFlameLifetime = 16;  // ages 1..15 are drawn
constexpr std::uint16_t kHardest = 2;
constexpr std::uint8_t kUnlit = 160;

bool objectsDrawn(PlayerControlMemory image) { return image.read8(original::layout::kRenderGate) == kDrawObjects; }

// Light record `index`'s lent colour, lit channel by channel with the three scales.
Rgb litColour(PlayerControlMemory image, std::uint32_t index) {
    const std::uint32_t bytes =
        original::LevelHeaderView(image).lightTable() + LightRecord::kSize * index + L::kLitColourBytes;
    // Each channel has its own scale word in the image, read afresh on each call, so a change
    // there tints flames and trails at once.
    return {litChannel(image.read32(L::kRedScale), image.read8(bytes)),
            litChannel(image.read32(L::kGreenScale), image.read8(bytes + 1)),
            litChannel(image.read32(L::kBlueScale), image.read8(bytes + 2))};
}

}  // namespace

std::uint8_t litChannel(std::uint32_t scale, std::uint8_t byte) {
    // In 64 bits: a product past 32 bits saturates at 255 rather than wrapping to a dark colour.
    return static_cast<std::uint8_t>(std::min<std::uint64_t>(std::uint64_t{scale} * byte / L::kScaleDivisor, 255));
}

FlameSprite readFlameSprite(PlayerControlMemory image, std::uint32_t object, std::uint32_t seed) {
    FlameSprite flame;
    if (!objectsDrawn(image)) return flame;
    const ProjectileRecordView record(image, object);
    if (record.type() != ProjectileType::kFlame) return flame;
    // A flame's life byte counts its age: the sprite shrinks as it grows.
    const std::uint8_t age = record.life();
    // Also keeps the size formula below positive, since it would reach 0 at age 16.
    if (age == 0 || age >= kFlameLifetime) return flame;

    // Red stays at 250 whatever the light; record 0 supplies only green and blue.
    flame.red = 250;
    flame.green = flame.blue = kUnlit;
    if (original::LevelHeaderView(image).lightCount() != 0) {
        const Rgb lit = litColour(image, 0);
        flame.green = lit.g;
        flame.blue = lit.b;
    }
    // Size falls from 150 at age 1 to 130 at age 3, drops to 72 at age 4 and ends at 6 at age 15.
    flame.size = (32.0 - 2.0 * age) * (age < 4 ? 5.0 : 3.0);
    // The low three bits pick one of eight frames: seed 13 gives frame 5.
    flame.frame = seed & 7;
    flame.valid = true;
    return flame;
}

ProjectileTrail readProjectileTrail(PlayerControlMemory image, std::uint32_t object) {
    ProjectileTrail trail;
    if (!objectsDrawn(image)) return trail;
    const ProjectileRecordView record(image, object);
    const std::uint8_t type = record.type();
    if (original::readDifficulty(image) == kHardest) return trail;
    const bool pistol = type == ProjectileType::kPistolShot;
    const bool autogun = type == ProjectileType::kAutogunShot;
    if (!pistol && !autogun && type != ProjectileType::kCarbineShot && type != ProjectileType::kEnemyShot) return trail;

    const original::ProjectileVectorView position = record.position();
    const original::ProjectileVectorView velocity = record.velocity();
    trail.startX = position.x(), trail.startY = position.y(), trail.startZ = position.z();
    const int shift = pistol ? 1 : 0;  // the pistol's trail reaches half a tick ahead
    // Adding happens in int and the cast brings it back to 16 bits, so an end past 32767 wraps
    // around. For the pistol a velocity of 101 adds 50.
    trail.endX = static_cast<std::int16_t>(trail.startX + (velocity.x() >> shift));
    trail.endY = static_cast<std::int16_t>(trail.startY + (velocity.y() >> shift));
    trail.endZ = static_cast<std::int16_t>(trail.startZ + (velocity.z() >> shift));

    Rgb a{kUnlit, kUnlit, kUnlit};
    Rgb b{255, 255, 255};
    // Records 0 and 1 are both read, so one light is not enough; with fewer than two the grey and
    // white above stay.
    if (original::LevelHeaderView(image).lightCount() >= 2) {
        a = litColour(image, 0);
        b = litColour(image, 1);
    }
    trail.endColour = b;
    // Each weapon blanks different channels at the start of the trail. With the fallback colours
    // the pistol starts at (255, 255, 0), the carbine at (0, 160, 255), the autogun at (0, 255,
    // 255) and the enemy shot at (160, 0, 0).
    switch (type) {
        case ProjectileType::kPistolShot: trail.startColour = {b.r, b.g, 0}; break;
        case ProjectileType::kCarbineShot: trail.startColour = {0, a.g, b.b}; break;
        case ProjectileType::kAutogunShot: trail.startColour = {0, b.g, b.b}; break;
        // The type test above has already turned away the rest, so only the enemy shot gets here.
        default: trail.startColour = {a.r, 0, 0}; break;  // the enemy shot
    }
    trail.width = autogun ? 2 : 1;
    trail.valid = true;
    return trail;
}

}  // namespace morvath
