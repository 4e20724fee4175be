#pragma once
// A co-op level on the host: a Scene on the synthetic installation with level 111 loaded, an
// audio engine on a scripted device whose sound requests are recorded, and a co-op runtime on
// fake platform objects (its session never starts a program), attached to the level.
//
//   CoopLevel level;                  // beginLevel with skipLoot, both players on the start
//   level.runtime.activatePlayer(1);  // the guest is in the Scene now

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "coop/runtime/kelvarin_coop_runtime.h"
#include "fixtures/game_data_installation.h"
#include "fixtures/service_doubles.h"
#include "fixtures/temp_root.h"
#include "original/image/image_layout.h"
#include "platform/audio/scripted_audio_device.h"
#include "platform/net/fake_channel.h"
#include "platform/system/clock.h"
#include "platform/system/fake_child_process.h"
#include "scene/scene.h"

namespace morvath::coop::testing {

struct CoopLevelOptions {
    bool skipLoot = true;
    CoopLevelLoot loot{};
    std::array<std::int32_t, 2> weapons{};
    std::uint32_t runMode = 0;
};

class CoopLevel {
public:
    explicit CoopLevel(const CoopLevelOptions& options = {})
        : scene(ScenePlatform{}, SceneServices{nullptr, &menus, &modes, [] {
                                                   return std::make_unique<KelvarinAudio>(
                                                       std::make_unique<plat::ScriptedAudioDevice>(plat::AudioDeviceScript{}));
                                               }}),
          runtime(scene, CoopRuntimePlatform{{&channels, &launcher, &clock, "MorvathCoopTransport"}, {}}) {
        fixtures::writeGameData(root);
        scene.root = root.path();
        scene.menu.userRoot = root.path();
        scene.menu.dataRoot = root.path();
        scene.levelPath = fixtures::gameLevelPath(root, "111");
        scene.load(false);
        scene.audio->cueHook = [this](const KelvarinAudio::ReplayCue& cue) { cues.push_back(cue); };
        runtime.runMode = options.runMode;
        runtime.beginLevel(options.skipLoot, options.loot, options.weapons);
        runtime.state = kCoopStatePlaying;
    }
    CoopLevel(const CoopLevel&) = delete;
    CoopLevel& operator=(const CoopLevel&) = delete;

    original::PlayerControlMemory image() { return scene.image(); }
    std::vector<std::uint8_t> imageBytes() { return {scene.mappedGameData.bytes().begin(), scene.mappedGameData.bytes().end()}; }

    // Puts the active player at (x, z) and stashes it, so its location entry shows it there.
    void placeActive(std::int16_t x, std::int16_t z) {
        scene.player.x = x;
        scene.player.z = z;
        runtime.stashPlayer();
    }
    // Puts player p at (x, z) with `health`, and makes player 0 active again.
    void place(std::uint32_t p, std::int16_t x, std::int16_t z, std::int16_t health = 100) {
        runtime.activatePlayer(p);
        image().write16(original::layout::kCarriedLoot + original::CarriedLootLayout::kHealth,
                        static_cast<std::uint16_t>(health));
        placeActive(x, z);
        runtime.activatePlayer(0);
    }

    fixtures::TempRoot root;
    fixtures::RecordingMenuScreens menus;
    fixtures::RecordingGameModes modes;
    plat::FakePrivateChannels channels;
    plat::FakeChildLauncher launcher;
    plat::ManualClock clock;
    Scene scene;
    KelvarinCoopRuntime runtime;
    std::vector<KelvarinAudio::ReplayCue> cues;
};

}  // namespace morvath::coop::testing
