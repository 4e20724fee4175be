// A stand-in for the co-op transport program, for tests of the game's side. It keeps the channel
// contract (start command first; invitation, status, connected and error reports; peer kinds
// relayed both ways, in order) but sends the peer frames in the clear: the invitation goes over
// TCP as the first frame and the host compares it in constant time.
//
// COOP_STAND_IN_MODE picks a fault a test wants to see the game or its self-check catch:
//   silent                 never connects to the channel
//   wrong-client           a process it starts connects in its place
//   no-invite              hosts without ever reporting an invitation
//   busy-wording           reports an occupied port without the words "already in use"
//   accept-bad-invite      a host that lets in any invitation
//   reorder                swaps each two consecutive frames from its game before relaying them
//   silent-peer-loss       neither reports nor ends when the teammate goes away
//   exit-after-connect     ends right after reporting the connection
//   peer-frame-before-102  hands its game a peer frame before reporting the connection
//   huge-status            reports an 8 MiB status text with line breaks after the invitation
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/net/private_channel.h"
#include "platform/net/readiness.h"
#include "platform/net/tcp.h"
#include "platform/system/child_process.h"
#include "transport/byte_queue.h"
#include "transport/channel_frame.h"
#include "transport/invitation.h"
#include "transport/start_command.h"

namespace {

using namespace morvath;
using transport::ChannelFrame;
using transport::ChannelFrameReader;

constexpr std::uint32_t kKindInvite = 0;  // on TCP only: the joiner's invitation, the host's "OK"

[[noreturn]] void idleUntilKilled() {
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

bool acceptsFromGame(std::uint32_t kind) { return transport::isPeerKind(kind) || kind == transport::kKindStart; }
bool acceptsFromPeer(std::uint32_t kind) { return transport::isPeerKind(kind) || kind == kKindInvite; }

bool sameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

// One stream with its reader and its queue of bytes to send.
struct Link {
    std::unique_ptr<plat::ByteStream> stream;
    ChannelFrameReader reader;
    transport::ByteQueue out;
    bool closed = false;

    explicit Link(ChannelFrameReader::KindFilter filter) : reader(filter) {}

    void send(std::uint32_t kind, std::span<const std::uint8_t> payload) {
        out.append(transport::channelFrameHeader(kind, static_cast<std::uint32_t>(payload.size())));
        out.append(payload);
    }
    void pump() {
        while (!closed && !out.empty()) {
            const plat::StreamResult sent = stream->send(out.view());
            if (sent.status == plat::StreamStatus::wouldBlock) break;
            if (sent.status != plat::StreamStatus::ok) closed = true;
            else out.consume(sent.bytes);
        }
        std::vector<std::uint8_t> chunk(65536);
        while (!closed) {
            const plat::StreamResult got = stream->receive(chunk);
            if (got.status == plat::StreamStatus::wouldBlock) break;
            if (got.status != plat::StreamStatus::ok) closed = true;
            else reader.append({chunk.data(), got.bytes});
        }
    }
    // Waits up to `ms` for this link (and `other`, if any) to have something to do.
    void wait(int ms, Link* other = nullptr) {
        plat::ReadinessWatch watches[2] = {{stream->readinessHandle(), true, !out.empty()}, {}};
        if (other && other->stream) watches[1] = {other->stream->readinessHandle(), true, !other->out.empty()};
        plat::waitForReadiness(watches, ms);
    }
    // Sends everything queued, waiting as needed.
    void drain() {
        while (!closed && !out.empty()) {
            pump();
            wait(10);
        }
    }
};

class StandIn {
public:
    StandIn(std::unique_ptr<plat::ByteStream> channel, std::string mode) : game_(acceptsFromGame), mode_(std::move(mode)) {
        game_.stream = std::move(channel);
    }

    int run() {
        ChannelFrame frame;
        while (!nextFrame(game_, frame)) {
            if (game_.closed) return 0;
            game_.wait(50);
        }
        if (frame.kind != transport::kKindStart) return report(transport::kKindError, "No start command"), 2;
        const std::optional<transport::StartCommand> command = transport::parseStartCommand(
            std::string_view(reinterpret_cast<const char*>(frame.payload.data()), frame.payload.size()));
        if (!command) return report(transport::kKindError, "Invalid start command"), 2;
        const bool connected = command->role == transport::StartCommand::Role::host
                                   ? host(command->port)
                                   : join(command->address, command->port, command->invitation);
        if (!connected) {
            if (game_.closed) return 0;
            game_.drain();
            return 1;
        }
        if (mode_ == "peer-frame-before-102") report(transport::kKindSnapshot, "early");
        report(transport::kKindConnected, "Connected");
        if (mode_ == "exit-after-connect") {
            game_.drain();
            return 0;
        }
        return relay();
    }

private:
    void report(std::uint32_t kind, std::string_view text) { game_.send(kind, bytesOf(text)); }

    // The next whole frame of a link; false while none is complete. An invalid stream closes it.
    static bool nextFrame(Link& link, ChannelFrame& frame) {
        link.pump();
        switch (link.reader.next(frame)) {
        case ChannelFrameReader::Step::frame: return true;
        case ChannelFrameReader::Step::invalid: link.closed = true; return false;
        case ChannelFrameReader::Step::needMore: return false;
        }
        return false;
    }

    // Waits up to `ms` for a frame from the teammate.
    bool peerFrame(ChannelFrame& frame, int ms) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!nextFrame(*peer_, frame)) {
            if (peer_->closed || std::chrono::steady_clock::now() > deadline) return false;
            peer_->wait(20);
        }
        return true;
    }

    bool host(std::uint16_t port) {
        plat::TcpFault fault = plat::TcpFault::none;
        std::unique_ptr<plat::TcpListener> listener = plat::listenTcp(port, fault);
        if (!listener) {
            const std::string text = "Port " + std::to_string(port) +
                                     (mode_ == "busy-wording" ? " is taken" : " already in use");
            report(transport::kKindError, text);
            return false;
        }
        transport::initialiseCrypto();
        const std::string invitation = transport::makeInvitation();
        if (mode_ != "no-invite") report(transport::kKindInvitation, invitation);
        report(transport::kKindStatus, "Waiting for teammate");
        if (mode_ == "huge-status") {
            std::string huge(transport::kMaxChannelPayload, 'x');
            huge[10] = '\n';
            report(transport::kKindStatus, huge);
        }
        for (;;) {
            game_.pump();
            if (game_.closed) return false;
            std::unique_ptr<plat::ByteStream> stream = listener->accept();
            if (!stream) {
                plat::ReadinessWatch watches[2] = {{listener->readinessHandle(), true, false},
                                                   {game_.stream->readinessHandle(), true, !game_.out.empty()}};
                plat::waitForReadiness(watches, 50);
                continue;
            }
            peer_.emplace(acceptsFromPeer);
            peer_->stream = std::move(stream);
            ChannelFrame offer;
            const bool offered = peerFrame(offer, 5000) && offer.kind == kKindInvite;
            const std::string_view text(reinterpret_cast<const char*>(offer.payload.data()),
                                        offered ? offer.payload.size() : 0);
            if (offered && (sameText(text, invitation) || mode_ == "accept-bad-invite")) {
                peer_->send(kKindInvite, bytesOf("OK"));
                return true;
            }
            peer_.reset();  // a wrong invitation: that connection goes, the port stays open
        }
    }

    bool join(const std::string& address, std::uint16_t port, const std::string& invitation) {
        plat::TcpFault fault = plat::TcpFault::none;
        if (!plat::isIpv4Address(address)) return report(transport::kKindError, "Invalid host address"), false;
        std::unique_ptr<plat::ByteStream> stream = plat::connectTcp(address, port, 5000, fault);
        if (!stream) return report(transport::kKindError, "Cannot reach the host"), false;
        peer_.emplace(acceptsFromPeer);
        peer_->stream = std::move(stream);
        peer_->send(kKindInvite, bytesOf(invitation));
        ChannelFrame answer;
        if (!peerFrame(answer, 5000) || answer.kind != kKindInvite)
            return report(transport::kKindError, "Invitation rejected"), false;
        return true;
    }

    int relay() {
        std::optional<std::pair<std::uint32_t, std::vector<std::uint8_t>>> held;
        for (;;) {
            ChannelFrame frame;
            while (nextFrame(game_, frame)) {
                if (!transport::isPeerKind(frame.kind)) continue;
                if (mode_ == "reorder") {
                    if (!held) {
                        held.emplace(frame.kind, std::vector<std::uint8_t>(frame.payload.begin(), frame.payload.end()));
                        continue;
                    }
                    peer_->send(frame.kind, frame.payload);
                    peer_->send(held->first, held->second);
                    held.reset();
                    continue;
                }
                peer_->send(frame.kind, frame.payload);
            }
            if (game_.closed) return 0;
            while (nextFrame(*peer_, frame))
                if (transport::isPeerKind(frame.kind)) game_.send(frame.kind, frame.payload);
            if (peer_->closed) {
                if (mode_ == "silent-peer-loss") idleUntilKilled();
                report(transport::kKindError, "Teammate disconnected");
                game_.drain();
                return 1;
            }
            game_.wait(20, &*peer_);
        }
    }

    Link game_;
    std::optional<Link> peer_;
    std::string mode_;
};

}  // namespace

int main(int argc, char** argv) {
    using namespace morvath;
    if (argc == 4 && std::string_view(argv[3]) == "connect-in-its-place") {
        // The impostor holds the channel until the game closes it.
        std::unique_ptr<plat::ByteStream> channel = plat::connectPrivateChannel(argv[1]);
        std::uint8_t byte = 0;
        for (plat::StreamStatus status = plat::StreamStatus::ok;
             channel && (status == plat::StreamStatus::ok || status == plat::StreamStatus::wouldBlock);
             status = channel->receive({&byte, 1}).status) {
            plat::ReadinessWatch watch {channel->readinessHandle(), true, false};
            plat::waitForReadiness({&watch, 1}, 100);
        }
        return 0;
    }
    if (argc != 3) return 2;
    const char* chosen = std::getenv("COOP_STAND_IN_MODE");
    const std::string mode = chosen != nullptr ? chosen : "";
    if (mode == "silent") idleUntilKilled();
    if (mode == "wrong-client") {
        plat::HostChildLauncher launcher;
        const std::vector<std::string> arguments {argv[1], argv[2], "connect-in-its-place"};
        std::unique_ptr<plat::ChildProcess> impostor = launcher.start(argv[0], arguments);
        idleUntilKilled();
    }
    std::unique_ptr<plat::ByteStream> channel;
    for (int attempt = 0; !(channel = plat::connectPrivateChannel(argv[1])); ++attempt) {
        if (attempt == 700) return 2;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return StandIn(std::move(channel), mode).run();
}
