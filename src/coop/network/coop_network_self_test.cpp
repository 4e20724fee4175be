/*
 * Runs the co-op network steps in a fixed order and throws at the first one that goes wrong. The
 * steps share three sessions: a_ hosts from the second step on, b_ becomes its guest in the sixth,
 * and c_ tries to take the port a_ holds. Later steps need what earlier ones left behind: the join
 * uses the invitation a_ received, and the encrypted state, the stress run and the disconnect use
 * the connection the join made. Nothing moves in a session unless it is pumped, so the waits pump
 * the sessions they concern.
 */
#include "coop/network/coop_network_self_test.h"

#include <chrono>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "coop/codec/coop_packet.h"
#include "coop/codec/state_delta.h"
#include "transport/channel_frame.h"

namespace morvath::coop {

namespace {

constexpr std::size_t kStateSize = 4194304;
constexpr std::uint64_t kLoopbackWaitMs = 15000;
constexpr std::uint64_t kStressWaitMs = 15000;
constexpr std::uint32_t kStressMessages = 120;
constexpr std::uint32_t kStressInFlight = 15;  // more sent than received
// Below the 800000 bytes of a large stress message, so after one is queued the next send waits
// until at least part of it has been written to the transport.
constexpr std::uint64_t kStressPendingLimit = 524287;
constexpr int kDisconnectPasses = 1000;

[[noreturn]] void fail(const std::string& sentence) { throw std::runtime_error(sentence); }

// Meant for one run: the steps change the sessions and do not set them back, so they can be
// neither repeated nor reordered freely.
class Check {
public:
    Check(const CoopTransportSetup& setup, const CoopNetworkSelfTestOptions& options) : setup_(setup), options_(options) {}

    // The state built by the codec step is sent again as the payload of the encrypted step. The
    // result is a constant, not a tally, so it does not follow when a step is added or removed.
    int run() {
        const std::vector<std::uint8_t> state = deltaRoundTrip();
        host();
        occupiedPort();
        hostRetries();
        negativeInvitations();
        loopbackJoin();
        encryptedState(state);
        stress();
        disconnect();
        invalidAddress();
        destroyCoopSession(c_);
        destroyCoopSession(b_);
        destroyCoopSession(a_);
        return kCoopNetworkChecks;
    }

private:
    // The new session is idle; a transport program starts only with a host or join call.
    CoopSessionOwner made() {
        CoopSessionOwner owner;
        createCoopSession(owner, setup_);
        return owner;
    }

    std::uint64_t now() const { return setup_.clock->tickMs(); }

    // Pumps the sessions and sleeps 1 ms between passes until `done` or `ms` passed.
    void pumpUntil(std::initializer_list<CoopSession*> sessions, const std::function<bool()>& done, std::uint64_t ms) {
        const std::uint64_t deadline = now() + ms;
        for (;;) {
            for (CoopSession* session : sessions) pumpCoopTransport(*session);
            // `done` is asked after the pumping and before the deadline, so success in the last
            // pass still counts. The caller is not told which of the two ended the wait and must
            // test its condition again.
            if (done() || now() > deadline) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // 1: every byte at a multiple of 127 holds its position mod 255 plus 1; four changes, each
    // encoded against the last and applied to the decoder's copy.
    static std::vector<std::uint8_t> deltaRoundTrip() {
        std::vector<std::uint8_t> state(kStateSize, 0);
        // The value lies between 1 and 255, never 0, so each of these positions differs from a
        // zeroed baseline. They lie 127 apart, more than a run bridges, so the first delta holds
        // 33027 runs of one byte.
        for (std::size_t p = 0; p < state.size(); p += 127) state[p] = static_cast<std::uint8_t>(p % 255 + 1);
        std::vector<std::uint8_t> encoderBaseline, decoderBaseline;
        // The first pass has empty baselines and therefore sends a reset. The later ones send a
        // single one-byte run, at 97, 194 and 291, which only works if both baselines kept up.
        for (std::size_t j : {0, 97, 194, 291}) {
            state[j] ^= 0x49;
            CoopPacket packet;
            encodeStateDelta(packet, state, encoderBaseline);
            CoopPacketReader reader(packet);
            applyStateDelta(reader, decoderBaseline, kStateSize);
            // The reader must stop exactly at the packet's end; bytes left over would mean that
            // the two sides disagree about the delta's length.
            if (reader.position() != reader.size()) fail("Unexpected co-op packet data");
            if (decoderBaseline != state) fail("Co-op delta round trip failed");
        }
        return state;
    }

    // 2
    void host() {
        a_ = made();
        // Made here but idle until the join step.
        b_ = made();
        if (!hostCoopSession(*a_, options_.hostPort)) fail("Co-op secure host setup failed");
        // A session that ended also stops the wait, so a failure shows its status text at once
        // instead of after the full step time.
        pumpUntil({a_.get()}, [&] { return !coopInvitationText(*a_).empty() || !isCoopSessionActive(*a_); },
                  options_.stepWaitMs);
        if (coopInvitationText(*a_).size() != 88) fail("Co-op invitation failed: " + coopStatusText(*a_));
    }

    // 3
    void occupiedPort() {
        c_ = made();
        // True even though the port is taken: the call only starts the transport program, and the
        // refusal arrives later, while pumping, as the text of the session's end.
        if (!hostCoopSession(*c_, options_.hostPort)) fail("Occupied-port fixture failed");
        pumpUntil({a_.get(), c_.get()}, [&] { return !isCoopSessionActive(*c_); }, options_.stepWaitMs);
        if (isCoopSessionActive(*c_) || !coopInvitationText(*c_).empty() ||
            coopStatusText(*c_).find("already in use") == std::string::npos)
            fail("Occupied port did not report actionable error: " + coopStatusText(*c_));
    }

    // 4: closing a host frees its port, three times over.
    void hostRetries() {
        for (int round = 0; round < 3; ++round) {
            CoopSessionOwner d = made();
            if (!hostCoopSession(*d, options_.retryPort)) fail("Host retry setup failed");
            pumpUntil({d.get()}, [&] { return !coopInvitationText(*d).empty() || !isCoopSessionActive(*d); },
                      options_.stepWaitMs);
            if (coopInvitationText(*d).size() != 88) fail("Host retry did not release port: " + coopStatusText(*d));
            // Closing stops the transport program, and the next round can only get its invitation
            // if the port was really given up.
            closeCoopSession(*d);
            destroyCoopSession(d);
        }
    }

    // 5: the host's invitation with one character changed, late and then early in it.
    void negativeInvitations() {
        for (std::size_t index : {60, 0}) {
            std::string changed = coopInvitationText(*a_);
            // The character always changes: an 'A' becomes 'B', and any other becomes 'A'. The
            // code keeps its length and must still pass the format check, so the refusal has to
            // come from the connection attempt.
            changed[index] = changed[index] == 'A' ? 'B' : 'A';
            CoopSessionOwner e = made();
            if (!joinCoopSession(*e, "127.0.0.1", options_.hostPort, changed)) fail("Negative invitation fixture failed");
            pumpUntil({a_.get(), e.get()}, [&] { return !isCoopSessionActive(*e); }, options_.stepWaitMs);
            // The refused guest must not harm the host either: a_ has to stay active and
            // unconnected, because the next step joins it with the unchanged invitation.
            if (isCoopConnected(*e) || !isCoopSessionActive(*a_) || isCoopConnected(*a_))
                fail("Invalid invitation or certificate pin accepted");
            destroyCoopSession(e);
        }
    }

    // 6
    void loopbackJoin() {
        if (!joinCoopSession(*b_, "127.0.0.1", options_.hostPort, coopInvitationText(*a_)))
            fail("Co-op secure join setup failed");
        pumpUntil({a_.get(), b_.get()},
                  [&] {
                      // Either session ending stops the wait too, so a refused join does not use
                      // up the whole 15 seconds.
                      return (isCoopConnected(*a_) && isCoopConnected(*b_)) || !isCoopSessionActive(*a_) ||
                             !isCoopSessionActive(*b_);
                  },
                  kLoopbackWaitMs);
        if (!isCoopConnected(*a_) || !isCoopConnected(*b_))
            fail("Co-op encrypted loopback failed: " + coopStatusText(*a_) + " / " + coopStatusText(*b_));
    }

    // 7
    void encryptedState(const std::vector<std::uint8_t>& state) {
        CoopPacket packet;
        writeCoopText(packet, "encrypted co-op loopback");
        if (packet.size() + state.size() > kCoopPacketLimit) fail("Co-op packet too large");
        writeCoopBytes(packet, state);
        // This only queues the message; the pumps below carry it over in pieces.
        if (!sendCoopFrame(*a_, transport::kKindSnapshot, packet)) fail("Co-op loopback queue failed");
        bool delivered = false;
        pumpUntil({a_.get(), b_.get()},
                  [&] {
                      for (const CoopMessage& message : takeCoopMessages(*b_)) {
                          if (message.kind != transport::kKindSnapshot) continue;
                          // The comparison covers the text and the state together. A mismatch
                          // throws from inside the wait.
                          if (message.payload != packet) fail("Co-op encrypted stream changed payload");
                          delivered = true;
                      }
                      return delivered;
                  },
                  options_.stepWaitMs);
        if (!delivered)
            fail("Co-op encrypted state not delivered: " + coopStatusText(*a_) + " / " + coopStatusText(*b_));
    }

    // Messages 0, 20, 40, 60, 80 and 100 have 800000 bytes, the other 114 have 463. Message 1
    // begins 17, 30, 43. Since 17 is odd, the first byte 17 * n mod 256 differs between any two of
    // the 120 messages, so a swapped pair of equal size is noticed.
    static std::vector<std::uint8_t> stressMessage(std::uint32_t n) {
        std::vector<std::uint8_t> message(n % 20 == 0 ? 800000 : 463);
        for (std::size_t i = 0; i < message.size(); ++i) message[i] = static_cast<std::uint8_t>((13 * i + 17 * n) % 256);
        return message;
    }

    // 8: 120 messages of two sizes, at most 16 in flight, each unchanged and in order.
    void stress() {
        const std::uint64_t deadline = now() + kStressWaitMs;
        std::uint32_t sent = 0, received = 0;
        while (received < kStressMessages) {
            if (now() > deadline)
                fail("Co-op stress stalled at " + std::to_string(received) + " sent=" + std::to_string(sent) +
                     " host=" + coopStatusText(*a_) + coopTransportDiagnostics(*a_) + " client=" + coopStatusText(*b_) +
                     coopTransportDiagnostics(*b_));
            pumpCoopTransport(*a_);
            pumpCoopTransport(*b_);
            // At most one message is queued per pass, and with 15 outstanding a sixteenth may
            // still go.
            if (sent < kStressMessages && sent - received <= kStressInFlight &&
                coopPendingSendBytes(*a_) <= kStressPendingLimit) {
                if (!sendCoopFrame(*a_, transport::kKindSnapshot, stressMessage(sent))) fail("Co-op stress queue failed");
                ++sent;
            }
            for (const CoopMessage& message : takeCoopMessages(*b_)) {
                // `received` is also the number of the message due next, so a lost, repeated or
                // misplaced one shows up as a mismatch here.
                const std::vector<std::uint8_t> expected = stressMessage(received);
                if (message.kind != transport::kKindSnapshot || message.payload.size() != expected.size())
                    fail("Co-op stress framing failed at " + std::to_string(received));
                if (message.payload != expected) fail("Co-op stress payload corrupted");
                ++received;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // 9: the guest goes; the host must notice within about a second.
    void disconnect() {
        closeCoopSession(*b_);
        for (int pass = 0; pass < kDisconnectPasses && isCoopConnected(*a_); ++pass) {
            pumpCoopTransport(*a_);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Only stopping a session clears its connected flag, so this passes once the host's own
        // session has ended.
        if (isCoopConnected(*a_)) fail("Co-op disconnect not detected");
    }

    // 10
    void invalidAddress() {
        CoopSessionOwner f = made();
        // The address has letters in it, so the join is refused before any transport program
        // starts.
        if (joinCoopSession(*f, "not-an-ip", kCoopDefaultPort, std::string(88, 'A')))
            fail("Invalid co-op IP/invitation accepted");
        destroyCoopSession(f);
    }

    const CoopTransportSetup& setup_;
    const CoopNetworkSelfTestOptions& options_;
    // As owners they also release the sessions when a step throws and the calls at the end of
    // run() are skipped.
    CoopSessionOwner a_, b_, c_;
};

}  // namespace

int coopNetworkSelfTest(const CoopTransportSetup& setup, const CoopNetworkSelfTestOptions& options) {
    return Check(setup, options).run();
}

}  // namespace morvath::coop
