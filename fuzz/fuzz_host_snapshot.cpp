// A host snapshot as a peer sends it, applied by a co-op guest playing the synthetic level 111
// (host_snapshot_rig.h). Every input is taken whole or refused with an exception, and a refused
// one leaves the guest exactly as it was: image, baselines, session and player. A taken one
// leaves the guest's image equal to what the snapshot brought, but for the selected-weapon word
// the guest's weapon writes itself.
//
// The input's first four bytes are made the run serial the guest holds, so that no input loads a
// level (a load per input would leave little time for anything else; the tests load levels).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <span>
#include <string>
#include <vector>

#include "coop/codec/world_records.h"
#include "host_snapshot_rig.h"
#include "original/image/image_layout.h"

namespace {

using namespace morvath;

// What of the guest an input may change, and what the next input's outcome depends on.
struct GuestCheckpoint {
    std::vector<std::uint8_t> image, imageBaseline, lightBaseline;
    std::uint32_t appliedRunSerial = 0, runMode = 0, runArena = 0, state = 0;
    bool runActive = false, guestReady = false;
    std::int32_t predictedWeapon = -1, acknowledgedWeapon = 0;
    std::uint32_t predictionTick = 0;
    original::WorldPlayerState player;
    CoopPlayerLocation locations[2];
    std::string screen;
    bool menuOpen = false, gameInProgress = false;
    LevelLights lights;
    std::int32_t lightingBank = 0;
    CoopWeaponHudState hud;
    bool coopSessionActive = false;

    void take(fuzz::HostSnapshotRig& rig) {
        Scene& sc = rig.guestScene;
        coop::KelvarinCoopRuntime& rt = rig.guest;
        image.assign(sc.mappedGameData.bytes().begin(), sc.mappedGameData.bytes().end());
        imageBaseline = rt.guestImageBaseline;
        lightBaseline = rt.guestLightBaseline;
        appliedRunSerial = rt.appliedRunSerial;
        runMode = rt.runMode;
        runArena = rt.runArena;
        state = rt.state;
        runActive = rt.runActive;
        guestReady = rt.guestReady;
        predictedWeapon = rt.predictedWeapon;
        acknowledgedWeapon = rt.acknowledgedWeapon;
        predictionTick = rt.predictionTick;
        player = sc.player;
        locations[0] = sc.coopPlayers[0];
        locations[1] = sc.coopPlayers[1];
        screen = sc.menu.screen;
        menuOpen = sc.menu.menuOpen;
        gameInProgress = sc.menu.gameInProgress;
        lights = sc.levelLights;
        lightingBank = sc.lightingVariants.currentVariant;
        hud = sc.weapons.coopHudState();
        coopSessionActive = sc.coopSessionActive;
    }

    void put(fuzz::HostSnapshotRig& rig) const {
        Scene& sc = rig.guestScene;
        coop::KelvarinCoopRuntime& rt = rig.guest;
        sc.image().writeBytes(0, image);
        rt.guestImageBaseline = imageBaseline;
        rt.guestLightBaseline = lightBaseline;
        rt.appliedRunSerial = appliedRunSerial;
        rt.runMode = runMode;
        rt.runArena = runArena;
        rt.state = state;
        rt.runActive = runActive;
        rt.guestReady = guestReady;
        rt.predictedWeapon = predictedWeapon;
        rt.acknowledgedWeapon = acknowledgedWeapon;
        rt.predictionTick = predictionTick;
        sc.player = player;
        sc.coopPlayers[0] = locations[0];
        sc.coopPlayers[1] = locations[1];
        sc.menu.screen = screen;
        sc.menu.menuOpen = menuOpen;
        sc.menu.gameInProgress = gameInProgress;
        sc.levelLights = lights;
        sc.lightingVariants.currentVariant = lightingBank;
        if (sc.weapons.coopHudState() != hud) sc.weapons.applyCoopHudState(hud);
        sc.coopSessionActive = coopSessionActive;
    }

    // Compared in place: no copy of the 8 MiB image or its baselines per input.
    bool holds(fuzz::HostSnapshotRig& rig) const {
        const Scene& sc = rig.guestScene;
        const coop::KelvarinCoopRuntime& rt = rig.guest;
        const auto same = [](std::span<const std::uint8_t> a, const std::vector<std::uint8_t>& b) {
            return a.size() == b.size() && std::memcmp(a.data(), b.data(), b.size()) == 0;
        };
        std::uint8_t playerBytes[coop::PlayerStateRecord::kSize];
        coop::PlayerStateRecord{sc.player}.write(playerBytes);
        const std::vector<std::uint8_t> startPlayer = bytesOf(player);
        return same(sc.mappedGameData.bytes(), image) && same(rt.guestImageBaseline, imageBaseline) &&
               same(rt.guestLightBaseline, lightBaseline) && rt.appliedRunSerial == appliedRunSerial &&
               rt.runMode == runMode && rt.state == state && rt.runActive == runActive &&
               rt.guestReady == guestReady && rt.predictedWeapon == predictedWeapon &&
               rt.acknowledgedWeapon == acknowledgedWeapon && sc.weapons.coopHudState() == hud &&
               same(playerBytes, startPlayer) && sc.coopPlayers[0] == locations[0] &&
               sc.coopPlayers[1] == locations[1] && sc.menu.screen == screen && sc.menu.menuOpen == menuOpen &&
               sc.levelLights.lights == lights.lights && sc.lightingVariants.currentVariant == lightingBank &&
               sc.coopSessionActive == coopSessionActive;
    }

    static std::vector<std::uint8_t> bytesOf(const original::WorldPlayerState& state) {
        std::vector<std::uint8_t> bytes(coop::PlayerStateRecord::kSize);
        coop::PlayerStateRecord{state}.write(bytes.data());
        return bytes;
    }
};

// The guest's image and the baseline it took agree everywhere but in the selected-weapon word.
bool imageIsBaseline(fuzz::HostSnapshotRig& rig) {
    const std::span<const std::uint8_t> image = rig.guestScene.mappedGameData.bytes();
    const std::vector<std::uint8_t>& baseline = rig.guest.guestImageBaseline;
    if (image.size() != baseline.size()) return false;
    constexpr std::size_t kWord = original::layout::kSelectedWeapon;
    return std::memcmp(image.data(), baseline.data(), kWord) == 0 &&
           std::memcmp(image.data() + kWord + 2, baseline.data() + kWord + 2, image.size() - kWord - 2) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::HostSnapshotRig rig;
    static const GuestCheckpoint start = [] {
        GuestCheckpoint c;
        c.take(rig);
        return c;
    }();
    static bool changed = false;
    if (changed) start.put(rig);
    changed = false;

    std::vector<std::uint8_t> payload(data, data + size);
    if (payload.size() >= 4) {
        const std::uint32_t serial = fuzz::kRigRunSerial;
        std::memcpy(payload.data(), &serial, sizeof serial);
    }
    try {
        rig.guest.applyHostSnapshot(payload);
    } catch (const std::exception&) {
        if (!start.holds(rig)) __builtin_trap();  // refused, yet something changed
        return 0;
    }
    changed = true;
    if (rig.guest.runActive && !imageIsBaseline(rig)) __builtin_trap();  // taken, yet not whole
    return 0;
}
