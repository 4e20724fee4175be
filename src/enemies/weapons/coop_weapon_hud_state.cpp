/*
 * Turns the weapon HUD state into its fixed little-endian record and back, and checks its ranges.
 * The two byte helpers do no bounds checks of their own and rely on encode's fixed array and
 * decode's length test. Neither encode nor decode calls validate, so a receiver has to do that
 * before using the values.
 */
#include "enemies/weapons/coop_weapon_hud_state.h"

#include <stdexcept>

namespace morvath {

namespace {

[[noreturn]] void invalid() { throw std::runtime_error("Invalid co-op HUD state"); }

void put32(std::array<std::uint8_t, CoopWeaponHudState::kSize>& out, std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t get32(std::span<const std::uint8_t> in, std::size_t at) {
    // The top byte is widened to unsigned first, because shifted 24 places as an int it could
    // reach the sign bit. Bytes 2C 01 00 00 give 300.
    return in[at] | (in[at + 1] << 8) | (in[at + 2] << 16) | (std::uint32_t{in[at + 3]} << 24);
}

}  // namespace

void CoopWeaponHudState::validate() const {
    // The fields are unsigned, so upper bounds are enough. A reload of 300 passes and 301 fails.
    if (weapon > kLastWeapon || animationState > kLastAnimationState || trackerStep > kLastTrackerStep ||
        reloadTicks >= kReloadTickLimit) {
        invalid();
    }
}

std::array<std::uint8_t, CoopWeaponHudState::kSize> CoopWeaponHudState::encode() const {
    // Zeroed at the start, so the padding bytes are the same in each record.
    std::array<std::uint8_t, kSize> out{};
    put32(out, kWeapon, weapon);
    put32(out, kAnimationState, animationState);
    put32(out, kFrameGroup, frameGroup);
    put32(out, kAnimationProgram, animationProgram);
    put32(out, kRounds, rounds);
    put32(out, kReloadTicks, reloadTicks);
    put32(out, kTrackerStep, trackerStep);
    put32(out, kTickCount, tickCount);
    put32(out, kTrackerPause, trackerPause);
    put32(out, kTrackerDelay, trackerDelay);
    out[kFlameLoop] = flameLoop;
    return out;
}

CoopWeaponHudState CoopWeaponHudState::decode(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != kSize) invalid();
    CoopWeaponHudState h;
    h.weapon = get32(bytes, kWeapon);
    h.animationState = get32(bytes, kAnimationState);
    h.frameGroup = get32(bytes, kFrameGroup);
    h.animationProgram = get32(bytes, kAnimationProgram);
    h.rounds = get32(bytes, kRounds);
    h.reloadTicks = get32(bytes, kReloadTicks);
    h.trackerStep = get32(bytes, kTrackerStep);
    h.tickCount = get32(bytes, kTickCount);
    h.trackerPause = get32(bytes, kTrackerPause);
    h.trackerDelay = get32(bytes, kTrackerDelay);
    h.flameLoop = bytes[kFlameLoop];
    return h;
}

}  // namespace morvath
