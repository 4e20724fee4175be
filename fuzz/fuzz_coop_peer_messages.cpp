// Peer messages as the teammate's transport delivers them to the co-op runtime's pump
// (coop_peer_input.h), in a lobby hosted or joined over a fake channel, followed by a few frame
// steps. Every message is taken or stops the session with a reason; nothing throws out of the
// pump or the frame step, and a stopped session leaves no co-op state behind in the Scene.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "coop/codec/coop_packet.h"
#include "coop/runtime/kelvarin_coop_runtime.h"
#include "coop_peer_input.h"
#include "platform/net/fake_channel.h"
#include "platform/system/clock.h"
#include "platform/system/fake_child_process.h"
#include "platform/window/fake_clipboard.h"
#include "transport/channel_frame.h"

namespace {

using namespace morvath;

void send(plat::FakeByteStream& transport, std::uint32_t kind, std::span<const std::uint8_t> payload) {
    std::vector<std::uint8_t> raw;
    transport::appendChannelFrame(raw, kind, payload);
    transport.send(raw);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::span<const std::uint8_t> input(data, size);
    // One Scene for every input, without a level: a stop's reload then fails, which the stop
    // must survive.
    static Scene scene;
    plat::FakePrivateChannels channels;
    plat::FakeChildLauncher launcher;
    plat::ManualClock clock(1000);
    plat::FakeClipboard clipboard;
    coop::CoopRuntimePlatform platform;
    platform.transport = {&channels, &launcher, &clock, "/proc/self/exe"};
    platform.clipboard = &clipboard;
    platform.logSessionError = [](std::string_view) {};
    coop::KelvarinCoopRuntime runtime(scene, platform);
    runtime.fingerprint = fuzz::kPeerFingerprint;

    const bool join = (input[0] & fuzz::kPeerJoin) != 0;
    scene.menu.coopPortText = L"27871";
    scene.menu.coopHostAddress = L"127.0.0.1";
    scene.menu.pastedInvitation = std::wstring(coop::kCoopInvitationLength, L'Q');
    runtime.lobbyAction(join ? 23 : 22);
    if (!coop::isCoopSessionActive(*runtime.session)) std::abort();
    const auto transport = channels.connect({launcher.latest().processId, true});
    runtime.pumpMessages();
    const std::string connected = "Connected";
    send(*transport, transport::kKindConnected, {reinterpret_cast<const std::uint8_t*>(connected.data()), connected.size()});
    if ((input[0] & fuzz::kPeerHelloFirst) != 0) {
        coop::CoopPacket hello;
        coop::writeCoop(hello, coop::kCoopProtocolVersion);
        coop::writeCoop(hello, fuzz::kPeerFingerprint);
        coop::writeCoop(hello, std::uint32_t{join ? 1u : 0u});
        send(*transport, transport::kKindHello, hello);
    }
    for (const fuzz::PeerMessage& message : fuzz::peerMessages(input)) send(*transport, message.kind, message.payload);

    runtime.pumpMessages();
    for (int pass = 0; pass < 3; ++pass) {
        clock.advance(16);
        runtime.frameStep(0.05, true, 1.0, -1.0, true, true);
        runtime.pumpMessages();
    }
    if (!coop::isCoopSessionActive(*runtime.session) &&
        (scene.coopSessionActive || scene.menu.coopActive || runtime.runActive || runtime.peerVerified)) {
        std::abort();  // a stopped session left co-op behind
    }
    return 0;
}
