// Two real MorvathCoopTransport programs on 127.0.0.1, each started by its own session, as the
// game runs them: invitation, authentication, relaying, and the ways a connection must end.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/little_endian.h"
#include "loopback_conditions.h"
#include "platform/net/readiness.h"
#include "session_harness.h"
#include "transport/byte_queue.h"
#include "transport/handshake_admission.h"
#include "transport/invitation.h"
#include "transport/secure_link.h"

namespace morvath::coop {
namespace {

using namespace testing;

constexpr std::string_view kTampered =
    "Secure connection broken: a message from the teammate was altered, replayed or malformed";

// Neighbouring bytes differ by 13, and the seed sets the frames apart. i * 13 alone repeats every
// 256 bytes, so i >> 16 shifts the pattern by one for each 64 KiB: with seed 1, byte 0 is 17 and
// byte 65536 is 18. Blocks of 64 KiB that were swapped or sent twice therefore show up.
std::vector<std::uint8_t> patterned(std::size_t size, std::uint32_t seed) {
    std::vector<std::uint8_t> out(size);
    for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<std::uint8_t>(i * 13 + seed * 17 + (i >> 16));
    return out;
}

// What the stream brings until it closes, `limit` bytes have come, or `ms` milliseconds passed.
std::vector<std::uint8_t> receiveSome(plat::ByteStream& stream, std::size_t limit, int ms) {
    std::vector<std::uint8_t> got;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (got.size() < limit && Clock::now() < deadline) {
        std::uint8_t chunk[256];
        // Asks for no more than is still wanted, so the result cannot grow past `limit` and later
        // bytes stay in the stream for the next reader.
        const plat::StreamResult r = stream.receive({chunk, std::min(sizeof chunk, limit - got.size())});
        if (r.status == plat::StreamStatus::ok) {
            got.insert(got.end(), chunk, chunk + r.bytes);
            continue;
        }
        // A close and an error both end the loop, as does the deadline, and the bytes so far are
        // returned in each case. Callers that need to know which it was must check the size or
        // read again.
        if (r.status != plat::StreamStatus::wouldBlock) break;
        plat::ReadinessWatch watch {stream.readinessHandle(), true, false};
        // Sleeps until data comes, but at most 10 ms at a time, so the deadline is looked at again
        // soon even on a silent stream.
        plat::waitForReadiness({&watch, 1}, 10);
    }
    return got;
}

class CoopTransportProgram : public ::testing::Test {
protected:
    // Takes a new port on each call, so tests can call it again in a loop with the same two
    // sessions once the previous connection has ended.
    void connect() {
        port = freePort();
        ASSERT_TRUE(hostWithInvitation(*host, port)) << coopStatusText(*host);
        ASSERT_TRUE(joinAndConnect(*host, *guest, port)) << coopStatusText(*host) << " / " << coopStatusText(*guest);
        EXPECT_EQ(coopStatusText(*host), "Teammate connected securely");
        EXPECT_EQ(coopStatusText(*guest), "Connected securely to the host");
    }

    // Declared before the sessions because their initialisers use it. Members are destroyed in
    // reverse order, so it also outlives them.
    RealSystem system;
    CoopSessionOwner host = system.session(kTransportProgram);
    CoopSessionOwner guest = system.session(kTransportProgram);
    std::uint16_t port = 0;
};

TEST_F(CoopTransportProgram, FramesOfEveryKindAndSizeCrossBothWaysUnchangedAndInOrder) {
    connect();
    // The sizes run from an empty payload over both sides of 65536 up to 8 MiB (8388608). Nine
    // sizes share five kinds in turn, so index 5, with 65537 bytes, starts again at kind 1.
    const std::size_t sizes[] = {0, 1, 13, 65535, 65536, 65537, 1 << 20, 8388607, 8388608};
    const std::uint32_t kinds[] = {1, 2, 3, 4, 6};
    struct Direction {
        const char* name;
        CoopSession* from;
        CoopSession* to;
    } directions[] = {{"host to guest", host.get(), guest.get()}, {"guest to host", guest.get(), host.get()}};
    for (const Direction& d : directions) {
        std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> expected;
        for (std::size_t i = 0; i < std::size(sizes); ++i)
            expected.emplace_back(kinds[i % std::size(kinds)], patterned(sizes[i], static_cast<std::uint32_t>(i)));
        std::size_t sent = 0;
        std::vector<CoopMessage> received;
        const bool done = pumpUntil(
            {host.get(), guest.get()},
            [&] {
                // Sending is done inside the condition so that pumping can drain the queue between
                // frames. The limit is checked before a frame is added, so one 8 MiB frame may
                // exceed it, but the next has to wait until less than 4 MiB is pending.
                while (sent < expected.size() && coopPendingSendBytes(*d.from) < 4 * 1024 * 1024) {
                    EXPECT_TRUE(sendCoopFrame(*d.from, expected[sent].first, expected[sent].second));
                    ++sent;
                }
                for (auto& m : takeCoopMessages(*d.to)) received.push_back(std::move(m));
                // An ended receiver stops the wait at once instead of after 60 seconds. That also
                // makes `done` true, which is why the count is checked separately below.
                return received.size() >= expected.size() || !isCoopSessionActive(*d.to);
            },
            60000);
        ASSERT_TRUE(done) << d.name << ": " << received.size() << " received";
        ASSERT_EQ(received.size(), expected.size()) << d.name << ": " << coopStatusText(*d.to);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(received[i].kind, expected[i].first) << d.name << " #" << i;
            EXPECT_TRUE(received[i].payload == expected[i].second) << d.name << " #" << i << " changed";
        }
    }
    EXPECT_TRUE(isCoopConnected(*host) && isCoopConnected(*guest));
}

TEST_F(CoopTransportProgram, AChangedInvitationIsRefusedAndTheHostKeepsWaiting) {
    port = freePort();
    ASSERT_TRUE(hostWithInvitation(*host, port));
    const std::string invitation = coopInvitationText(*host);
    for (std::size_t index : {60, 0}) {
        std::string changed = invitation;
        // Swaps in 'B' for an 'A' and 'A' for anything else, so the character differs from the
        // original whatever the invitation holds.
        changed[index] = changed[index] == 'A' ? 'B' : 'A';
        auto impostor = system.session(kTransportProgram);
        ASSERT_TRUE(joinCoopSession(*impostor, "127.0.0.1", port, changed));
        ASSERT_TRUE(pumpUntil({host.get(), impostor.get()}, [&] { return !isCoopSessionActive(*impostor); }, 10000));
        EXPECT_FALSE(isCoopConnected(*impostor));
        EXPECT_EQ(coopStatusText(*impostor), "The host refused the connection; check the invitation code");
        // The condition is never true, so this simply pumps the host for 50 ms to let the refusal
        // reach its session; the result is of no interest.
        pumpUntil({host.get()}, [&] { return false; }, 50);
        EXPECT_TRUE(isCoopSessionActive(*host));
        EXPECT_FALSE(isCoopConnected(*host));
        EXPECT_EQ(coopStatusText(*host), "Refused a connection with a wrong invitation code; still waiting");
    }
    // The unchanged invitation must still work after two refusals, on the same hosting session and
    // port.
    ASSERT_TRUE(joinAndConnect(*host, *guest, port)) << coopStatusText(*guest);
}

TEST_F(CoopTransportProgram, StrangersOnTheHostPortDoNotKeepTheTeammateOut) {
    port = freePort();
    ASSERT_TRUE(hostWithInvitation(*host, port));
    std::vector<std::unique_ptr<plat::ByteStream>> strangers;
    plat::TcpFault fault {};
    const std::vector<std::uint8_t> garbage(100, 0xEE);
    for (int i = 0; i < 6; ++i) {
        strangers.push_back(plat::connectTcp("127.0.0.1", port, 2000, fault));
        ASSERT_TRUE(strangers.back());
        if (i < 2) strangers.back()->send(garbage);  // the later four only hold their connection open
        // Pumps the host for 20 ms after each stranger, so they come one after another and the
        // host has time to deal with each before the teammate joins.
        pumpUntil({host.get()}, [] { return false; }, 20);
    }
    ASSERT_TRUE(joinAndConnect(*host, *guest, port)) << coopStatusText(*host) << " / " << coopStatusText(*guest);
}

TEST_F(CoopTransportProgram, ATeammateFiftyMillisecondsAwayJoinsThroughAFloodOfIdleConnections) {
    port = freePort();
    ASSERT_TRUE(hostWithInvitation(*host, port));
    // At 1000 connections a second, each held for the default 300 ms, about 300 are open at once
    // unless the host closes them. Spread over 200 addresses that is one or two per address, so a
    // limit of four per address does not stop this crowd.
    IdleFlood flood(port, 1000);
    // The flood is in full swing before the teammate sets out.
    ASSERT_TRUE(pumpUntil({host.get()}, [&] { return flood.opened() >= 300; }, 10000)) << flood.opened();
    const int before = flood.opened();
    DelayedPath path(port, std::chrono::milliseconds(50));
    // The guest joins at the port of the delayed path, not the host's own, so every round trip
    // costs it at least 100 ms.
    ASSERT_TRUE(joinAndConnect(*host, *guest, path.port())) << coopStatusText(*host) << " / " << coopStatusText(*guest);
    EXPECT_GT(flood.opened() - before, 50) << "strangers kept coming while the teammate joined";
    // And the two play: frames cross the slow path both ways.
    ASSERT_TRUE(sendCoopFrame(*host, 3, patterned(1000, 1)));
    ASSERT_TRUE(sendCoopFrame(*guest, 4, patterned(2000, 2)));
    std::vector<CoopMessage> toGuest, toHost;
    ASSERT_TRUE(pumpUntil({host.get(), guest.get()},
                          [&] {
                              for (auto& m : takeCoopMessages(*guest)) toGuest.push_back(std::move(m));
                              for (auto& m : takeCoopMessages(*host)) toHost.push_back(std::move(m));
                              return !toGuest.empty() && !toHost.empty();
                          },
                          5000));
    EXPECT_TRUE(toGuest.front().payload == patterned(1000, 1));
    EXPECT_TRUE(toHost.front().payload == patterned(2000, 2));
}

TEST_F(CoopTransportProgram, AHostFullOfHandshakesTellsTheTeammateItIsBusy) {
    port = freePort();
    ASSERT_TRUE(hostWithInvitation(*host, port));
    // Strangers from eight addresses (four each, as many as one address may hold) each send a
    // hello the host must answer, then wait: every place is taken by a handshake under way.
    const std::optional<transport::InvitationSecret> theirs = transport::decodeInvitation(transport::makeInvitation());
    ASSERT_TRUE(theirs);
    std::vector<std::unique_ptr<plat::ByteStream>> strangers;
    for (std::size_t i = 0; i < transport::kMaxHandshakes; ++i) {
        plat::TcpFault fault {};
        strangers.push_back(plat::connectTcp("127.0.0.1", port, 2000, fault, IdleFlood::address(static_cast<int>(i / 4))));
        ASSERT_TRUE(strangers.back()) << i;
        // The hello is built from a freshly made invitation, not the host's, and its handshake
        // object is dropped right away, so a stranger cannot go on after the answer.
        const auto hello = transport::JoinerHandshake(*theirs).hello();
        ASSERT_EQ(strangers.back()->send(hello).bytes, hello.size());
    }
    for (auto& stranger : strangers) {
        // Waiting for every answer makes sure that all places are taken before the guest tries.
        // The host session is not pumped here, as its transport runs in a process of its own.
        ASSERT_EQ(receiveSome(*stranger, transport::kPublicKeySize, 5000).size(), transport::kPublicKeySize)
            << "the host answers every hello";
    }
    ASSERT_TRUE(joinCoopSession(*guest, "127.0.0.1", port, coopInvitationText(*host)));
    ASSERT_TRUE(pumpUntil({host.get(), guest.get()}, [&] { return !isCoopSessionActive(*guest); }, 10000));
    EXPECT_EQ(coopStatusText(*guest), "The host is busy with other connections; try joining again in a moment");
    EXPECT_FALSE(isCoopConnected(*host));

    // Destroying the streams gives up the strangers' places, after which the same guest session
    // can join where it was refused before.
    strangers.clear();
    ASSERT_TRUE(joinAndConnect(*host, *guest, port)) << coopStatusText(*host) << " / " << coopStatusText(*guest);
}

TEST_F(CoopTransportProgram, OneAddressHoldsAtMostFourSilentConnectionsAndOnlyForAShortTime) {
    port = freePort();
    ASSERT_TRUE(hostWithInvitation(*host, port));
    const Clock::time_point start = Clock::now();
    std::vector<std::unique_ptr<plat::ByteStream>> connections;
    for (int i = 0; i < 10; ++i) {
        plat::TcpFault fault {};
        connections.push_back(plat::connectTcp("127.0.0.1", port, 2000, fault, IdleFlood::address(0)));
        ASSERT_TRUE(connections.back()) << i;
        // One at a time, so the host takes them in this order.
        pumpUntil({host.get()}, [] { return false; }, 20);
    }
    // Each is closed by the host: the first six as the later ones took their places, with the
    // busy notice; the last four, which the address may hold, once the time for a hello is over.
    for (std::size_t i = 0; i < connections.size(); ++i) {
        const std::vector<std::uint8_t> told = receiveSome(*connections[i], 64, 10000);
        const auto closedAfter = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        std::uint8_t byte = 0;
        // receiveSome returns the same bytes whether the host closed the connection or the time
        // ran out; this further read tells the two apart.
        EXPECT_EQ(connections[i]->receive({&byte, 1}).status, plat::StreamStatus::closed) << i;
        // With ten connections and four allowed, indexes 6 to 9 are the ones that stay until the
        // time for a hello is over, and they get no notice.
        if (i >= connections.size() - transport::kMaxHandshakesPerAddress) {
            EXPECT_TRUE(told.empty()) << i;
            // Time is counted from before the first connection, so it includes the connecting of
            // all ten and can only be longer than a connection's own wait. The check is a lower
            // bound, with 100 ms of slack.
            EXPECT_GE(closedAfter.count(), static_cast<long long>(transport::kFirstMessageMs) - 100) << i;
        } else {
            EXPECT_TRUE(std::ranges::equal(told, transport::kHostBusyNotice)) << i;
        }
    }
    EXPECT_TRUE(isCoopSessionActive(*host));
}

TEST_F(CoopTransportProgram, InputsTheGameCannotJudgeAreRefusedByTheTransport) {
    const std::uint16_t closedPort = freePort();
    const std::string invitation(88, 'A');
    struct Case {
        const char* name;
        std::string address;
        std::string invitation;
        const char* status;
    } cases[] = {
        {"not an address", "999.1.1.1", invitation, "Host address is not a valid IPv4 address"},
        {"padded invitation", "127.0.0.1", invitation.substr(0, 86) + "==", "Invitation code is not valid"},
        {"nobody listening", "127.0.0.1", invitation,
         "Cannot reach the host: nothing is listening at that address and port"},
    };
    for (const Case& c : cases) {
        // The join itself must succeed in each case: the game side accepts the input, and the
        // refusal comes later, while pumping, as a status from the transport.
        ASSERT_TRUE(joinCoopSession(*guest, c.address, closedPort, c.invitation)) << c.name;
        ASSERT_TRUE(pumpUntil({guest.get()}, [&] { return !isCoopSessionActive(*guest); }, 10000)) << c.name;
        EXPECT_EQ(coopStatusText(*guest), c.status) << c.name;
    }
}

TEST_F(CoopTransportProgram, AnOccupiedPortSaysAlreadyInUseAndAClosedHostFreesIt) {
    port = freePort();
    ASSERT_TRUE(hostWithInvitation(*host, port));
    ASSERT_TRUE(hostCoopSession(*guest, port));
    ASSERT_TRUE(pumpUntil({host.get(), guest.get()}, [&] { return !isCoopSessionActive(*guest); }, 10000));
    EXPECT_NE(coopStatusText(*guest).find("already in use"), std::string::npos) << coopStatusText(*guest);
    EXPECT_EQ(coopInvitationText(*guest), "");
    // The port is taken again straight after each close, so closing must have released it by the
    // time the next host starts listening.
    for (int round = 0; round < 3; ++round) {
        closeCoopSession(*host);
        ASSERT_TRUE(hostWithInvitation(*host, port)) << "round " << round << ": " << coopStatusText(*host);
    }
}

TEST_F(CoopTransportProgram, LosingEitherSideIsReportedToTheOtherWithinASecond) {
    // Both rounds use the same two sessions; the second connect() starts from one that was stopped
    // and one that lost its teammate.
    for (bool stopHost : {false, true}) {
        connect();
        CoopSession& gone = stopHost ? *host : *guest;
        CoopSession& left = stopHost ? *guest : *host;
        const auto before = std::chrono::steady_clock::now();
        stopCoopSession(gone);  // ends its transport program with a signal
        // The wait allows 3000 ms although the limit is 1000, so a loss that is noticed late fails
        // with the time it took instead of a bare timeout.
        ASSERT_TRUE(pumpUntil({&left}, [&] { return !isCoopSessionActive(left); }, 3000));
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before);
        EXPECT_LT(took.count(), 1000) << (stopHost ? "host" : "guest") << " stopped";
        EXPECT_EQ(coopStatusText(left), "Teammate disconnected");
    }
}

// A player who leaves has the leave message reach the teammate before the connection ends, even
// though the game stops its transport right after handing it over; a stopped session has none.
TEST_F(CoopTransportProgram, ALeaveReachesTheTeammateBeforeTheConnectionEnds) {
    for (const bool leave : {true, false}) {
        for (const bool hostGoes : {false, true}) {
            SCOPED_TRACE(std::string(hostGoes ? "host" : "guest") + (leave ? " leaves" : " stops"));
            connect();
            CoopSession& gone = hostGoes ? *host : *guest;
            CoopSession& left = hostGoes ? *guest : *host;
            if (leave) {
                leaveCoopSession(gone);
            } else {
                stopCoopSession(gone);
            }
            EXPECT_FALSE(isCoopSessionActive(gone));
            ASSERT_TRUE(pumpUntil({&left}, [&] { return !isCoopSessionActive(left); }, 3000));
            // The leaving rounds come first, so a session that saw its teammate leave is later the
            // one left by a mere stop. A flag kept from the earlier connection would fail here.
            EXPECT_EQ(coopPeerLeft(left), leave);
            EXPECT_EQ(coopStatusText(left), "Teammate disconnected");
        }
    }
}

// A man in the middle on loopback: relays a joiner's connection to the host and changes one
// record of one direction: the first one long enough to be a real message (heartbeats are short).
class Interceptor {
public:
    enum class Fault { flipByte, replay };
    enum class Towards { host, joiner };

    // The listener is opened before the thread starts, so port() can be used as soon as the object
    // exists and run() finds the listener in place. Port 0 lets the system choose a free one.
    Interceptor(std::uint16_t hostPort, Fault fault, Towards towards)
        : hostPort_(hostPort), fault_(fault), towards_(towards) {
        plat::TcpFault error {};
        listener_ = plat::listenTcp(0, error);
        thread_ = std::thread([this] { run(); });
    }
    // Sets the flag before joining: run() checks it between its short waits, so the join returns
    // soon. Destroying a thread that was not joined would end the program.
    ~Interceptor() {
        stop_ = true;
        thread_.join();
    }
    std::uint16_t port() const { return listener_ ? listener_->port() : 0; }
    bool struck() const { return struck_; }

private:
    struct Leg {
        std::unique_ptr<plat::ByteStream> in;
        // Borrowed from the other leg, which owns it as its `in`, so both legs must live as long
        // as either is relayed.
        plat::ByteStream* out = nullptr;
        // `pending` holds bytes not yet split into records, `outgoing` those ready to send; what
        // the other end cannot take yet stays there for a later call.
        transport::ByteQueue pending, outgoing;
        bool watched = false;
        std::size_t handshake = 0;  // bytes before the first record
    };

    void run() {
        std::unique_ptr<plat::ByteStream> joiner;
        while (!stop_ && !joiner) {
            joiner = listener_->accept();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        plat::TcpFault error {};
        std::unique_ptr<plat::ByteStream> hostSide = joiner ? plat::connectTcp("127.0.0.1", hostPort_, 2000, error) : nullptr;
        if (!hostSide) return;
        // The raw pointer to the host side is taken before the next line moves its owner into
        // `down`; the stream itself stays where it is. The first 68 bytes from the joiner and the
        // first 64 from the host pass unaltered.
        Leg up {std::move(joiner), hostSide.get(), {}, {}, towards_ == Towards::host, 36 + 32};
        Leg down {std::move(hostSide), up.in.get(), {}, {}, towards_ == Towards::joiner, 32 + 32};
        // As soon as one leg closes, the loop ends and both streams go with their legs, so each
        // end sees its connection close.
        while (!stop_ && relay(up) && relay(down)) {
            // The write interest is crosswise: what `down` still has to send goes out on the
            // stream that `up` reads. It is asked for just while something is waiting, since an
            // idle socket is nearly always writable and would end every wait at once.
            plat::ReadinessWatch watches[2] = {{up.in->readinessHandle(), true, !down.outgoing.empty()},
                                               {down.in->readinessHandle(), true, !up.outgoing.empty()}};
            plat::waitForReadiness(watches, 5);
        }
    }

    // Moves what arrived on one leg to the other, altering the chosen record; false once closed.
    bool relay(Leg& leg) {
        std::uint8_t chunk[65536];
        for (;;) {
            const plat::StreamResult got = leg.in->receive(chunk);
            if (got.status == plat::StreamStatus::wouldBlock) break;
            if (got.status != plat::StreamStatus::ok) return false;
            leg.pending.append({chunk, got.bytes});
        }
        // The opening bytes may come in pieces: if 50 of 68 have arrived, they go on now and 18
        // remain to be passed by later calls. Records are not looked for until the count reaches
        // 0.
        const std::size_t handshake = std::min(leg.handshake, leg.pending.size());
        leg.outgoing.append({leg.pending.data(), handshake});
        leg.pending.consume(handshake);
        leg.handshake -= handshake;
        while (leg.handshake == 0 && leg.pending.size() >= 4) {
            // A record starts with a 4-byte little-endian length that does not count itself, so a
            // length of 200 means 204 bytes in all. An incomplete record waits in `pending`.
            const std::size_t length = 4 + le::u32(leg.pending.data());
            if (leg.pending.size() < length) break;
            std::vector<std::uint8_t> record(leg.pending.data(), leg.pending.data() + length);
            leg.pending.consume(length);
            // The 1000-byte test message is well over 100 bytes. `struck_` limits the damage to
            // one record per Interceptor.
            const bool target = leg.watched && !struck_ && length > 100;
            // A target has more than 100 bytes, so the middle lies at index 50 or later, clear of
            // the length prefix: the record keeps its framing and only its content is wrong. XOR
            // with 0x20 changes the byte whatever its value.
            if (target && fault_ == Fault::flipByte) record[length / 2] ^= 0x20;
            leg.outgoing.append(record);
            if (target && fault_ == Fault::replay) leg.outgoing.append(record);
            struck_ = struck_ || target;
        }
        while (!leg.outgoing.empty()) {
            const plat::StreamResult sent = leg.out->send(leg.outgoing.view());
            if (sent.status == plat::StreamStatus::wouldBlock) break;
            if (sent.status != plat::StreamStatus::ok) return false;
            // A send may take part of the data, so just the bytes it reports are dropped and the
            // rest goes next.
            leg.outgoing.consume(sent.bytes);
        }
        return true;
    }

    std::uint16_t hostPort_;
    Fault fault_;
    Towards towards_;
    std::unique_ptr<plat::TcpListener> listener_;
    std::atomic<bool> stop_ {false};
    // Set by the relay thread and read by the test through struck(), hence atomic.
    std::atomic<bool> struck_ {false};
    std::thread thread_;
};

TEST_F(CoopTransportProgram, AnAlteredOrReplayedRecordEndsTheConnection) {
    struct Case {
        const char* name;
        Interceptor::Fault fault;
        Interceptor::Towards towards;
    } cases[] = {
        {"flipped byte to the guest", Interceptor::Fault::flipByte, Interceptor::Towards::joiner},
        {"flipped byte to the host", Interceptor::Fault::flipByte, Interceptor::Towards::host},
        {"replayed to the guest", Interceptor::Fault::replay, Interceptor::Towards::joiner},
        {"replayed to the host", Interceptor::Fault::replay, Interceptor::Towards::host},
    };
    for (const Case& c : cases) {
        port = freePort();
        ASSERT_TRUE(hostWithInvitation(*host, port)) << c.name;
        // A new Interceptor for each case, because one strikes a single time and accepts a single
        // joiner.
        Interceptor middle(port, c.fault, c.towards);
        ASSERT_TRUE(joinAndConnect(*host, *guest, middle.port())) << c.name << ": " << coopStatusText(*guest);
        const bool toGuest = c.towards == Interceptor::Towards::joiner;
        CoopSession& sender = toGuest ? *host : *guest;
        CoopSession& receiver = toGuest ? *guest : *host;
        ASSERT_TRUE(sendCoopFrame(sender, 3, patterned(1000, 3)));
        ASSERT_TRUE(pumpUntil({host.get(), guest.get()},
                              [&] { return !isCoopSessionActive(*host) && !isCoopSessionActive(*guest); }, 5000))
            << c.name << ": " << coopStatusText(*host) << " / " << coopStatusText(*guest);
        // Confirms that a record was really altered or repeated, so an end for some other reason
        // does not pass as a detected one.
        EXPECT_TRUE(middle.struck()) << c.name;
        // The receiver names the tampering, while the sender, whose own incoming records were left
        // alone, just sees the connection end.
        EXPECT_EQ(coopStatusText(receiver), kTampered) << c.name;
        EXPECT_EQ(coopStatusText(sender), "Teammate disconnected") << c.name;
    }
}

}  // namespace
}  // namespace morvath::coop
