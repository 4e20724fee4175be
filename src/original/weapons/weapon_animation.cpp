/*
 * Drives the player's weapon animation from words in the memory image and keeps nothing of its own
 * between calls. Selecting a weapon stores its number, table and sprite source, then starts the
 * program of state 0. A start loads the animation record from the program and steps it once. The
 * update steps that same record, then sends sound events, the image upload and the draw through
 * the hook chain. A table address of 0 makes both the start and the animated part of the update
 * return early.
 */
#include "original/weapons/weapon_animation.h"

#include "original/animation/animation_state.h"
#include "original/image/image_layout.h"
#include "original/weapons/weapon_state.h"

namespace morvath::original {
namespace {

using W = WeaponAnimationLayout;
using A = AnimationStateLayout;

constexpr std::uint32_t kAllBits = 0xFFFFFFFF;
constexpr std::uint16_t kSilentEvent = 11;  // an event that plays its sound but reports nothing else
constexpr std::uint16_t kSpriteCentreX = 160;
constexpr std::int16_t kSpriteBaseY = 240;

// Sign-extends an i16 for a 32-bit hook argument: -2 travels as 0xFFFFFFFE, not as 0x0000FFFE.
std::uint32_t word(std::int16_t value) { return static_cast<std::uint32_t>(static_cast<std::int32_t>(value)); }

}  // namespace

void startWeaponAnimation(PlayerControlMemory mem) {
    const std::uint32_t table = mem.read32(W::kTableAddress);
    if (table == 0) return;
    const std::uint32_t entry = table + AnimationSequenceLayout::kSize * static_cast<std::uint32_t>(mem.readI16(W::kState));
    const std::uint32_t frames = mem.read32(entry + AnimationSequenceLayout::kFrameTable);
    const std::uint32_t program = mem.read32(entry + AnimationSequenceLayout::kProgram);
    const AnimationStateView anim(mem, W::kAnimation);
    const std::uint32_t a = W::kAnimation;
    const std::uint32_t sprite = anim.spriteObject();

    anim.setFrameTable(frames);
    anim.setLoopStart(program + A::kProgramFirstWord);
    anim.setProgramCounter(program + 2);
    anim.setTimer(1);
    anim.setFrameDuration(mem.read16(program + A::kProgramDuration));
    mem.write8(a + A::kSpriteByte0, 0);
    mem.write8(a + A::kSpriteByte1, mem.read8(sprite + WeaponSpriteLayout::kByte4));
    mem.write16(a + A::kSpriteSourceWord, mem.read16(anim.sourceAddress()));
    anim.setFrameRecord(0);
    mem.write8(a + A::kSpriteByte5, mem.read8(sprite + WeaponSpriteLayout::kByte4));
    mem.write16(a + A::kSpriteWord6, mem.read16(sprite + WeaponSpriteLayout::kWord0));
    anim.setLoopCounter(0);
    mem.write16(a + A::kFlags, 0);  // the flags and the byte after them
    mem.write8(a + A::kSpriteByte8, 0);
    // Forgetting the uploaded image makes the next update find a difference and upload again, even
    // if the new program opens on the same frame.
    mem.write32(sprite + WeaponSpriteLayout::kImageData, 0);

    // The timer of 1 runs out at once, so the first frame shown is the program's word 2.
    stepAnimation(mem, W::kAnimation);
}

void selectWeaponAnimation(PlayerControlMemory mem, std::uint16_t weapon) {
    // State, table and source address must all be in place before the start at the end, which
    // reads them back from memory.
    mem.write16(W::kState, 0);
    mem.write16(W::kAnimation + A::kFlags, 0);
    mem.write16(W::kWeapon, weapon);
    if (weapon >= kWeaponCount) {
        mem.write32(W::kTableAddress, 0);
    } else {
        mem.write32(W::kTableAddress, W::kAnimationTables[weapon]);
        mem.write32(W::kAnimation + A::kSourceAddress, mem.read32(W::kSpriteSources[weapon]));
    }
    startWeaponAnimation(mem);
}

void updateWeapon(PlayerControlMemory mem, const OriginalHook& hooks) {
    auto run = [&](std::uint32_t routine, std::uint32_t a0, std::uint32_t a1, std::uint32_t a2) {
        return hooks(mem, routine, a0, a1, a2);
    };
    const AnimationStateView anim(mem, W::kAnimation);
    const std::uint32_t a = W::kAnimation;

    // A gate of all ones skips both branches. Otherwise a flamethrower countdown of 1 drops to 0
    // on this tick and the idle routine runs from the next; with another weapon it runs at once.
    if (mem.read32(W::kFlameCountdownGate) != kAllBits) {
        const std::int16_t countdown = mem.readI16(W::kFlameCountdown);
        if (mem.readI16(W::kWeapon) == static_cast<std::int16_t>(WeaponId::Flamethrower) && countdown > 0) {
            mem.write16(W::kFlameCountdown, static_cast<std::uint16_t>(countdown - 1));
        } else {
            run(kRoutineFlameIdle, 0, 0, 0);
        }
    }
    // Checked after the countdown, so the flame step also runs for a weapon without an animation.
    if (mem.read32(W::kTableAddress) == 0) return;

    stepAnimation(mem, W::kAnimation);
    if (anim.hasFlag(kAnimationEvent)) {
        const std::uint16_t event = anim.eventArgument();
        run(kRoutinePlaySoundOnce, event, kAllBits, kAllBits);
        if (event != kSilentEvent) {
            run(kRoutineWeaponEventReport, event, word(mem.readI16(layout::kPlayerPosition)),
                word(mem.readI16(layout::kPlayerPosition + 4)));
        }
    }

    // Read after the event hooks, so a state written by one of them decides what follows.
    const std::int16_t state = mem.readI16(W::kState);
    if (anim.hasFlag(kAnimationStopped) && (state < W::kFirstHoldingState || state > W::kLastHoldingState)) {
        anim.setFlags(anim.flags() & ~kAnimationStopped);
        mem.write16(W::kState, 0);
        // The start steps the program itself, so state 0 already has its first frame when the
        // sprite is placed below.
        startWeaponAnimation(mem);
    }

    const std::uint32_t offsets = W::kSpriteOffsets + 4 * static_cast<std::uint32_t>(mem.readI16(W::kWeapon));
    // The sum is cut to 16 bits, which lets a stored offset act as negative: 0xFFF6 gives 160 - 10
    // = 150.
    mem.write16(a + A::kSpriteScreenX, static_cast<std::uint16_t>(kSpriteCentreX + mem.read16(offsets)));
    // The shift rounds down, so a lift of 40 raises the sprite by 2 and a lift of -1 lowers it by
    // 1.
    const auto lift = static_cast<std::int16_t>(mem.readI16(W::kSpriteLift) >> 4);
    mem.write16(a + A::kSpriteScreenY, static_cast<std::uint16_t>(kSpriteBaseY - lift + mem.read8(W::kSpriteDrop) +
                                                                  mem.read16(offsets + 2)));

    // Upload the frame's image only when it changed; a refused upload ends the update.
    const std::uint32_t colours = mem.read32(W::kColourTableAddress);
    const std::uint32_t sprite = anim.spriteObject();
    const std::uint32_t frame = anim.frameRecord();
    const std::uint32_t frameData = mem.read32(frame + 8);
    if (mem.read32(sprite + WeaponSpriteLayout::kImageData) != frameData) {
        if (run(kRoutineUploadWeaponFrame, a, 1, colours) == 0) return;
        // Byte arithmetic: 32 gives 31, while 0 wraps to 255.
        const auto left = static_cast<std::uint8_t>(mem.read8(frame + 4) - 1);
        mem.write8(a + A::kSpriteByte4, left);
        mem.write8(a + A::kSpriteByte12, left);
        // Also kept to one byte: 16 + 48 - 1 gives 63, and 200 + 64 - 1 wraps to 7.
        const auto bottom = static_cast<std::uint8_t>(mem.read8(sprite + WeaponSpriteLayout::kByte4) + mem.read8(frame + 6) - 1);
        mem.write8(a + A::kSpriteByte9, bottom);
        mem.write8(a + A::kSpriteByte13, bottom);
        // Recorded only once the upload has succeeded, so a refused one is tried again on the next
        // update.
        mem.write32(sprite + WeaponSpriteLayout::kImageData, mem.read32(frame + 8));
    }
    run(kRoutineDrawWeaponSprite, a, colours, 0);
}

}  // namespace morvath::original
