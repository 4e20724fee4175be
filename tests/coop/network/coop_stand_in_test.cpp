// Sessions that start the stand-in transport as a real process on a real private channel: the
// paths through the system that a scripted channel cannot show (process ids, timing, sockets).
#include <gtest/gtest.h>

#include <algorithm>

#include "session_harness.h"
#include "transport/channel_frame.h"

namespace morvath::coop {
namespace {

using namespace testing;

// Copies the characters without a terminating zero, so "g1" becomes the two bytes 0x67 and 0x31,
// and an empty text becomes an empty payload.
std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(CoopStandIn, HostAndGuestConnectAndRelayPeerMessagesInOrder) {
    RealSystem system;
    auto host = system.session(kStandInProgram);
    auto guest = system.session(kStandInProgram);
    const std::uint16_t port = freePort();
    ASSERT_TRUE(hostWithInvitation(*host, port)) << coopStatusText(*host);
    EXPECT_EQ(coopStatusText(*host), "Waiting for teammate");
    ASSERT_TRUE(joinAndConnect(*host, *guest, port)) << coopStatusText(*host) << " / " << coopStatusText(*guest);

    // Each payload repeats its kind as text, so a message that arrives with the payload of another
    // one shows up when m.kind is compared below.
    for (std::uint32_t kind : {1u, 2u, 4u, 6u}) ASSERT_TRUE(sendCoopFrame(*guest, kind, bytes("g" + std::to_string(kind))));
    ASSERT_TRUE(sendCoopFrame(*host, 3, bytes("snapshot")));
    std::vector<CoopMessage> atHost, atGuest;
    ASSERT_TRUE(pumpUntil({host.get(), guest.get()},
                          [&] {
                              // Messages may come in over several rounds, so they are gathered in
                              // vectors that outlive one call of the condition. The counts must
                              // match exactly: if a surplus message pushes a count past its
                              // target, the wait runs out after 5000 ms.
                              for (auto& m : takeCoopMessages(*host)) atHost.push_back(std::move(m));
                              for (auto& m : takeCoopMessages(*guest)) atGuest.push_back(std::move(m));
                              return atHost.size() == 4 && atGuest.size() == 1;
                          },
                          5000));
    std::vector<std::uint32_t> kinds;
    for (const CoopMessage& m : atHost) {
        kinds.push_back(m.kind);
        EXPECT_EQ(m.payload, bytes("g" + std::to_string(m.kind)));
    }
    // The loop above would accept the four messages in another order; this comparison is what
    // holds the order of sending.
    EXPECT_EQ(kinds, (std::vector<std::uint32_t> {1, 2, 4, 6}));
    EXPECT_EQ(atGuest[0].payload, bytes("snapshot"));
}

TEST(CoopStandIn, ATransportThatNeverConnectsTimesOutAfter7000Milliseconds) {
    RealSystem system("silent");
    // Declared before the session, because the setup carries a pointer to it: locals are destroyed
    // in reverse order, so the clock outlives the session.
    plat::ManualClock clock(50);
    CoopTransportSetup setup = system.setup(kStandInProgram);
    setup.clock = &clock;
    CoopSessionOwner session;
    createCoopSession(session, setup);
    ASSERT_TRUE(hostCoopSession(*session, freePort()));
    // The clock goes from 50 to 7050, so exactly 7000 ms have passed and the session must still be
    // active. One more millisecond ends it, which pins the limit as inclusive.
    clock.advance(7000);
    pumpCoopTransport(*session);
    EXPECT_TRUE(isCoopSessionActive(*session));
    clock.advance(1);
    pumpCoopTransport(*session);
    EXPECT_FALSE(isCoopSessionActive(*session));
    EXPECT_EQ(coopStatusText(*session), "Secure transport startup timed out");
}

TEST(CoopStandIn, AnotherProcessOnTheChannelIsRefused) {
    RealSystem system("wrong-client");
    auto session = system.session(kStandInProgram);
    ASSERT_TRUE(hostCoopSession(*session, freePort()));
    ASSERT_TRUE(pumpUntil({session.get()}, [&] { return !isCoopSessionActive(*session); }, 5000));
    EXPECT_EQ(coopStatusText(*session), "Unexpected process on private co-op channel");
}

TEST(CoopStandIn, TransportMisbehaviourEndsTheGuestsSession) {
    struct Case {
        const char* mode;
        const char* status;
    } cases[] = {
        {"peer-frame-before-102", "Invalid authenticated message queue"},
        {"exit-after-connect", "Secure transport stopped"},
    };
    for (const Case& c : cases) {
        // A mode applies to a whole RealSystem, so each side gets its own: the host runs with the
        // default behaviour and the guest's transport alone misbehaves.
        RealSystem hosting, joining(c.mode);
        auto host = hosting.session(kStandInProgram);
        auto guest = joining.session(kStandInProgram);
        const std::uint16_t port = freePort();
        ASSERT_TRUE(hostWithInvitation(*host, port));
        ASSERT_TRUE(joinCoopSession(*guest, "127.0.0.1", port, coopInvitationText(*host)));
        // The wait is for the guest to end, not for a connection, since a case may end the session
        // before both sides count as connected.
        ASSERT_TRUE(pumpUntil({host.get(), guest.get()}, [&] { return !isCoopSessionActive(*guest); }, 5000)) << c.mode;
        EXPECT_EQ(coopStatusText(*guest), c.status) << c.mode;
    }
}

TEST(CoopStandIn, AnEightMebibyteStatusIsShownCleanAndShort) {
    RealSystem system("huge-status");
    auto host = system.session(kStandInProgram);
    ASSERT_TRUE(hostCoopSession(*host, freePort()));
    // The shown status must settle at exactly 256 characters. On failure 60 of them are printed,
    // which keeps the log readable if the text was not cut.
    ASSERT_TRUE(pumpUntil({host.get()}, [&] { return coopStatusText(*host).size() == 256; }, 5000))
        << coopStatusText(*host).substr(0, 60);
    const std::string& status = coopStatusText(*host);
    // The cast matters where char is signed: a byte such as 0xC3 would be negative there and
    // wrongly count as a control character below 0x20.
    EXPECT_TRUE(std::none_of(status.begin(), status.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }));
    EXPECT_TRUE(isCoopSessionActive(*host));
}

TEST(CoopStandIn, AnOccupiedPortIsReportedAndAClosedHostFreesIt) {
    RealSystem system;
    auto first = system.session(kStandInProgram);
    auto second = system.session(kStandInProgram);
    const std::uint16_t port = freePort();
    ASSERT_TRUE(hostWithInvitation(*first, port));
    ASSERT_TRUE(hostCoopSession(*second, port));
    // Both sessions are pumped, so the first host keeps running and holding the port while the
    // second is turned away.
    ASSERT_TRUE(pumpUntil({first.get(), second.get()}, [&] { return !isCoopSessionActive(*second); }, 5000));
    EXPECT_NE(coopStatusText(*second).find("already in use"), std::string::npos) << coopStatusText(*second);
    closeCoopSession(*first);
    // The session that was just refused hosts again on the same port, so this covers both the
    // release of the port and the reuse of an ended session.
    EXPECT_TRUE(hostWithInvitation(*second, port)) << coopStatusText(*second);
}

}  // namespace
}  // namespace morvath::coop
