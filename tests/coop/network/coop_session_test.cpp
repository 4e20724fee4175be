// The game's end of the co-op channel against a scripted transport: the test plays the transport
// program through a fake channel, a fake child process and a hand-moved clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coop/network/coop_session.h"
#include "platform/net/fake_channel.h"
#include "platform/system/fake_child_process.h"
#include "platform/system/process.h"
#include "transport/channel_frame.h"

namespace morvath::coop {
namespace {

using namespace std::string_literals;
namespace tp = transport;

// Drives a co-op session through hosting, joining, traffic, failure and shutdown without a real
// process, socket or wait. The fixture hands the session fake channels, a fake launcher and a
// manual clock, then connects as the launched process and exchanges framed bytes with it. Nothing
// moves by itself: the session acts on incoming bytes, elapsed time and process exits when a test
// calls pump, so the order of send, clock.advance and pump decides the outcome. Failures are read
// back as a status text together with an emptied, inactive session.
std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

// 88 characters is the one accepted length: the join test refuses 87 and 89.
const std::string kInvitation(88, 'Q');

// Owns its payload, so frames stay comparable after the reader has moved on. The defaulted
// equality compares kind and bytes together.
struct Frame {
    std::uint32_t kind;
    std::vector<std::uint8_t> payload;
    bool operator==(const Frame&) const = default;
};

// The members are public because the fault lambdas further down reach them through a
// CoopSessionTest reference. Protected members would not be accessible that way, even from inside
// a derived test class.
class CoopSessionTest : public ::testing::Test {
public:
    void SetUp() override {
        createCoopSession(session, {&channels, &launcher, &clock, plat::executablePath()});
    }

    CoopSession& s() { return *session; }
    void pump() { pumpCoopTransport(s()); }

    // Hosts and lets the fake transport connect as the process the session started.
    void startVerified() {
        // Several tests start the same session repeatedly. Bytes of an unfinished frame from the
        // previous run would otherwise be joined to the first frame of the new one.
        fromSession.clear();
        ASSERT_TRUE(hostCoopSession(s(), 27872));
        // The client identity is a process id and a same-user flag. Both must match the launched
        // child, or the next pump ends the session.
        transport = channels.connect({launcher.latest().processId, true});
        ASSERT_TRUE(transport);
        pump();
        ASSERT_TRUE(isCoopSessionActive(s()));
        // This also drains the start command, so later readFrames calls return only what was
        // written afterwards.
        ASSERT_EQ(readFrames().front().kind, tp::kKindStart);
    }
    void startConnected() {
        startVerified();
        send(tp::kKindConnected, "Connected");
        pump();
        ASSERT_TRUE(isCoopConnected(s()));
    }

    // Fails if the fake channel takes only part of the bytes, as a truncated frame would make
    // later checks misleading. ASSERT macros return from the enclosing function, so helpers that
    // use them must return void.
    void sendRaw(const std::vector<std::uint8_t>& raw) {
        ASSERT_EQ(transport->send(raw).bytes, raw.size());
    }
    void send(std::uint32_t kind, std::string_view payload) { send(kind, bytes(payload)); }
    void send(std::uint32_t kind, const std::vector<std::uint8_t>& payload) {
        std::vector<std::uint8_t> raw;
        tp::appendChannelFrame(raw, kind, payload);
        sendRaw(raw);
    }

    // Every whole frame the session has written to the transport so far.
    std::vector<Frame> readFrames() {
        std::vector<std::uint8_t> chunk(1 << 16);
        for (;;) {
            const plat::StreamResult got = transport->receive(chunk);
            // Any status other than ok ends the draining, whether the channel is merely empty or
            // has ended, so frames received before that point are still returned.
            if (got.status != plat::StreamStatus::ok) break;
            fromSession.append({chunk.data(), got.bytes});
        }
        std::vector<Frame> frames;
        tp::ChannelFrame frame;
        // Only complete frames come out. The bytes of a partial one stay in fromSession and are
        // completed by a later call.
        while (fromSession.next(frame) == tp::ChannelFrameReader::Step::frame)
            frames.push_back({frame.kind, {frame.payload.begin(), frame.payload.end()}});
        return frames;
    }

    // The common end state of a failed session: the reason is kept as status text, while messages,
    // unsent bytes and the invitation are dropped, the channel no longer listens and no child is
    // left running.
    void expectFailed(std::string_view reason) {
        EXPECT_FALSE(isCoopSessionActive(s()));
        EXPECT_FALSE(isCoopConnected(s()));
        EXPECT_EQ(coopStatusText(s()), reason);
        EXPECT_TRUE(takeCoopMessages(s()).empty());
        EXPECT_EQ(coopPendingSendBytes(s()), 0u);
        EXPECT_EQ(coopInvitationText(s()), "");
        EXPECT_FALSE(channels.listening());
        // Looks at all children started so far, not just the latest, so a loop that restarts the
        // session also notices a leftover from an earlier round.
        for (const auto& child : launcher.started()) EXPECT_TRUE(child->exited) << "every transport was ended";
    }

    plat::FakePrivateChannels channels;
    plat::FakeChildLauncher launcher;
    plat::ManualClock clock {100000};
    CoopSessionOwner session;
    std::unique_ptr<plat::FakeByteStream> transport;
    // Accepts every kind, so an unexpected frame written by the session reaches the comparison and
    // isn't rejected by the reader.
    tp::ChannelFrameReader fromSession {[](std::uint32_t) { return true; }};
};

TEST_F(CoopSessionTest, ANewSessionIsOfflineOnTheDefaultPort) {
    EXPECT_FALSE(isCoopSessionActive(s()));
    EXPECT_FALSE(isCoopConnected(s()));
    EXPECT_FALSE(isCoopHost(s()));
    EXPECT_EQ(coopPort(s()), 27871u);
    EXPECT_EQ(coopStatusText(s()), "Offline");
    EXPECT_EQ(coopInvitationText(s()), "");
    EXPECT_EQ(coopTransportDiagnostics(s()), " out=0 in=0 header=0,0,0");
    pump();  // nothing to do without a session
    EXPECT_EQ(launcher.started().size(), 0u);
}

TEST_F(CoopSessionTest, HostPortsOutsideTheRangeStartNothing) {
    // Zero, the first value above 65535 and the largest 32-bit value. The last two would turn into
    // 0 and 65535 if the port were narrowed to 16 bits before the check.
    for (std::uint32_t port : {0u, 65536u, 4294967295u}) {
        EXPECT_FALSE(hostCoopSession(s(), port)) << port;
        EXPECT_EQ(coopStatusText(s()), "Invalid co-op port");
        EXPECT_FALSE(isCoopSessionActive(s()));
    }
    EXPECT_EQ(channels.opened, 0);
    EXPECT_TRUE(launcher.started().empty());

    ASSERT_TRUE(hostCoopSession(s(), 65535));
    EXPECT_TRUE(isCoopSessionActive(s()));
    EXPECT_TRUE(isCoopHost(s()));
    EXPECT_EQ(coopPort(s()), 65535u);
    EXPECT_EQ(coopStatusText(s()), "Preparing encrypted host");
    // The transport gets the channel and the game's id as separate arguments, never a quoted line.
    const auto& started = launcher.latest();
    EXPECT_EQ(started.program, plat::executablePath());
    ASSERT_EQ(started.arguments.size(), 2u);
    EXPECT_EQ(started.arguments[0], "fake-channel/" + channels.lastName);
    EXPECT_EQ(started.arguments[1], std::to_string(plat::currentProcessId()));
    // The prefix "MorvathCoop-{" has 13 characters and the closing brace is one more, which leaves
    // 36 characters between the braces.
    EXPECT_EQ(channels.lastName.size(), 50u);
    EXPECT_EQ(channels.lastName.rfind("MorvathCoop-{", 0), 0u);
    EXPECT_EQ(channels.lastName.back(), '}');
}

TEST_F(CoopSessionTest, JoinChecksAddressInvitationAndPortBeforeStarting) {
    // Most rows change one property of a valid join. The second row sits on the limits: a
    // 15-character address, port 1, and an invitation of 9 + 79 = 88 characters that uses digits,
    // both letter cases, plus, slash and equals sign.
    struct Case {
        const char* name;
        std::string address;
        std::uint32_t port;
        std::string invitation;
        bool starts;
    } cases[] = {
        {"well formed", "127.0.0.1", 27871, kInvitation, true},
        {"fifteen characters", "192.168.100.200", 1, "AZaz09+/=" + std::string(79, 'x'), true},
        {"sixteen characters", "1234567890123456", 27871, kInvitation, false},
        {"empty address", "", 27871, kInvitation, false},
        {"letter in address", "127.0.0.a", 27871, kInvitation, false},
        {"name, not address", "not-an-ip", 27871, kInvitation, false},
        {"87 characters", "127.0.0.1", 27871, kInvitation.substr(1), false},
        {"89 characters", "127.0.0.1", 27871, kInvitation + "Q", false},
        {"minus sign", "127.0.0.1", 27871, "-" + kInvitation.substr(1), false},
        {"byte above ASCII", "127.0.0.1", 27871, "\xC5" + kInvitation.substr(1), false},
        {"port 0", "127.0.0.1", 0, kInvitation, false},
        {"port 65536", "127.0.0.1", 65536, kInvitation, false},
    };
    for (const Case& c : cases) {
        const bool started = joinCoopSession(s(), c.address, c.port, c.invitation);
        EXPECT_EQ(started, c.starts) << c.name;
        // The session is shared by all rows, and the second row leaves it running. The third is
        // refused and must be inactive, so a refused join also ends the session that was active
        // before it.
        EXPECT_EQ(isCoopSessionActive(s()), c.starts) << c.name;
        EXPECT_EQ(coopStatusText(s()),
                  c.starts ? "Connecting securely" : "Enter host IPv4, port and complete invitation code")
            << c.name;
        EXPECT_FALSE(isCoopHost(s()));
    }
}

TEST_F(CoopSessionTest, WideJoinTextsAreCheckedBeforeTheyAreNarrowed) {
    // U+0141 keeps 0x41 ('A') as its low byte: narrowing first would let it pass as a valid character.
    std::wstring invitation(88, L'A');
    invitation[10] = L'\u0141';
    EXPECT_FALSE(joinCoopSession(s(), L"127.0.0.1", 27871, invitation));
    EXPECT_EQ(coopStatusText(s()), "Enter host IPv4, port and complete invitation code");
    // The same trap in the address: U+0131 has the low byte 0x31, which is the digit 1, so
    // narrowing first would produce the valid 127.0.0.1.
    EXPECT_FALSE(joinCoopSession(s(), L"127.0.0.\u0131", 27871, std::wstring(88, L'A')));
    ASSERT_TRUE(joinCoopSession(s(), L"127.0.0.1", 27871, std::wstring(88, L'A')));
    transport = channels.connect({launcher.latest().processId, true});
    pump();
    // A join command carries its fields as J|address|port|invitation.
    EXPECT_EQ(readFrames().front(), (Frame {200, bytes("J|127.0.0.1|27871|" + std::string(88, 'A'))}));
}

TEST_F(CoopSessionTest, NothingIsWrittenUntilTheStartedProcessIsTheClient) {
    ASSERT_TRUE(hostCoopSession(s(), 27872));
    pump();
    // Hosting already queues the command, but with no client connected the pump has to keep it.
    EXPECT_GT(coopPendingSendBytes(s()), 0u) << "the start command waits";
    transport = channels.connect({launcher.latest().processId, true});
    // Connecting alone moves no bytes. The pump must first check who the client is, and only then
    // may it write.
    EXPECT_EQ(readFrames().size(), 0u);
    pump();
    // A host command has the same four fields as a join, with address and invitation left empty.
    EXPECT_EQ(readFrames(), (std::vector<Frame> {{200, bytes("H||27872|")}}));
    EXPECT_EQ(coopPendingSendBytes(s()), 0u);
}

TEST_F(CoopSessionTest, AForeignClientEndsTheSession) {
    struct Case {
        const char* name;
        bool otherProcess;
        bool sameUser;
    } cases[] = {{"another process", true, true}, {"another user", false, false}};
    for (const Case& c : cases) {
        ASSERT_TRUE(hostCoopSession(s(), 27872));
        // Each row spoils one half of the identity: the first uses a wrong process id with the
        // right user, the second the right id with a wrong user. A check of just one half would
        // let one row through.
        transport = channels.connect({launcher.latest().processId + (c.otherProcess ? 1 : 0), c.sameUser});
        pump();
        expectFailed("Unexpected process on private co-op channel");
        EXPECT_EQ(readFrames().size(), 0u) << c.name << ": the impostor never sees the start command";
    }
}

TEST_F(CoopSessionTest, StartupTimesOutAfter7000Milliseconds) {
    ASSERT_TRUE(hostCoopSession(s(), 27872));
    // The limit is inclusive: at 7000 ms the session is still starting, and at 7001 ms it fails.
    clock.advance(7000);
    pump();
    EXPECT_TRUE(isCoopSessionActive(s()));
    clock.advance(1);
    pump();
    expectFailed("Secure transport startup timed out");
    EXPECT_EQ(launcher.latest().terminations, 1);
    // The child is asked to end once, with a grace period of 2000 ms.
    EXPECT_EQ(launcher.latest().lastGraceMs, 2000u);
}

TEST_F(CoopSessionTest, ATransportThatEndsEarlyIsReportedAtOnce) {
    ASSERT_TRUE(hostCoopSession(s(), 27872));
    launcher.latest().exited = true;
    // The clock hasn't moved since hosting, so the report comes from the child's exit and not from
    // the startup timeout.
    pump();
    expectFailed("Secure transport exited unexpectedly");
}

TEST_F(CoopSessionTest, StartFailuresLeaveNothingBehind) {
    struct Case {
        const char* name;
        plat::ChannelOpenFault channelFault;
        bool programMissing;
        bool startRefused;
        const char* status;
    } cases[] = {
        {"channel", plat::ChannelOpenFault::cannotCreate, false, false, "Cannot create private transport channel"},
        {"private folder", plat::ChannelOpenFault::cannotProtect, false, false, "Cannot protect local transport channel"},
        {"no program", plat::ChannelOpenFault::none, true, false,
         "Secure co-op helper is missing; rebuild the main application"},
        {"start refused", plat::ChannelOpenFault::none, false, true, "Cannot start secure co-op transport"},
    };
    for (const Case& c : cases) {
        // The program path is fixed when a session is created, so the missing-program row needs
        // its own session. The others get a fresh one too, which keeps an earlier status text from
        // hiding a missing one.
        CoopSessionOwner other;
        createCoopSession(other, {&channels, &launcher, &clock,
                                  c.programMissing ? std::filesystem::path(plat::executablePath().string() + ".missing")
                                                   : plat::executablePath()});
        // Both faults are set again in every round, so the one from the previous row is switched
        // off.
        channels.failWith = c.channelFault;
        launcher.refuseStarts = c.startRefused;
        EXPECT_FALSE(hostCoopSession(*other, 27872)) << c.name;
        EXPECT_FALSE(isCoopSessionActive(*other)) << c.name;
        EXPECT_EQ(coopStatusText(*other), c.status) << c.name;
        // In the last two rows opening the channel isn't made to fail, so a session that gives up
        // later must not leave it listening.
        EXPECT_FALSE(channels.listening()) << c.name;
    }
}

TEST_F(CoopSessionTest, TransportReportsSetTextsThatAreCleanAndBounded) {
    startVerified();
    send(tp::kKindStatus, "Waiting\r\nfor \x1b[31mteammate\x7f");
    send(tp::kKindInvitation, kInvitation);
    pump();
    // CR, LF, ESC and DEL each become one space and are not removed, hence two spaces after
    // "Waiting" and one at the end. The rest of the escape sequence is printable and stays.
    EXPECT_EQ(coopStatusText(s()), "Waiting  for  [31mteammate ");
    EXPECT_EQ(coopInvitationText(s()), kInvitation);
    EXPECT_FALSE(isCoopConnected(s()));

    send(tp::kKindStatus, std::string(300, 'x'));
    pump();
    EXPECT_EQ(coopStatusText(s()), std::string(256, 'x'));
    // The text is 257 bytes long. Cutting at 256 would keep the first byte of the two-byte
    // character, so the whole character is dropped and 255 bytes remain.
    send(tp::kKindStatus, std::string(255, 'x') + "\xC3\xA9");  // "é" would be cut in half
    pump();
    EXPECT_EQ(coopStatusText(s()), std::string(255, 'x'));

    send(tp::kKindConnected, "Teammate connected");
    pump();
    EXPECT_TRUE(isCoopConnected(s()));
    EXPECT_EQ(coopStatusText(s()), "Teammate connected");

    send(tp::kKindError, "Port 27872 already in use\n" + std::string(4096, 'y'));
    pump();
    // The newline becomes a space, which makes the first part 26 bytes long. Another 230 fill the
    // limit of 256.
    expectFailed("Port 27872 already in use " + std::string(230, 'y'));
}

TEST_F(CoopSessionTest, PeerMessagesQueueInOrderOnlyOnceConnected) {
    startVerified();
    // Sent without a Connected frame before it: a peer message at this stage is a protocol
    // violation that ends the session, not something to hold back or ignore.
    send(tp::kKindSnapshot, "early");
    pump();
    expectFailed("Invalid authenticated message queue");

    startConnected();
    // The payload length equals the kind, so a payload attached to the wrong message is noticed.
    // Kind 5, the heartbeat, sits in the middle to show that leaving it out doesn't disturb the
    // order of its neighbours.
    for (std::uint32_t kind : {0u, 1u, 2u, 5u, 3u, 4u, 6u}) send(kind, std::string(kind, 'k'));
    pump();
    const std::deque<CoopMessage> messages = takeCoopMessages(s());
    std::vector<std::uint32_t> kinds;
    for (const CoopMessage& m : messages) {
        kinds.push_back(m.kind);
        EXPECT_EQ(m.payload, bytes(std::string(m.kind, 'k')));
    }
    EXPECT_EQ(kinds, (std::vector<std::uint32_t> {0, 1, 2, 3, 4, 6})) << "heartbeats are never queued";
    // Taking the messages empties the queue, so each one is delivered once.
    EXPECT_TRUE(takeCoopMessages(s()).empty());
}

TEST_F(CoopSessionTest, The65thWaitingMessageEndsTheSession) {
    startConnected();
    // Nothing takes the messages here, so 64 of them fill the queue exactly. The limit counts
    // messages, not bytes, as these frames are tiny.
    for (int i = 0; i < 64; ++i) send(tp::kKindPlayerInput, "i");
    pump();
    EXPECT_TRUE(isCoopSessionActive(s()));
    send(tp::kKindPlayerInput, "i");
    pump();
    expectFailed("Invalid authenticated message queue");
}

TEST_F(CoopSessionTest, FramesSplitAtEveryByteAcrossPumpsAreAssembled) {
    std::vector<std::uint8_t> stream;
    tp::appendChannelFrame(stream, tp::kKindConnected, bytes("Connected"));
    tp::appendChannelFrame(stream, tp::kKindSnapshot, bytes("state"));
    tp::appendChannelFrame(stream, tp::kKindLeave, {});
    // The stream is 21 + 17 + 12 = 50 bytes, which gives 51 splits. They fall inside headers,
    // inside payloads and between frames, and the first and last make one of the two writes empty.
    for (std::size_t split = 0; split <= stream.size(); ++split) {
        startVerified();
        sendRaw({stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(split)});
        pump();
        sendRaw({stream.begin() + static_cast<std::ptrdiff_t>(split), stream.end()});
        pump();
        ASSERT_TRUE(isCoopConnected(s())) << "split at " << split;
        const auto messages = takeCoopMessages(s());
        // Connected changes the state and isn't queued, so three frames yield two messages. The
        // Leave frame shows that an empty payload is delivered as well.
        ASSERT_EQ(messages.size(), 2u) << "split at " << split;
        EXPECT_EQ(messages[0].kind, 3u);
        EXPECT_EQ(messages[0].payload, bytes("state"));
        EXPECT_EQ(messages[1].kind, 6u);
    }
}

TEST_F(CoopSessionTest, FrameHeadersOutsideTheProtocolEndTheSession) {
    // A header is 12 bytes: the letters QCOP, then kind and payload length as little-endian 32-bit
    // numbers. In the first row 1, 0, 0x80, 0 means 1 + 128 * 65536 = 8388609, one more than the
    // largest payload.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> header;
    } cases[] = {
        {"length 8388609", {'Q', 'C', 'O', 'P', 3, 0, 0, 0, 1, 0, 0x80, 0}},
        {"wrong magic", {'q', 'C', 'O', 'P', 3, 0, 0, 0, 0, 0, 0, 0}},
        {"kind 7", {'Q', 'C', 'O', 'P', 7, 0, 0, 0, 0, 0, 0, 0}},
        {"kind 99", {'Q', 'C', 'O', 'P', 99, 0, 0, 0, 0, 0, 0, 0}},
        {"kind 104", {'Q', 'C', 'O', 'P', 104, 0, 0, 0, 0, 0, 0, 0}},
        {"kind 200", {'Q', 'C', 'O', 'P', 200, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        startConnected();
        // The oversized row sends no payload at all, so the length must be refused from the
        // header, before the session waits for the bytes. Kind 200 is valid only from the game to
        // the transport and is refused in this direction.
        sendRaw(c.header);
        pump();
        expectFailed("Invalid secure transport message");
    }
}

TEST_F(CoopSessionTest, TheLargestFrameArrivesWhileReadsStayWithinTheirBudget) {
    startConnected();
    std::vector<std::uint8_t> largest(tp::kMaxChannelPayload);
    // The factor 31 makes neighbouring bytes differ, so a byte lost or shifted at a read boundary
    // breaks the comparison.
    for (std::size_t i = 0; i < largest.size(); ++i) largest[i] = static_cast<std::uint8_t>(i * 31);
    send(tp::kKindSnapshot, largest);
    send(tp::kKindReady, "r");  // its bytes arrive in the same pump as the end of the largest frame
    pump();
    // The value after "in" counts bytes held for an unfinished frame, its header included.
    // 1347371857 is QCOP read as a little-endian number, followed by kind 3 and the payload
    // length.
    EXPECT_EQ(coopTransportDiagnostics(s()), " out=0 in=1048576 header=1347371857,3,8388608")
        << "one pump reads at most 1 MiB";
    // The two frames take 8388620 + 13 = 8388633 bytes, which is 25 more than eight pumps of 1 MiB
    // can read. Together with the pump above that makes nine.
    for (int i = 0; i < 8; ++i) pump();
    ASSERT_TRUE(isCoopSessionActive(s())) << coopStatusText(s());
    const auto messages = takeCoopMessages(s());
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].payload, largest);
    EXPECT_EQ(messages[1].kind, 4u);
}

TEST_F(CoopSessionTest, SendAcceptsOnlyPeerKindsWhileConnected) {
    startVerified();
    EXPECT_FALSE(sendCoopFrame(s(), tp::kKindSnapshot, bytes("x"))) << "not connected yet";
    send(tp::kKindConnected, "Connected");
    pump();
    // Kind 0 is refused here although the session queues it when it is received, so the two
    // directions don't accept the same set.
    for (std::uint32_t kind : {0u, 7u, 100u, 102u, 200u}) EXPECT_FALSE(sendCoopFrame(s(), kind, {})) << kind;
    std::vector<std::uint8_t> tooLarge(tp::kMaxChannelPayload + 1);
    // A frame that is too large is refused without harm: nothing is queued and the session goes
    // on. Overflowing the whole queue, in contrast, ends the session.
    EXPECT_FALSE(sendCoopFrame(s(), tp::kKindSnapshot, tooLarge));
    EXPECT_EQ(coopPendingSendBytes(s()), 0u);
    EXPECT_TRUE(isCoopSessionActive(s()));

    for (std::uint32_t kind = 1; kind <= 6; ++kind) EXPECT_TRUE(sendCoopFrame(s(), kind, bytes("p")));
    // Each frame is a 12-byte header and a 1-byte payload.
    EXPECT_EQ(coopPendingSendBytes(s()), 6u * 13u);
    pump();
    std::vector<std::uint32_t> kinds;
    for (const Frame& f : readFrames()) kinds.push_back(f.kind);
    // The pump that learned of the connection sent no heartbeat, so the first one is due in this
    // pump and is queued behind the six waiting frames.
    EXPECT_EQ(kinds, (std::vector<std::uint32_t> {1, 2, 3, 4, 5, 6, 5})) << "the pump's heartbeat comes last";
}

TEST_F(CoopSessionTest, TheOutgoingQueueHoldsAtMost16MiB) {
    struct Case {
        const char* name;
        std::size_t second;
        bool accepted;
    } cases[] = {{"exactly 16 MiB", 8388584, true}, {"one byte more", 8388585, false}};
    for (const Case& c : cases) {
        startConnected();
        clock.advance(500);  // no heartbeat due
        EXPECT_TRUE(sendCoopFrame(s(), tp::kKindSnapshot, std::vector<std::uint8_t>(tp::kMaxChannelPayload)));
        EXPECT_EQ(sendCoopFrame(s(), tp::kKindSnapshot, std::vector<std::uint8_t>(c.second)), c.accepted) << c.name;
        if (c.accepted) {
            EXPECT_EQ(coopPendingSendBytes(s()), 16777216u);
        } else {
            expectFailed("Connection too slow: outgoing queue exceeded limit");
        }
    }
}

TEST_F(CoopSessionTest, OnePumpWritesAtMost64KiB) {
    startConnected();
    pump();  // the first heartbeat goes out
    // Empties the channel, so the heartbeat's bytes don't take up room there during the
    // measurements below.
    readFrames();
    ASSERT_TRUE(sendCoopFrame(s(), tp::kKindSnapshot, std::vector<std::uint8_t>(200000, 7)));
    pump();
    // 200000 bytes and a 12-byte header are queued, and one pump removes 65536 of them, leaving
    // 134476 in the middle of a frame.
    EXPECT_EQ(coopPendingSendBytes(s()), 200012u - 65536u);
    EXPECT_EQ(coopTransportDiagnostics(s()), " out=134476 in=0 header=0,0,0");
    channels.serverEnd->sendLimit = 1000;  // a full channel takes what it can
    pump();
    EXPECT_EQ(coopPendingSendBytes(s()), 133476u);
    // A channel that takes nothing is full, not broken: the queue keeps its bytes and the session
    // stays active.
    channels.serverEnd->sendLimit = 0;
    pump();
    EXPECT_EQ(coopPendingSendBytes(s()), 133476u);
    EXPECT_TRUE(isCoopSessionActive(s()));
}

TEST_F(CoopSessionTest, HeartbeatsGoOutEverySecondWhileConnected) {
    startVerified();
    clock.advance(5000);
    pump();
    EXPECT_TRUE(readFrames().empty()) << "no heartbeat before the connection";
    send(tp::kKindConnected, "Connected");
    pump();
    // The first pump handles Connected and the second sends the heartbeat. Just one is expected,
    // so the 5000 ms spent before the connection aren't made up for.
    pump();
    std::vector<std::uint32_t> kinds;
    for (const Frame& f : readFrames()) kinds.push_back(f.kind);
    EXPECT_EQ(kinds, (std::vector<std::uint32_t> {5}));
    // The interval runs from the last heartbeat: 999 ms is too early, and one more millisecond
    // makes it due.
    clock.advance(999);
    pump();
    EXPECT_TRUE(readFrames().empty());
    clock.advance(1);
    pump();
    EXPECT_EQ(readFrames(), (std::vector<Frame> {{5, {}}}));
}

TEST_F(CoopSessionTest, SilenceOfMoreThan15SecondsLosesThePeer) {
    startConnected();
    // Six rounds of 10000 ms add up to 60000 ms, four times the allowed silence, so the limit must
    // be measured from the last frame received and not from the connection.
    for (int i = 0; i < 6; ++i) {  // heartbeats from the peer keep it alive
        clock.advance(10000);
        send(tp::kKindHeartbeat, "");
        pump();
    }
    ASSERT_TRUE(isCoopSessionActive(s()));
    EXPECT_TRUE(takeCoopMessages(s()).empty());
    clock.advance(15000);
    pump();
    EXPECT_TRUE(isCoopSessionActive(s())) << "exactly 15000 ms is still alive";
    clock.advance(1);
    pump();
    expectFailed("Connection timed out: no response from peer");
}

TEST_F(CoopSessionTest, ChannelFaultsAndTheTransportsEndStopTheSession) {
    struct Case {
        const char* name;
        // The lambdas capture nothing and so convert to plain function pointers. The fixture is
        // passed in because they can't capture it.
        void (*fault)(CoopSessionTest&);
        const char* status;
    } cases[] = {
        {"write fails",
         [](CoopSessionTest& t) {
             // Gives the next pump something to write, since a send fault shows only when a send
             // is tried.
             ASSERT_TRUE(sendCoopFrame(t.s(), tp::kKindReady, {}));
             t.channels.serverEnd->nextSendFault = plat::StreamStatus::closed;
         },
         "Secure transport closed while sending"},
        {"read fails", [](CoopSessionTest& t) { t.channels.serverEnd->nextReceiveFault = plat::StreamStatus::failed; },
         "Secure transport stopped while receiving"},
        {"channel closed", [](CoopSessionTest& t) { t.transport.reset(); }, "Secure transport stopped"},
        {"process ended", [](CoopSessionTest& t) { t.launcher.latest().exited = true; },
         "Secure transport exited unexpectedly"},
    };
    for (const Case& c : cases) {
        // Hosts again on the session that the previous row made fail, which also shows that a
        // failed session can be restarted.
        startConnected();
        c.fault(*this);
        pump();
        expectFailed(c.status);
    }
}

TEST_F(CoopSessionTest, StopKeepsTheStatusHostFlagAndPortAndCloseGoesOffline) {
    startConnected();
    send(tp::kKindInvitation, kInvitation);
    send(tp::kKindSnapshot, "s");
    pump();
    // Stays unsent, as no pump follows. The zero checked below therefore comes from stopping and
    // not from a completed write.
    ASSERT_TRUE(sendCoopFrame(s(), tp::kKindReady, {}));
    stopCoopSession(s());
    EXPECT_FALSE(isCoopSessionActive(s()));
    // Stopping isn't a failure, so the last status text stays until closeCoopSession resets it to
    // Offline.
    EXPECT_EQ(coopStatusText(s()), "Connected");
    EXPECT_TRUE(isCoopHost(s()));
    EXPECT_EQ(coopPort(s()), 27872u);
    EXPECT_EQ(coopInvitationText(s()), "");
    EXPECT_TRUE(takeCoopMessages(s()).empty());
    EXPECT_EQ(coopPendingSendBytes(s()), 0u);
    EXPECT_EQ(launcher.latest().terminations, 1);
    closeCoopSession(s());
    EXPECT_EQ(coopStatusText(s()), "Offline");

    startConnected();  // a stopped session starts again from the beginning
    EXPECT_EQ(launcher.started().size(), 2u);
    destroyCoopSession(session);
    EXPECT_FALSE(session);
    // The latest child is now the second one, ended once by destroying the running session. The
    // handle is empty afterwards, so s() must not be called any more.
    EXPECT_EQ(launcher.latest().terminations, 1);
}

TEST_F(CoopSessionTest, DiagnosticsShowTheFrameBeingAssembled) {
    startConnected();
    clock.advance(500);
    std::vector<std::uint8_t> partial;
    tp::appendChannelFrame(partial, tp::kKindSnapshot, std::vector<std::uint8_t>(100, 1));
    // The whole frame would be 112 bytes. These 40 hold the complete header and 28 payload bytes,
    // so kind and length are already known while the frame is still incomplete.
    partial.resize(40);
    sendRaw(partial);
    pump();
    EXPECT_EQ(coopTransportDiagnostics(s()), " out=0 in=40 header=1347371857,3,100");
}

}  // namespace
}  // namespace morvath::coop
