#pragma once
// A co-op runtime on the synthetic installation (with its three Survival arenas and a program
// file, so the build fingerprint can be made) whose transport program the test plays: a fake
// channel, a fake child process, a hand-moved clock and a fake clipboard stand in for the system.
// The runtime's session is the real one: it starts the "transport", checks that it is the
// channel's client and frames everything as in the game.
//
//   CoopLobby host;            // level 111 loaded, no session
//   host.open();               // Host (22): the transport connects and receives its start command
//   host.connectPeer();        // the transport reports the teammate; the next pump sends the hello
//   host.peerHello();          // the teammate's valid hello: the peer is verified
//   host.fromPeer(kKindReady, u32Payload(1));
//   host.pump();

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "coop/codec/coop_packet.h"
#include "coop/runtime/kelvarin_coop_runtime.h"
#include "fixtures/arena_folder.h"
#include "fixtures/file_contents.h"
#include "fixtures/game_data_installation.h"
#include "fixtures/service_doubles.h"
#include "fixtures/temp_root.h"
#include "platform/audio/scripted_audio_device.h"
#include "platform/net/fake_channel.h"
#include "platform/system/clock.h"
#include "platform/system/fake_child_process.h"
#include "platform/system/utf8.h"
#include "platform/window/fake_clipboard.h"
#include "scene/scene.h"
#include "transport/channel_frame.h"

namespace morvath::coop::testing {

namespace tp = transport;

inline const std::string kInvitation = std::string(44, 'Q') + std::string(43, 'z') + "=";  // 88 characters
inline constexpr const char* kProfile = "/home/tester";

struct PeerFrame {
    std::uint32_t kind = 0;
    std::vector<std::uint8_t> payload;
};

inline CoopPacket helloPayload(std::uint32_t version, std::uint64_t fingerprint, std::uint32_t role) {
    CoopPacket packet;
    writeCoop(packet, version);
    writeCoop(packet, fingerprint);
    writeCoop(packet, role);
    return packet;
}
inline CoopPacket inputPayload(const PlayerInput& input) {
    CoopPacket packet;
    writeCoop(packet, input);
    return packet;
}
inline CoopPacket u32Payload(std::uint32_t value) {
    CoopPacket packet;
    writeCoop(packet, value);
    return packet;
}

class CoopLobby {
public:
    enum class Role { host, guest };

    explicit CoopLobby(Role side = Role::host)
        : scene(ScenePlatform{}, SceneServices{nullptr, &menus, &modes, [] {
                                                   return std::make_unique<KelvarinAudio>(
                                                       std::make_unique<plat::ScriptedAudioDevice>(plat::AudioDeviceScript{}));
                                               }}),
          runtime(scene, platform(*this)),
          role(side) {
        fixtures::writeGameData(root);
        for (const char* name : {"SURVIVAL", "SURVIVAL2", "SURVIVAL3"}) {
            fixtures::writeArenaFolder(root, std::filesystem::path("GameData") / name,
                                       "name=Hive\nsize=12,9\nstart=2,3\ndoor=5,0,0,1,5:1\n");
        }
        scene.root = root.path();
        scene.menu.userRoot = root.path();
        scene.menu.dataRoot = root.path();
        scene.levelPath = fixtures::gameLevelPath(root, "111");
        scene.load(false);
        scene.menu.coopHostAddress = L"127.0.0.1";
        scene.menu.pastedInvitation.assign(kInvitation.begin(), kInvitation.end());
    }
    CoopLobby(const CoopLobby&) = delete;
    CoopLobby& operator=(const CoopLobby&) = delete;

    bool host() const { return role == Role::host; }

    // Host (22) or Join (23); the transport program connects as the started process and
    // receives its start command. Again after a stop, a new session.
    void open() {
        fromGame.clear();
        ASSERT_TRUE(runtime.lobbyAction(host() ? 22 : 23));
        ASSERT_TRUE(active()) << plat::toUtf8(scene.menu.statusText);
        transport = channels.connect({launcher.latest().processId, true});
        ASSERT_TRUE(transport);
        pump();
        const std::vector<PeerFrame> frames = framesFromGame();
        ASSERT_FALSE(frames.empty());
        ASSERT_EQ(frames.front().kind, tp::kKindStart);
    }
    // The transport reports the teammate connected; the pump sends this side's hello.
    void connectPeer() {
        fromTransport(tp::kKindConnected, "Connected");
        pump();
    }
    // The teammate's valid hello arrives.
    void peerHello() {
        fromPeer(tp::kKindHello, helloPayload(kCoopProtocolVersion, runtime.buildFingerprint(), host() ? 0 : 1));
        pump();
        ASSERT_TRUE(runtime.peerVerified);
    }
    void verified() {
        open();
        connectPeer();
        peerHello();
        framesFromGame();
    }

    void fromTransport(std::uint32_t kind, std::string_view text) {
        fromPeer(kind, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    }
    void fromPeer(std::uint32_t kind, std::span<const std::uint8_t> payload) {
        std::vector<std::uint8_t> raw;
        tp::appendChannelFrame(raw, kind, payload);
        ASSERT_EQ(transport->send(raw).bytes, raw.size());
    }
    void pump() { runtime.pumpMessages(); }

    // Every whole frame the game has written to its transport since the last call.
    std::vector<PeerFrame> framesFromGame() {
        std::vector<std::uint8_t> chunk(1 << 16);
        for (;;) {
            const plat::StreamResult got = transport->receive(chunk);
            if (got.status != plat::StreamStatus::ok) break;
            fromGame.append({chunk.data(), got.bytes});
        }
        std::vector<PeerFrame> frames;
        tp::ChannelFrame frame;
        while (fromGame.next(frame) == tp::ChannelFrameReader::Step::frame) {
            frames.push_back({frame.kind, {frame.payload.begin(), frame.payload.end()}});
        }
        return frames;
    }

    bool active() { return isCoopSessionActive(*runtime.session); }
    std::string errorsLog() const {
        const auto file = root.path() / "decompilation/user/coop/errors.log";
        return std::filesystem::exists(file) ? fixtures::fileText(file) : std::string();
    }
    std::vector<std::uint8_t> imageBytes() {
        return {scene.mappedGameData.bytes().begin(), scene.mappedGameData.bytes().end()};
    }

    fixtures::TempRoot root;
    std::filesystem::path program = root.writeText("bin/kelvarin", "the game program");
    fixtures::RecordingMenuScreens menus;
    fixtures::RecordingGameModes modes;
    plat::FakePrivateChannels channels;
    plat::FakeChildLauncher launcher;
    plat::ManualClock clock{5000};
    plat::FakeClipboard clipboard;
    std::vector<std::string> sessionErrors;
    std::vector<std::string> sessionLines;
    Scene scene;
    KelvarinCoopRuntime runtime;
    Role role;
    std::unique_ptr<plat::FakeByteStream> transport;
    tp::ChannelFrameReader fromGame{[](std::uint32_t) { return true; }};

private:
    static CoopRuntimePlatform platform(CoopLobby& lobby) {
        CoopRuntimePlatform p;
        p.transport = {&lobby.channels, &lobby.launcher, &lobby.clock, lobby.program};  // any file that exists
        p.programFile = lobby.program;
        p.clipboard = &lobby.clipboard;
        p.privacy = plat::PrivacyFilter(kProfile, "tester");
        p.logSessionError = [&lobby](std::string_view text) { lobby.sessionErrors.emplace_back(text); };
        p.logSessionLine = [&lobby](std::string_view text) { lobby.sessionLines.emplace_back(text); };
        return p;
    }
};

}  // namespace morvath::coop::testing
