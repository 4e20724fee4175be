#include "enemies/weapons/coop_weapon_hud_state.h"
#include "seed_registry.h"

namespace morvath::fuzz {
namespace {

fixtures::Bytes encoded(const CoopWeaponHudState& h) {
    const auto bytes = h.encode();
    return {bytes.begin(), bytes.end()};
}

const SeedRegistration seeds("fuzz_coop_weapon_hud", [] {
    CoopWeaponHudState firing;
    firing.weapon = 4;
    firing.animationState = 1;
    firing.frameGroup = 0x3C0000;
    firing.animationProgram = 0x3C0018;
    firing.rounds = 57;
    firing.trackerStep = 3;
    firing.tickCount = 1234;
    firing.trackerDelay = 1;
    firing.flameLoop = 1;
    CoopWeaponHudState reloading;
    reloading.weapon = 2;
    reloading.animationState = 2;
    reloading.reloadTicks = 300;
    reloading.trackerPause = 32;
    CoopWeaponHudState tooLong = reloading;
    tooLong.reloadTicks = 301;
    return std::vector<fixtures::Bytes>{encoded(firing), encoded(reloading), encoded(tooLong), encoded({})};
});

}  // namespace
}  // namespace morvath::fuzz
