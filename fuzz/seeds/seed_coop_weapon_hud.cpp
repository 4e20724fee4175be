#include "../coop_weapon_hud_input.h"
#include "enemies/weapons/coop_weapon_hud_state.h"
#include "seed_registry.h"

namespace morvath::fuzz {
namespace {

fixtures::Bytes encoded(const CoopWeaponHudState& h) {
    const auto bytes = h.encode();
    return {bytes.begin(), bytes.end()};
}

const SeedRegistration seeds("fuzz_coop_weapon_hud", [] {
    // What the guest accepts: its pistol in each state.
    CoopWeaponHudState idle;
    idle.frameGroup = hudFrameGroup(0);
    idle.animationProgram = hudProgram(0);
    idle.rounds = 15;
    idle.trackerStep = 3;
    idle.tickCount = 1234;
    idle.trackerDelay = 1;
    CoopWeaponHudState reloading = idle;
    reloading.animationState = 2;
    reloading.frameGroup = hudFrameGroup(2);
    reloading.animationProgram = hudProgram(2);
    reloading.reloadTicks = 300;
    reloading.trackerPause = 32;
    // Refused: a firing flamethrower (its bundle is missing), a launch the pistol lacks, and a
    // reload count past its bound.
    CoopWeaponHudState firing;
    firing.weapon = 4;
    firing.animationState = 1;
    firing.rounds = 57;
    firing.flameLoop = 1;
    CoopWeaponHudState launch = idle;
    launch.animationState = 3;
    launch.frameGroup = hudFrameGroup(3);
    launch.animationProgram = hudProgram(3);
    CoopWeaponHudState tooLong = reloading;
    tooLong.reloadTicks = 301;
    return std::vector<fixtures::Bytes>{encoded(idle),   encoded(reloading), encoded(firing),
                                        encoded(launch), encoded(tooLong),   encoded({})};
});

}  // namespace
}  // namespace morvath::fuzz
