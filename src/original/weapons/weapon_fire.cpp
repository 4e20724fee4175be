#include "original/weapons/weapon_fire.h"

#include "original/image/image_layout.h"
#include "original/weapons/weapon_state.h"

namespace morvath::original {
namespace {

using L = WeaponFireLayout;

constexpr std::int16_t kShotgunKickStrength = 64;
constexpr std::int16_t kCarbineBurstStep = 128;
constexpr std::int16_t kCarbineBurstLast = 2;  // index of the third shot

// An i16 argument travels sign-extended in its 32-bit word.
std::uint32_t word(std::int16_t value) { return static_cast<std::uint32_t>(static_cast<std::int32_t>(value)); }

std::int16_t forwardSpeed(PlayerControlMemory mem) { return mem.readI16(L::kForwardSpeed); }
// Each shot of a carbine burst leaves 128 faster than the one before, in 16 bits.
std::uint32_t burstSpeed(PlayerControlMemory mem, std::int16_t shot) {
    return word(static_cast<std::int16_t>(forwardSpeed(mem) + kCarbineBurstStep * shot));
}
bool modeFlag(PlayerControlMemory mem) { return mem.read8(layout::kNonCampaignModeFlag) != 0; }
bool unlimitedAmmunition(PlayerControlMemory mem) {
    return (mem.read8(layout::kCheatFlags) & layout::kCheatUnlimitedAmmo) != 0;
}

// Spends one round of the ammunition word unless the cheat is on; returns the rounds left.
std::uint16_t spendRound(PlayerControlMemory mem, std::uint32_t ammunition) {
    if (unlimitedAmmunition(mem)) return mem.read16(ammunition);
    const auto left = static_cast<std::uint16_t>(mem.read16(ammunition) - 1);
    mem.write16(ammunition, left);
    return left;
}

PlayerControlResult run(PlayerControlMemory mem, const OriginalHook& hooks, std::uint32_t routine, std::uint32_t a0,
                        std::uint32_t a1) {
    return hooks(mem, routine, a0, a1, 0);
}

}  // namespace

void firePistol(PlayerControlMemory mem, const OriginalHook& hooks) {
    const std::uint32_t speed = word(forwardSpeed(mem));
    if (modeFlag(mem)) run(mem, hooks, kRoutineModeShotReport, speed, 0);
    if (run(mem, hooks, kRoutineSpawnPlayerProjectile, speed, 0) == 0) return;
    run(mem, hooks, kRoutineMuzzleFlash, 0, 0);
    spendRound(mem, L::kPistolRounds);
}

void fireShotgun(PlayerControlMemory mem, const OriginalHook& hooks) {
    const std::uint32_t speed = word(forwardSpeed(mem));
    if (run(mem, hooks, kRoutineSpawnPlayerProjectile, speed, 1) == 0) return;
    run(mem, hooks, kRoutineMuzzleFlash, 1, 0);
    // The kick pushes the view the opposite way of the shot.
    const auto direction = static_cast<std::uint16_t>((mem.read16(L::kViewYaw) & 4095) ^ 0x800);
    mem.write16(L::kKickDirection, direction);
    mem.write16(L::kKickStrength, kShotgunKickStrength);
    spendRound(mem, L::kShotgunShells);
}

void fireCarbine(PlayerControlMemory mem, const OriginalHook& hooks) {
    // The shot index lives in the image while the spawn runs, and is read back after each call.
    std::int16_t shot = 0;
    for (;;) {
        mem.write16(L::kCarbineShotIndex, static_cast<std::uint16_t>(shot));
        const PlayerControlResult spawned = run(mem, hooks, kRoutineSpawnPlayerProjectile, burstSpeed(mem, shot), 2);
        shot = mem.readI16(L::kCarbineShotIndex);
        if (spawned == 0) return;
        if (modeFlag(mem)) {
            run(mem, hooks, kRoutineModeShotReport, burstSpeed(mem, shot), 2);
            shot = mem.readI16(L::kCarbineShotIndex);
        }
        if (!unlimitedAmmunition(mem) && spendRound(mem, L::kCarbineRounds) == 0) return;
        if (shot >= kCarbineBurstLast) {
            mem.write16(L::kCarbineShotIndex, static_cast<std::uint16_t>(shot + 1));
            return;
        }
        ++shot;
    }
}

}  // namespace morvath::original
