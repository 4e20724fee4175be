// The enemies as sprites (and, in co-op, the other player as a HANDLER), and the weapon in hand.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "frame/frame_work.h"
#include "original/animation/animation_state.h"
#include "original/combat/combat_routines.h"
#include "original/enemies/enemy_record.h"
#include "render/gpu/gpu_renderer.h"

namespace morvath {
namespace {

// The spare enemy record that stands for the other co-op player, and what it is made of.
struct PartnerRecord {
    static constexpr std::uint32_t kAddress = 0x31E200;
    static constexpr std::uint8_t kHandlerKind = 14;
    static constexpr std::uint32_t kSequenceTable = 639996;
    static constexpr std::uint32_t kSourceAddress = 0x31F000;
    static constexpr std::uint16_t kSpriteScale = 2304;
    static constexpr std::int32_t kRaise = 32;
    // Has to equal kMirrorBit, which addEnemies tests in the same flags byte.
    static constexpr std::uint8_t kMirrored = 0x20;
};

constexpr std::uint8_t kMirrorBit = 0x20;  // of the animation's flags byte (record +182)

// Writes the other player into the spare record, facing and walking as seen from the eye; returns
// its address.
std::uint32_t placePartner(const GameFrame& frame, std::uint32_t frameCounter) {
    const Scene& scene = frame.scene;
    // Role 0 picks entry 1 and role 1 picks entry 0.
    const CoopPlayerLocation& other = scene.coopPlayers[1 - (scene.coopLocalRole & 1)];
    const original::PlayerControlMemory image = frame.image;
    using EL = original::EnemyRecordLayout;
    using AL = original::AnimationStateLayout;
    const std::uint32_t r = PartnerRecord::kAddress;
    // Cleared first so that no animation state or mirror flag from the previous frame survives.
    // The fields set below must be in place before startAnimationSequence, which is handed only
    // the record's address.
    for (std::uint32_t i = 0; i < EL::kSize; i += 4) image.write32(r + i, 0);
    const std::int16_t x = other.x;
    const std::int16_t z = other.z;
    image.write16(r + EL::kX, static_cast<std::uint16_t>(x));
    image.write16(r + EL::kY, static_cast<std::uint16_t>(other.y + PartnerRecord::kRaise));
    image.write16(r + EL::kZ, static_cast<std::uint16_t>(z));
    image.write8(r + EL::kKind, PartnerRecord::kHandlerKind);
    image.write32(r + EL::kSequenceTable, PartnerRecord::kSequenceTable);
    image.write32(r + EL::kAnimation + AL::kSourceAddress, PartnerRecord::kSourceAddress);
    image.write16(r + EL::kAnimation + AL::kSpriteScale, PartnerRecord::kSpriteScale);

    // Which of its eight views faces the eye.
    const double bearing = std::atan2(frame.camera.x - x, z - frame.camera.z) * 4096.0 / (2.0 * std::numbers::pi);
    // The second remainder makes negative differences positive: yaw 100 against bearing 300 gives
    // -200 and then 3896.
    const std::int32_t d = ((static_cast<std::int32_t>(other.yaw) - static_cast<std::int32_t>(bearing)) % 4096 + 4096) % 4096;
    // Adding 256, half a sector, centres each view on its direction: a difference of 200 still
    // gives view 0, while 300 gives view 1.
    const std::int32_t octant = ((d + 256) % 4096) >> 9;
    // True for differences from 2304 to 3839, which are views 5 to 7. These reuse views 3 to 1
    // flipped: 3000 is view 6 and plays sequence 2 mirrored.
    const bool mirrored = (d + 1792) % 4096 < 1536;
    if (mirrored) image.write8(r + EL::kAnimation + AL::kFlags, PartnerRecord::kMirrored);
    const std::int32_t sequence = std::min(mirrored ? 8 - octant : octant, 4);
    original::startAnimationSequence(image, r, static_cast<std::int16_t>(sequence));
    // The record starts afresh each frame, so the walk is replayed from its first pose. Each pose
    // lasts six frames and four make a cycle: frame 13 takes two steps.
    for (std::uint32_t step = (frameCounter / 6) % 4; step > 0; --step)
        original::stepAnimation(image, r + EL::kAnimation);
    return r;
}

}  // namespace

// Handles the active enemies and the partner's record alike, as addresses in one list. Each
// visible one goes straight to the renderer or, in software, into sprites_, which composeGameFrame
// draws right after this call.
void FrameComposer::addEnemies(GameFrame& frame) {
    Scene& scene = frame.scene;
    // Emptied before the early return below, so that the caller never draws the sprites of an
    // earlier frame.
    sprites_.clear();
    list_.clear();
    if (scene.enemies) scene.enemies->activeEnemyList(list_);
    const CoopPlayerLocation& other = scene.coopPlayers[1 - (scene.coopLocalRole & 1)];
    if (scene.coopSessionActive && other.present()) list_.push_back(placePartner(frame, frameCounter));
    // Sprite images come from this object, so without it not even the partner can be drawn.
    if (!scene.enemies) return;
    KelvarinEnemies& enemies = *scene.enemies;

    const double f = frame.camera.focalLength;
    const double roll = consoleAngleRadians(frame.camera.roll);
    for (const std::uint32_t address : list_) {
        if (address == enemies.latchedLeaper) continue;  // drawn on the player's face by the HUD
        const original::EnemyRecord record(frame.image, address);
        double x = record.x(), y = record.y(), z = record.z();
        if (frame.interpolate) {
            const auto previous = scene.enemyStarts.find(address);
            // An enemy without a recorded start is drawn at its current position.
            if (previous != scene.enemyStarts.end()) {
                x = previous->second.x + (x - previous->second.x) * frame.t;
                y = previous->second.y + (y - previous->second.y) * frame.t;
                z = previous->second.z + (z - previous->second.z) * frame.t;
            }
        }
        const RenderVertex at = frame.transform.apply(x, y, z);
        // Has to come before the scale and pivot, which divide by this depth.
        if (at.z < kNearPlane) continue;
        const SpriteImage& sprite = enemies.enemySprite(address);
        if (sprite.empty()) continue;
        const original::AnimationStateView animation = record.animation();
        // The stored scale is in 256ths: 2304 at focal length 160 and depth 1440 gives 1, one
        // screen pixel per sprite pixel.
        const double scale = animation.spriteScale() * (f / at.z) / 256.0;
        const bool mirror = (animation.flags() & kMirrorBit) != 0;
        // Flips the image about its pivot and not about its own middle. With width 40 and x -10 it
        // covers -10 to 30, and mirrored it starts at -30 and covers -30 to 10.
        const double offsetX = mirror ? -static_cast<double>(sprite.width) - sprite.x : sprite.x;
        const double pivotX = frame.width / 2.0 + at.x * f / at.z;
        // World height grows upward and rows grow downward, hence the minus. The pivot is passed
        // on together with the roll, apart from the top left corner.
        const double pivotY = frame.height / 2.0 - at.y * f / at.z;
        const double left = pivotX + offsetX * scale;
        const double top = pivotY + sprite.y * scale;
        if (frame.renderer != nullptr) {
            frame.renderer->addSprite(sprite.pixels, sprite.width, sprite.height, static_cast<float>(left),
                                      static_cast<float>(top), static_cast<float>(scale), static_cast<float>(at.z),
                                      mirror, static_cast<float>(roll), static_cast<float>(pivotX),
                                      static_cast<float>(pivotY));
        } else {
            sprites_.push_back({sprite.pixels, static_cast<int>(sprite.width), static_cast<int>(sprite.height), left, top,
                                scale, at.z, mirror, roll, pivotX, pivotY});
        }
    }
}

void FrameComposer::drawWeapon(GameFrame& frame, const SpriteLayer& layer) {
    Scene& scene = frame.scene;
    // Set before the early returns, so -1 remains when no weapon is drawn this frame.
    scene.weaponLowestRow = -1;
    if (scene.photo.active || scene.player.health == 0) return;
    const SpriteImage& weapon = scene.weapons.currentFrameImage();
    if (weapon.empty()) return;
    const double s = frame.height / 240.0;
    // Weapon offsets are in units of a screen 240 high. At height 480, with amplitude 1 and phase
    // π/2, the swing is 6 pixels to the right.
    const double left = frame.width / 2.0 + weapon.x * s + frame.camera.bobAmplitude * std::sin(frame.camera.bobPhase) * 3.0 * s;
    // Measured from the bottom edge: a y of -80 at height 480 puts the top at row 320.
    const double top = frame.height + weapon.y * s;
    scene.weaponLowestRow = drawScaledImage(layer, weapon.pixels, static_cast<int>(weapon.width),
                                            static_cast<int>(weapon.height), left, top, s);
}

}  // namespace morvath
