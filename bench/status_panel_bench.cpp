// Speed of composing the status panel, as the frame composer asks for it once per drawn frame:
// the carbine with rounds, clips, grenades, armour and health above 100 on the synthetic panel.

#include <benchmark/benchmark.h>

#include "fixtures/weapons_rig.h"

namespace {

using namespace morvath;

void composeStatusPanelPerFrame(benchmark::State& state) {
    fixtures::WeaponsRig rig;
    rig.own(0xFF);
    rig.weapons.selectWeapon(kCarbine);
    rig.setWord(kWeaponTable[kCarbine].roundsWord, 57);
    rig.setWord(kWeaponTable[kCarbine].clipsWord, 2);
    rig.weapons.refreshRounds();
    rig.setWord(WeaponComponentLayout::kHealth, 150);
    rig.setWord(WeaponComponentLayout::kArmour, 40);
    rig.setWord(WeaponComponentLayout::kGrenades, 3);
    for (int i = 0; i < 10; ++i) rig.setWord(WeaponComponentLayout::kOverHundredBars + 2 * i, 10);
    for (auto _ : state) {
        const SpriteImage& panel = rig.weapons.composeStatusPanel();
        benchmark::DoNotOptimize(panel.pixels.data());
    }
    state.counters["opaque pixels"] = rig.weapons.panelOpaquePixels;
}
BENCHMARK(composeStatusPanelPerFrame);

}  // namespace
