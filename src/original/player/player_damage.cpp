/*
 * Applies damage to the player and runs the player's status update. A hit passes the pause and
 * hypo checks, then takes from armour or, if there is none, from health, and a loss of health
 * leads to the pain reaction and perhaps death. An accepted hit starts a pause that blocks further
 * ones until the status update has counted it down, so the two depend on each other. Sounds and
 * further routines go out through the hook chain, while timers and flags live in the image. A
 * table makes the same functions reachable by routine id.
 */
#include "original/player/player_damage.h"

#include <array>

#include "original/image/image_layout.h"
#include "original/player/carried_loot.h"
#include "original/runtime/random_state.h"

namespace morvath::original {

namespace {

using L = CarriedLootLayout;

// Globals only the status routine reads.
constexpr std::uint32_t kStatusCondition = 644412;        // u8: the second status text shows
constexpr std::uint32_t kStatusFlagsByte = 658356;        // u8, bit 0x20: the first status text may show
constexpr std::uint32_t kPlayerStateFlagsLow = layout::kPlayerStateFlags + 2;  // u8, bit 1: the first status text may show
constexpr std::uint32_t kModeMessageDone = 658630;        // u8
constexpr std::uint32_t kModeMessagePending = 658631;     // u8: 1 puts up the fourth text
constexpr std::uint32_t kStatusTexts = 4167908;           // 4 × u32 image offsets of status texts
constexpr std::uint32_t kFrameByteCopy = 2321557;         // u8, copied from kFrameByteSource every frame
constexpr std::uint32_t kFrameByteSource = 4172063;       // u8
constexpr std::uint32_t kModeMessageTrigger = 4098285;    // u8
constexpr std::uint32_t kModeMessageDismiss = 4098313;    // u8

constexpr std::uint32_t kNoArgument = 0xFFFFFFFF;         // -1 as a routine argument
constexpr std::uint32_t kFullVolume = 0x3FFF;
constexpr std::uint16_t kKickStrength = 128;
constexpr std::uint16_t kArmourSoundKind = 3;

bool modeFlagSet(PlayerControlMemory mem) { return mem.read8(layout::kNonCampaignModeFlag) != 0; }

PlayerControlResult call(PlayerControlMemory mem, const OriginalHook& chain, std::uint32_t routine,
                         std::uint32_t a0 = 0, std::uint32_t a1 = 0, std::uint32_t a2 = 0) {
    return chain(mem, routine, a0, a1, a2);
}

// Counts a tick timer down by one where it is not 0; true when it has just reached 0.
bool countDown(PlayerControlMemory mem, std::uint32_t address) {
    // Zero is left alone, so the timer does not wrap to 65535 and its end is reported once: 2
    // becomes 1 and answers false, 1 becomes 0 and answers true.
    const std::uint16_t value = mem.read16(address);
    if (value == 0) return false;
    mem.write16(address, static_cast<std::uint16_t>(value - 1));
    return value == 1;
}

PlayerControlResult runSetPlayerDamageKind(const HookCall& c) {
    c.mem.write16(layout::kLastDamageKind, static_cast<std::uint16_t>(c.a0));
    return 0;
}
PlayerControlResult runMarkPlayerHurtEvent(const HookCall& c) {
    if (modeFlagSet(c.mem)) c.mem.write16(layout::kPlayerEventWord, 4);
    return 0;
}
PlayerControlResult runMarkPlayerDeathEvent(const HookCall& c) {
    if (modeFlagSet(c.mem)) c.mem.write16(layout::kPlayerEventWord, 5);
    return 0;
}
PlayerControlResult runApplyPlayerDamage(const HookCall& c) {
    applyPlayerDamage(c.mem, c.chain, c.a0, c.a1);
    return 0;
}
PlayerControlResult runApplyPlayerDamageWithKick(const HookCall& c) {
    applyPlayerDamageWithKick(c.mem, c.chain, c.a0, c.a1, c.a2);
    return 0;
}
PlayerControlResult runPlayerPainReaction(const HookCall& c) {
    playerPainReaction(c.mem, c.chain);
    return 0;
}
PlayerControlResult runUpdatePlayerStatus(const HookCall& c) {
    // The status texts go out through a copy of the layer's next chain.
    const OriginalHook next = c.chain;
    // The fifth argument is dropped, as the hook call has room for three. Coordinates are widened
    // with their sign, so -8 goes out as 0xFFFFFFF8.
    const StatusTextCallback text = [next](PlayerControlMemory& mem, std::uint32_t offset, std::int16_t x,
                                           std::int16_t y, std::uint8_t) {
        next(mem, kRoutineDrawStatusText, offset, static_cast<std::uint32_t>(std::int32_t{x}),
             static_cast<std::uint32_t>(std::int32_t{y}));
    };
    updatePlayerStatus(c.mem, c.chain, text);
    return 0;
}

// Every routine id this layer answers.
constexpr std::array<HookEntry, 9> kPlayerDamageTable = {{
    {kRoutineSetPlayerDamageKind, runSetPlayerDamageKind},
    {kRoutineMarkPlayerHurtEvent, runMarkPlayerHurtEvent},
    {kRoutineMarkPlayerDeathEvent, runMarkPlayerDeathEvent},
    {kRoutineApplyPlayerDamage, runApplyPlayerDamage},
    {kRoutineApplyPlayerDamageMarked, runApplyPlayerDamage},  // the damage sets the marker itself
    {kRoutineApplyPlayerDamageAlias, runApplyPlayerDamage},
    {kRoutineApplyPlayerDamageWithKick, runApplyPlayerDamageWithKick},
    {kRoutinePlayerPainReaction, runPlayerPainReaction},
    {kRoutineUpdatePlayerStatus, runUpdatePlayerStatus},
}};

}  // namespace

OriginalHook withPlayerDamageRuntime(const OriginalHook& next) { return makeHookLayer(kPlayerDamageTable, next); }

void applyPlayerDamage(PlayerControlMemory mem, const OriginalHook& chain, std::uint32_t amount, std::uint32_t kind) {
    const CarriedLoot loot(mem);
    // Written before the checks, so even a hit that is then refused leaves the marker set.
    mem.write32(layout::kDamageMarker, 0xFFFFFFFF);
    if (mem.readI16(layout::kDamagePause) != 0 || loot.hypoTimer() != 0) return;

    const auto hit = static_cast<std::int16_t>(amount);
    const std::uint16_t armour = loot.armour();
    mem.write16(layout::kLastDamageKind, static_cast<std::uint16_t>(kind));
    // Armour is judged before the hit, so the blow that uses up the last of it still makes the
    // armour sound.
    std::uint32_t sound = (static_cast<std::uint16_t>(kind) == kArmourSoundKind && armour > 0) ? kSoundArmourHit : 0;

    // The cheat skips only the losses; the damage kind, the armour sound and the pause still
    // apply.
    if (!(mem.read8(layout::kCheatFlags) & layout::kCheatNoDamage)) {
        if (armour != 0) {
            // Armour takes the whole hit and passes nothing on: 10 armour against a hit of 25
            // gives -15, stored as 0, and health is unchanged.
            const auto left = static_cast<std::int16_t>(armour - hit);
            loot.setArmour(left < 1 ? std::uint16_t{0} : static_cast<std::uint16_t>(left));
        } else {
            loot.setHealth(static_cast<std::int16_t>(loot.health() - hit));
            // Runs after the loss because it picks its cue from the new health, which may still be
            // below 0 here.
            playerPainReaction(mem, chain);
            if (modeFlagSet(mem)) mem.write16(layout::kPlayerEventWord, 4);
            if (loot.health() < 1) {
                mem.write32(layout::kPlayerStateFlags, mem.read32(layout::kPlayerStateFlags) | kPlayerDead);
                loot.setHealth(0);
                // Overwrites the 4 written above, so a fatal hit leaves 5.
                if (modeFlagSet(mem)) mem.write16(layout::kPlayerEventWord, 5);
            }
            sound = kSoundHurt;
        }
    }
    mem.write16(layout::kDamagePause, modeFlagSet(mem) ? kModeDamagePauseTicks : kDamagePauseTicks);
    if (sound != 0) call(mem, chain, kRoutinePlaySound, sound, kNoArgument, kFullVolume);
}

void applyPlayerDamageWithKick(PlayerControlMemory mem, const OriginalHook& chain, std::uint32_t amount,
                               std::uint32_t direction, std::uint32_t kind) {
    const CarriedLoot loot(mem);
    // Kept for comparison: a hit that was refused or taken by armour leaves health equal and gives
    // no kick. Health 5 against a hit of 10 ends at 0 and does kick.
    const std::int16_t health = loot.health();
    applyPlayerDamage(mem, chain, amount, kind);
    if (loot.health() != health) {
        loot.setWord(L::kViewKickDirection, static_cast<std::uint16_t>(direction));
        loot.setWord(L::kViewKickStrength, kKickStrength);
    }
}

void playerPainReaction(PlayerControlMemory mem, const OriginalHook& chain) {
    const std::int16_t health = CarriedLoot(mem).health();
    std::uint32_t pain = 0;
    if (health < 1) {
        // Three of the four possible values go on to cue 23; the fourth stays silent.
        if ((nextRandom(mem) & 3) == 0) return;
        pain = 23;
    } else if (health <= 15) {
        // No draw is made for health 1 to 15, so this cue is certain.
        pain = 9;
    } else if ((nextRandom(mem) & 15) > 4) {
        // Values 5 to 15 lead here, 11 of 16, and the lowest bit of a second draw then decides
        // between cue 12 and silence.
        if ((nextRandom(mem) & 1) == 0) return;
        pain = 12;
    } else {
        pain = (nextRandom(mem) & 1) ? 5 : 36;
    }
    call(mem, chain, kRoutineSoundCue, pain);
}

void updatePlayerStatus(PlayerControlMemory mem, const OriginalHook& chain, const StatusTextCallback& text) {
    const CarriedLoot loot(mem);
    const bool modeFlag = modeFlagSet(mem);
    mem.write8(kFrameByteCopy, mem.read8(kFrameByteSource));

    // These four run down with no report at zero; hits get through again once both the damage
    // pause and the hypo timer are 0.
    for (const std::uint32_t timer : {L::kImageOffset + L::kHypoTimer, layout::kDamagePause,
                                      L::kImageOffset + L::kNoise, L::kImageOffset + L::kBootsTimer}) {
        countDown(mem, timer);
    }
    for (const std::uint32_t timer : {L::kShoulderLampTimer, L::kNightVisionTimer}) {
        // True only on the update that takes the timer from 1 to 0, so flag, routine and sound
        // come once per run.
        if (countDown(mem, L::kImageOffset + timer)) {
            mem.write32(layout::kPlayerStateFlags, mem.read32(layout::kPlayerStateFlags) | kPlayerItemTimerEnded);
            call(mem, chain, kRoutineItemTimerEnded, 1);
            call(mem, chain, kRoutinePlaySoundOnce, kSoundItemTimerEnded, kNoArgument, kFullVolume);
        }
    }

    // The gate is sampled once, and the later tests in this update use that value even if a
    // routine called below changes it.
    const bool rendering = mem.read8(layout::kRenderGate) == 1;
    if (rendering) call(mem, chain, kRoutineFrameStatusA);
    call(mem, chain, kRoutineFrameStatusB);

    PlayerControlMemory view = mem;
    auto show = [&](std::uint32_t slot, std::int16_t x, std::int16_t y) {
        text(view, mem.read32(kStatusTexts + 4 * slot), x, y, 0);
    };
    if ((mem.read8(kPlayerStateFlagsLow) & 0x02) && !(mem.read8(layout::kPlayerStateFlags) & 0x80) &&
        (mem.read8(kStatusFlagsByte) & 0x20) && rendering) {
        show(0, 132, 44);
    }
    // Only y depends on the mode: 231 while the mode flag is set, 8 otherwise.
    if (mem.read8(kStatusCondition) != 0 && rendering) show(1, 8, modeFlag ? 231 : 8);
    // This text needs the flag to be exactly 1, while modeFlag holds for any value but 0.
    if (loot.batteries() != 0 && rendering && mem.read8(layout::kNonCampaignModeFlag) == 1) show(2, 80, 231);

    if (modeFlag && rendering) {
        if (mem.read8(kModeMessagePending) == 1) {
            const std::uint32_t message = mem.read32(kStatusTexts + 12);
            const std::uint32_t width = call(mem, chain, kRoutineTextWidth, message);
            // Centres the text on x 160: a width of 100 starts at 110, and so does 101, as the
            // half is rounded down.
            text(view, message, static_cast<std::int16_t>(160 - static_cast<std::int32_t>(width / 2)), 100, 0);
            if (mem.read8(kModeMessageTrigger) != 0) {
                mem.write32(layout::kPlayerStateFlags, mem.read32(layout::kPlayerStateFlags) | kPlayerModeMessageShown);
                mem.write8(kModeMessageDone, 1);
                mem.write8(kModeMessagePending, 0);
                call(mem, chain, kRoutineModeMessageA, 7);
                call(mem, chain, kRoutineModeMessageB);
                call(mem, chain, kRoutineModeMessageC);
            }
            // Dismissing alone takes the text down without setting the done byte or calling the
            // message routines.
            if (mem.read8(kModeMessageDismiss) != 0) mem.write8(kModeMessagePending, 0);
        }
        call(mem, chain, kRoutineModeFrame);
    }
    // Called whether or not this update rendered anything.
    call(mem, chain, kRoutineFrameEnd);
}

}  // namespace morvath::original
