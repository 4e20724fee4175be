#pragma once
// A co-op host and its guest on the synthetic installation's level 111, without a transport: the
// host plays the level with both players, the guest has taken the host's first snapshot of the
// run. The fuzz program applies its inputs on this guest; the seed maker writes the host's later
// snapshots, each a delta from what the guest holds here.

#include <cstdint>
#include <memory>
#include <vector>

#include "coop/codec/coop_packet.h"
#include "coop/runtime/host_snapshot.h"
#include "coop/runtime/kelvarin_coop_runtime.h"
#include "fixtures/game_data_installation.h"
#include "fixtures/service_doubles.h"
#include "fixtures/temp_root.h"
#include "platform/audio/scripted_audio_device.h"
#include "platform/net/fake_channel.h"
#include "platform/system/clock.h"
#include "platform/system/fake_child_process.h"
#include "scene/scene.h"

namespace morvath::fuzz {

inline constexpr std::uint32_t kRigRunSerial = 1;

class HostSnapshotRig {
public:
    HostSnapshotRig() {
        fixtures::writeGameData(root);
        for (Scene* scene : {&hostScene, &guestScene}) {
            scene->root = root.path();
            scene->menu.dataRoot = root.path();
            scene->levelPath = fixtures::gameLevelPath(root, "111");
            scene->load(false);
        }
        host.beginLevel(true, {}, {});
        host.runActive = true;
        host.state = coop::kCoopStatePlaying;
        host.runSerial = kRigRunSerial;
        guest.applyHostSnapshot(coop::buildHostSnapshot(host));
        imageBaseline = host.hostImageBaseline;
        lightBaseline = host.hostLightBaseline;
    }
    HostSnapshotRig(const HostSnapshotRig&) = delete;
    HostSnapshotRig& operator=(const HostSnapshotRig&) = delete;

    // `steps` host steps with both players moving, turning and shooting.
    void play(int steps) {
        for (int i = 0; i < steps; ++i) {
            clock.advance(33);
            coop::PlayerInput hostInput;
            hostInput.move = static_cast<std::int16_t>(i % 40 < 20 ? 800 : -600);
            hostInput.yaw = static_cast<std::uint32_t>(i * 37) & 0xFFF;
            hostInput.buttons = i % 8 < 4 ? coop::kFireButton : 0;
            host.guestInput.tick = i + 1;
            host.guestInput.strafe = static_cast<std::int16_t>(i % 30 < 15 ? 1000 : -1000);
            host.guestInput.yaw = static_cast<std::uint32_t>(4095 - i * 23) & 0xFFF;
            host.guestInput.buttons = i % 6 < 3 ? coop::kFireButton : 0;
            host.lastGuestInputTime = clock.tickMs();
            host.hostTick(hostInput);
        }
    }
    // The host's snapshot now, as a delta from what the guest took first.
    coop::CoopPacket snapshot() {
        host.hostImageBaseline = imageBaseline;
        host.hostLightBaseline = lightBaseline;
        return coop::buildHostSnapshot(host);
    }

    fixtures::TempRoot root;
    fixtures::RecordingMenuScreens menus;
    fixtures::RecordingGameModes modes;
    plat::FakePrivateChannels channels;
    plat::FakeChildLauncher launcher;
    plat::ManualClock clock{1000};
    Scene hostScene{ScenePlatform{}, services()};
    Scene guestScene{ScenePlatform{}, services()};
    coop::KelvarinCoopRuntime host{hostScene, {{&channels, &launcher, &clock, "none"}, {}}};
    coop::KelvarinCoopRuntime guest{guestScene, {{&channels, &launcher, &clock, "none"}, {}}};
    std::vector<std::uint8_t> imageBaseline;  // the host's, when the guest took its first snapshot
    std::vector<std::uint8_t> lightBaseline;

private:
    SceneServices services() {
        return SceneServices{nullptr, &menus, &modes, [] {
                                 return std::make_unique<KelvarinAudio>(
                                     std::make_unique<plat::ScriptedAudioDevice>(plat::AudioDeviceScript{}));
                             }};
    }
};

}  // namespace morvath::fuzz
