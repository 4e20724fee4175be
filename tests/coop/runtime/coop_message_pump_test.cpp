// The co-op message pump (the hello, the peer's messages and their bounds, the input bucket) and
// the frame step (fixed steps, the guest's inputs, presses, the tick fraction).
#include <gtest/gtest.h>

#include <cmath>

#include "coop_lobby.h"
#include "original/image/image_layout.h"
#include "original/projectiles/projectile_record.h"
#include "platform/system/utf8.h"

namespace morvath::coop {
namespace {

using testing::CoopLobby;
using testing::helloPayload;
using testing::inputPayload;
using testing::PeerFrame;
using testing::u32Payload;
namespace tp = transport;

// One text for each way a hello can disagree: version, fingerprint, role, or a hello after the
// peer is already verified.
constexpr const char* kBuildsDiffer = "Co-op requires identical game builds and installed campaign and Survival data";

// A valid input that does nothing. Tests change single fields of it, so a refusal can be put down
// to the field they changed.
PlayerInput input(std::int32_t tick) {
    PlayerInput in;
    in.tick = tick;
    return in;
}

// Cuts the end off a payload or pads it with zeros, to make one a byte too short or too long. A
// hello is 4 + 8 + 4 = 16 bytes, so the tests use 15 and 17.
CoopPacket resized(CoopPacket packet, std::size_t size) {
    packet.resize(size, 0);
    return packet;
}

TEST(CoopHello, EachSideSaysHelloOnceConnectedAndAValidOneVerifiesThePeer) {
    for (const auto side : {CoopLobby::Role::host, CoopLobby::Role::guest}) {
        CoopLobby lobby(side);
        lobby.open();
        lobby.pump();
        EXPECT_TRUE(lobby.framesFromGame().empty()) << "no hello before the teammate is there";
        lobby.connectPeer();
        // A second pump after the one in connectPeer(), so a hello sent on each pass would show up
        // twice.
        lobby.pump();
        std::vector<PeerFrame> frames = lobby.framesFromGame();
        // Heartbeats may fall between the frames at any pump and say nothing about the hello.
        std::erase_if(frames, [](const PeerFrame& f) { return f.kind == tp::kKindHeartbeat; });
        ASSERT_EQ(frames.size(), 1u) << "one hello";
        EXPECT_EQ(frames[0].kind, tp::kKindHello);
        // The last field is the sender's role, 1 for the host and 0 for the guest. Each side must
        // receive the other's value.
        EXPECT_EQ(frames[0].payload, helloPayload(2, lobby.runtime.buildFingerprint(), lobby.host() ? 1 : 0));
        EXPECT_FALSE(lobby.runtime.peerVerified);
        EXPECT_TRUE(lobby.scene.menu.coopLobbyText.ends_with(L"Share your public IP and private invitation code."));

        // Set to 0 first, so the 1.0 found afterwards can only come from accepting the hello.
        lobby.runtime.sinceSnapshotSent = 0;
        lobby.peerHello();
        EXPECT_EQ(lobby.runtime.sinceSnapshotSent, 1.0);
        lobby.pump();  // the lobby's text follows on the next pass
        EXPECT_EQ(lobby.scene.menu.coopLobbyText,
                  L"Connected\nTeammate connected. Choose Ready on guest, then Start on host.");
    }
}

// Every peer message that breaks a bound stops the session with its message, before anything of
// it reaches the runtime or the host's Scene: after the stop the Scene is the level it was.
TEST(CoopPeerMessages, EveryBrokenBoundStopsTheSessionAndChangesNothing) {
    // The state comes last and has a default, so a case names it only when the message must arrive
    // outside the lobby.
    struct Case {
        const char* name;
        CoopLobby::Role side;
        bool verified;
        std::uint32_t kind;
        CoopPacket payload;
        const char* message;
        std::uint32_t state = kCoopStateLobby;
    };
    // Starts from a valid input and applies one change, so each case breaks a single bound.
    const auto withInput = [](auto change) {
        PlayerInput in = input(1);
        change(in);
        return inputPayload(in);
    };
    const auto host = CoopLobby::Role::host;
    const auto guest = CoopLobby::Role::guest;
    // The fingerprint is the same for every lobby on the synthetic installation.
    const std::uint64_t fingerprint = CoopLobby().runtime.buildFingerprint();
    const Case cases[] = {
        {"hello of version 3", host, false, tp::kKindHello, helloPayload(3, fingerprint, 0), kBuildsDiffer},
        {"hello of another build", host, false, tp::kKindHello, helloPayload(2, fingerprint ^ 1, 0), kBuildsDiffer},
        {"hello with the host's own role", host, false, tp::kKindHello, helloPayload(2, fingerprint, 1), kBuildsDiffer},
        {"hello with the guest's own role", guest, false, tp::kKindHello, helloPayload(2, fingerprint, 0), kBuildsDiffer},
        {"a second hello", host, true, tp::kKindHello, helloPayload(2, fingerprint, 0), kBuildsDiffer},
        {"hello of 17 bytes", host, false, tp::kKindHello, resized(helloPayload(2, fingerprint, 0), 17),
         "Unexpected co-op packet data"},
        {"hello of 15 bytes", host, false, tp::kKindHello, resized(helloPayload(2, fingerprint, 0), 15),
         "Truncated co-op packet"},
        {"input before the hello", host, false, tp::kKindPlayerInput, inputPayload(input(1)),
         "Co-op message before build verification"},
        {"Ready before the hello", host, false, tp::kKindReady, u32Payload(1), "Co-op message before build verification"},
        {"leave before the hello", host, false, tp::kKindLeave, {}, "Co-op message before build verification"},
        {"move 1001", host, true, tp::kKindPlayerInput, withInput([](PlayerInput& i) { i.move = 1001; }),
         "Invalid co-op player input"},
        {"move -1001", host, true, tp::kKindPlayerInput, withInput([](PlayerInput& i) { i.move = -1001; }),
         "Invalid co-op player input"},
        {"strafe 1001", host, true, tp::kKindPlayerInput, withInput([](PlayerInput& i) { i.strafe = 1001; }),
         "Invalid co-op player input"},
        {"strafe -1001", host, true, tp::kKindPlayerInput, withInput([](PlayerInput& i) { i.strafe = -1001; }),
         "Invalid co-op player input"},
        {"yaw 4096", host, true, tp::kKindPlayerInput, withInput([](PlayerInput& i) { i.yaw = 4096; }),
         "Invalid co-op player input"},
        {"pitch 911", host, true, tp::kKindPlayerInput, withInput([](PlayerInput& i) { i.pitch = 911; }),
         "Invalid co-op player input"},
        {"pitch -911", host, true, tp::kKindPlayerInput, withInput([](PlayerInput& i) { i.pitch = -911; }),
         "Invalid co-op player input"},
        {"buttons 16", host, true, tp::kKindPlayerInput, withInput([](PlayerInput& i) { i.buttons = 16; }),
         "Invalid co-op player input"},
        {"weapon 5", host, true, tp::kKindPlayerInput, withInput([](PlayerInput& i) { i.weapon = 5; }),
         "Invalid co-op player input"},
        {"input of 23 bytes", host, true, tp::kKindPlayerInput, resized(inputPayload(input(1)), 23), "Truncated co-op packet"},
        {"input of 25 bytes", host, true, tp::kKindPlayerInput, resized(inputPayload(input(1)), 25),
         "Unexpected co-op packet data"},
        {"Ready of 2", host, true, tp::kKindReady, u32Payload(2), "Invalid co-op readiness"},
        {"Ready while a level runs", host, true, tp::kKindReady, u32Payload(1), "Invalid co-op readiness",
         kCoopStatePlaying},
        {"Ready of 3 bytes", host, true, tp::kKindReady, resized(u32Payload(1), 3), "Truncated co-op packet"},
        {"Ready of 5 bytes", host, true, tp::kKindReady, resized(u32Payload(1), 5), "Unexpected co-op packet data"},
        {"a snapshot sent to the host", host, true, tp::kKindSnapshot, {1, 2, 3}, "Unexpected co-op message for this role"},
        {"kind 0", host, true, 0, {}, "Unexpected co-op message for this role"},
        {"an input sent to the guest", guest, true, tp::kKindPlayerInput, inputPayload(input(1)),
         "Unexpected co-op message for this role"},
        {"a Ready sent to the guest", guest, true, tp::kKindReady, u32Payload(1), "Unexpected co-op message for this role"},
    };

    // One lobby for each side serves all its cases. Every case opens a new session on it, so a
    // stop that left something behind would upset the cases that follow.
    CoopLobby hostLobby;
    CoopLobby guestLobby(guest);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CoopLobby& lobby = c.side == host ? hostLobby : guestLobby;
        KelvarinCoopRuntime& rt = lobby.runtime;
        lobby.open();
        lobby.connectPeer();
        if (c.verified) lobby.peerHello();
        // Set after the handshake, so the session is opened from the lobby and only the message
        // under test meets the other state.
        rt.state = c.state;
        // Values that no case sends, so a payload that got through would be noticed. The tick of 7
        // is also newer than the 1 in the refused inputs: the bounds are checked before the age,
        // or those inputs would be dropped quietly and the session would go on.
        PlayerInput before = input(7);
        before.move = 250;
        rt.guestInput = before;
        rt.acknowledgedInputTick = 7;
        // Taken after the handshake and just before the message, so any difference afterwards
        // comes from the message or from the stop.
        const auto image = lobby.imageBytes();
        const auto player = lobby.scene.player;
        const CoopScore score = lobby.scene.coopScore;

        lobby.fromPeer(c.kind, c.payload);
        lobby.pump();
        EXPECT_FALSE(lobby.active());
        EXPECT_EQ(lobby.scene.menu.statusText, plat::toWide(c.message));
        // Compares only the end, because the log in the lobby's folder grows with each case.
        EXPECT_TRUE(lobby.errorsLog().ends_with(std::string("Co-op session stopped: ") + c.message + "\n"));
        // The same message goes to three places: the menu's status line, the error file and the
        // session's error log. The last begins with a small letter.
        EXPECT_EQ(lobby.sessionErrors.back(), std::string("co-op session stopped: ") + c.message);
        EXPECT_EQ(lobby.scene.menu.screen, "main");
        EXPECT_EQ(rt.guestInput, before);
        EXPECT_EQ(rt.acknowledgedInputTick, 7);
        EXPECT_FALSE(rt.guestReady);
        EXPECT_TRUE(lobby.imageBytes() == image) << "the host's image is the level's own again";
        EXPECT_EQ(lobby.scene.player.x, player.x);
        EXPECT_EQ(lobby.scene.player.z, player.z);
        EXPECT_EQ(lobby.scene.coopScore, score);
    }
}

TEST(CoopPeerMessages, InputsAtTheirBoundsAreTakenAndPendingPressesStay) {
    CoopLobby host;
    host.verified();
    struct Case {
        const char* name;
        PlayerInput input;
    } cases[] = {
        {"the lowest values", {1, -1000, -1000, 0, -910, 0, 0}},
        {"the highest values", {2, 1000, 1000, 4095, 910, 15, 4}},
        {"a plain step", {3, 5, -5, 100, 0, 0, 1}},
    };
    // The cases share one session, so their ticks rise from 1 to 3; an input with an older tick
    // would be dropped before its values could be checked.
    for (const Case& c : cases) {
        host.fromPeer(tp::kKindPlayerInput, inputPayload(c.input));
        host.pump();
        ASSERT_TRUE(host.active()) << c.name;
        EXPECT_EQ(host.runtime.acknowledgedInputTick, c.input.tick) << c.name;
        EXPECT_EQ(host.runtime.guestInput.move, c.input.move) << c.name;
        EXPECT_EQ(host.runtime.lastGuestInputTime, host.clock.tickMs());
    }
    // The throw and use presses of "the highest values" wait for a host step; fire and run do not.
    EXPECT_EQ(host.runtime.guestInput.buttons, 6u);
    host.runtime.frameStep(1.0 / 30.0, false, 0, 0, false, false);
    EXPECT_EQ(host.runtime.guestInput.buttons, 0u) << "one host step used them";
}

TEST(CoopPeerMessages, AnInputThatIsNotNewerIsDroppedButCostsAToken) {
    CoopLobby host;
    host.verified();
    const auto send = [&](std::int32_t tick, std::int16_t move) {
        PlayerInput in = input(tick);
        in.move = move;
        host.fromPeer(tp::kKindPlayerInput, inputPayload(in));
    };
    // Three inputs before one pump: tick 5 is taken, the second 5 and the 4 are not newer and
    // leave move at 100.
    send(5, 100);
    send(5, 200);
    send(4, 300);
    host.pump();
    EXPECT_EQ(host.runtime.guestInput.move, 100);
    EXPECT_EQ(host.runtime.acknowledgedInputTick, 5);
    // The full bucket of 64 pays for all three, dropped or not: 64 - 3 = 61. The clock stands
    // still, so nothing is refilled.
    EXPECT_EQ(host.runtime.inputTokens, 61.0);
    // Ticks compare as a signed difference, so the counter may wrap.
    host.runtime.acknowledgedInputTick = 2147483647;
    // The lowest 32-bit value, written as a subtraction because its positive part does not fit an
    // int. From 2147483647 the wrapped difference is 1, so the input counts as newer.
    send(-2147483647 - 1, 400);
    host.pump();
    EXPECT_EQ(host.runtime.guestInput.move, 400);
}

TEST(CoopPeerMessages, TheBucketHolds64InputsAndRefills90ASecond) {
    CoopLobby host;
    host.verified();
    std::int32_t tick = 0;
    // Each input has a newer tick and all arrive at one clock time, so the whole bucket is used up
    // and nothing flows back in.
    for (int i = 0; i < 64; ++i) host.fromPeer(tp::kKindPlayerInput, inputPayload(input(++tick)));
    host.pump();
    ASSERT_TRUE(host.active());
    EXPECT_EQ(host.runtime.inputTokens, 0.0);

    // 0.1 s at 90 a second.
    host.clock.advance(100);  // 9 tokens
    for (int i = 0; i < 9; ++i) host.fromPeer(tp::kKindPlayerInput, inputPayload(input(++tick)));
    host.pump();
    ASSERT_TRUE(host.active());
    // The tenth input after a refill of nine finds the bucket empty, and that stops the session
    // instead of just dropping the input.
    host.fromPeer(tp::kKindPlayerInput, inputPayload(input(++tick)));
    host.pump();
    EXPECT_FALSE(host.active());
    EXPECT_EQ(host.scene.menu.statusText, L"Co-op input rate exceeded");

    // A full bucket takes a burst of 64; the 65th without time passing stops the session. (The
    // session holds at most 64 messages between two pumps, so the 65th comes with the next.)
    CoopLobby burst;
    burst.verified();
    for (int i = 1; i <= 64; ++i) burst.fromPeer(tp::kKindPlayerInput, inputPayload(input(i)));
    burst.pump();
    burst.fromPeer(tp::kKindPlayerInput, inputPayload(input(65)));
    burst.pump();
    EXPECT_FALSE(burst.active());
    EXPECT_EQ(burst.scene.menu.statusText, L"Co-op input rate exceeded");
    EXPECT_EQ(burst.runtime.acknowledgedInputTick, 64) << "the 64 before it were taken";
}

TEST(CoopPeerMessages, ReadyFromTheGuestIsTakenInTheLobby) {
    CoopLobby host;
    host.verified();
    // Cleared so that the 1.0 below is the work of the Ready message and not left over from the
    // hello.
    host.runtime.sinceSnapshotSent = 0;
    host.fromPeer(tp::kKindReady, u32Payload(1));
    host.pump();
    EXPECT_TRUE(host.runtime.guestReady);
    EXPECT_EQ(host.runtime.sinceSnapshotSent, 1.0);
}

TEST(CoopPeerMessages, ALeaveInTheMiddleOfABatchLeavesAndDropsTheRest) {
    CoopLobby host;
    host.verified();
    PlayerInput first = input(1);
    first.move = 40;
    PlayerInput broken = input(2);
    // Above the highest weapon, 4. If the pump read on after the leave, this input would stop the
    // session with an error, and the checks on the empty logs would fail.
    broken.weapon = 9;
    host.fromPeer(tp::kKindPlayerInput, inputPayload(first));
    host.fromPeer(tp::kKindLeave, {});
    host.fromPeer(tp::kKindPlayerInput, inputPayload(broken));
    host.pump();
    EXPECT_FALSE(host.active());
    // What came before the leave in the same batch still counts.
    EXPECT_EQ(host.runtime.guestInput.move, 40);
    EXPECT_EQ(host.scene.menu.screen, "main");
    EXPECT_EQ(host.scene.menu.statusText, L"Your teammate left the co-op session.");
    EXPECT_EQ(host.errorsLog(), "") << "a leave is no failure";
    EXPECT_TRUE(host.sessionErrors.empty());
    EXPECT_EQ(host.sessionLines, (std::vector<std::string>{"co-op session ended: the teammate left"}));
}

// The teammate's transport passes its leave on and then the connection ends; the two may well
// reach this side in one pump. Only a connection lost without a leave is a failure.
TEST(CoopPeerMessages, ATeammateWhoLeftIsNoFailureEvenWhenTheConnectionEndsAtOnce) {
    struct Case {
        const char* name;
        bool leaveFirst;
        bool error;
    } cases[] = {
        {"the leave, then the lost connection", true, false},
        {"the lost connection alone", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CoopLobby host;
        host.verified();
        // Both messages are waiting before the single pump, so one pass has to deal with the leave
        // and the lost connection together.
        if (c.leaveFirst) host.fromPeer(tp::kKindLeave, {});
        host.fromTransport(tp::kKindError, "Teammate disconnected");
        host.pump();
        EXPECT_FALSE(host.active());
        EXPECT_EQ(host.scene.menu.screen, "main");
        if (c.error) {
            EXPECT_EQ(host.sessionErrors, (std::vector<std::string>{"co-op session stopped: Teammate disconnected"}));
            EXPECT_EQ(host.errorsLog(), "Co-op session stopped: Teammate disconnected\n");
            EXPECT_EQ(host.scene.menu.statusText, L"Teammate disconnected");
        } else {
            // The leave decides: the disconnect behind it changes neither the logs nor the status
            // text.
            EXPECT_TRUE(host.sessionErrors.empty());
            EXPECT_EQ(host.errorsLog(), "");
            EXPECT_EQ(host.sessionLines, (std::vector<std::string>{"co-op session ended: the teammate left"}));
            EXPECT_EQ(host.scene.menu.statusText, L"Your teammate left the co-op session.");
        }
    }
}

// Leaving (the lobby's Leave, or closing the game) tells the teammate: the leave message is the
// last thing the game writes before it closes the channel, and nothing is logged as an error.
TEST(CoopPeerMessages, LeavingTellsTheTeammateBeforeTheChannelCloses) {
    for (const bool closingTheGame : {false, true}) {
        SCOPED_TRACE(closingTheGame ? "closing the game" : "Leave");
        // Held by pointer so that closing the game can be played by destroying the whole lobby,
        // runtime and session included.
        auto guest = std::make_unique<CoopLobby>(CoopLobby::Role::guest);
        guest->verified();
        // The transport's end is taken out before the lobby goes. It has to outlive the lobby, or
        // there would be nothing left to read the last frames from.
        std::unique_ptr<plat::FakeByteStream> transport = std::move(guest->transport);
        if (closingTheGame) {
            guest.reset();
        } else {
            ASSERT_TRUE(guest->runtime.lobbyAction(26));
            EXPECT_FALSE(guest->active());
            EXPECT_TRUE(guest->sessionErrors.empty());
        }
        std::vector<std::uint8_t> raw(1 << 16);
        // Accepts every frame kind, so the reader itself filters nothing out of what the game
        // wrote.
        tp::ChannelFrameReader reader{[](std::uint32_t) { return true; }};
        plat::StreamResult got;
        while ((got = transport->receive(raw)).status == plat::StreamStatus::ok) reader.append({raw.data(), got.bytes});
        // The loop above drains the channel first; what is written before the close can still be
        // read, and only then does the status turn to closed.
        EXPECT_EQ(got.status, plat::StreamStatus::closed) << "the channel is closed after the leave";
        tp::ChannelFrame frame, last;
        while (reader.next(frame) == tp::ChannelFrameReader::Step::frame) last = frame;
        // Only the last whole frame is kept, so other frames sent earlier, a heartbeat for
        // example, do not matter.
        EXPECT_EQ(last.kind, tp::kKindLeave);
        EXPECT_TRUE(last.payload.empty());
    }
}

TEST(CoopPeerMessages, ThePumpKeepsTheScoreText) {
    CoopLobby host;
    host.verified();
    // The order is score, kills, a pair the text does not show, then deaths, each pair with the
    // host first.
    host.scene.coopScore = {1234, {5, 6}, {0, 0}, {1, 2}};
    host.pump();
    EXPECT_EQ(host.scene.menu.coopScoresText,
              L"TEAM SCORE: 1234\nHost kills: 5   Guest kills: 6\nHost deaths: 1   Guest deaths: 2");
    // The header needs a Survival run in its final state; in the lobby above, the text began with
    // the team score.
    host.runtime.runMode = 1;
    host.runtime.state = kCoopStateFinal;
    host.pump();
    EXPECT_TRUE(host.scene.menu.coopScoresText.starts_with(L"Survival victory\nTEAM SCORE: 1234\n"));
}

TEST(CoopFrameStep, StepsAreFixedAndAPassCountsAtMostATenthOfASecond) {
    CoopLobby host;
    host.verified();
    KelvarinCoopRuntime& rt = host.runtime;
    // 0.25 s is cut to 0.1 s, which is three steps of 1/30 s with nothing left over. A long stall
    // thus cannot set off a long run of steps.
    rt.frameStep(0.25, false, 0, 0, false, false);
    EXPECT_EQ(rt.stepTick, 3u) << "0.1 s of 0.25 s counts";
    EXPECT_NEAR(rt.stepAccumulator, 0.0, 1e-9);
    rt.frameStep(0.02, false, 0, 0, false, false);
    EXPECT_EQ(rt.stepTick, 3u);
    // The tick fraction for drawing: 0.02 s is 0.6 of a step of 1/30 s.
    EXPECT_NEAR(host.scene.interpolation, 0.6, 1e-9);
    // 0.02 + 0.02 = 0.04 s passes 1/30 s, so one step runs and the rest stays for the next pass.
    rt.frameStep(0.02, false, 0, 0, false, false);
    EXPECT_EQ(rt.stepTick, 4u);

    host.runtime.lobbyAction(26);
    rt.frameStep(0.1, false, 0, 0, false, false);
    EXPECT_EQ(rt.stepTick, 4u) << "nothing without a session";
}

TEST(CoopFrameStep, TheGuestSendsEachStepsInputWithItsPressesInTheFirstOnly) {
    CoopLobby guest(CoopLobby::Role::guest);
    guest.verified();
    KelvarinCoopRuntime& rt = guest.runtime;
    Scene& sc = guest.scene;
    int recorded = 0;
    rt.recordReplayStep = [&] { ++recorded; };

    rt.frameStep(0.1, true, 0.5, -1.0, true, true);
    EXPECT_TRUE(guest.framesFromGame().empty()) << "no inputs before a run plays";

    rt.runActive = true;
    rt.state = kCoopStatePlaying;
    // Both angles are outside what the host accepts. The yaw is wrapped, 5000 - 4096 = 904, and
    // the pitch of 1000 is held at 910, so the guest never sends a value that would end its own
    // session.
    sc.playerYaw = 4096 + 904;
    sc.playerPitch = 1000;
    sc.useRequest = true;
    // 0.1 s makes three steps and so three inputs. The axes are scaled by 1000 and limited: 0.5
    // becomes 500 and -2.0 becomes -1000.
    rt.frameStep(0.1, true, 0.5, -2.0, true, true);
    guest.pump();
    const std::vector<PeerFrame> frames = guest.framesFromGame();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(recorded, 3);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        ASSERT_EQ(frames[i].kind, tp::kKindPlayerInput);
        PlayerInput sent;
        // The size is checked before the bytes are copied into the struct, which is sent in its
        // memory layout.
        ASSERT_EQ(frames[i].payload.size(), sizeof sent);
        std::memcpy(&sent, frames[i].payload.data(), sizeof sent);
        // The newest frame carries the current step tick and the two before it the ticks before,
        // so each step has its own number for the host to acknowledge.
        EXPECT_EQ(sent.tick, static_cast<std::int32_t>(rt.stepTick - 2 + i));
        EXPECT_EQ(sent.move, 500);
        EXPECT_EQ(sent.strafe, -1000);
        EXPECT_EQ(sent.yaw, 904u);
        EXPECT_EQ(sent.pitch, 910);
        // Presses must not repeat in a pass of several steps, or one key press would throw three
        // times. Bit 8 is held and goes with each step.
        EXPECT_EQ(sent.buttons, i == 0 ? 2u + 4u + 8u : 8u) << "throw and use in the first step only";
    }
    // Both requests are used up once sent, so the next pass does not send them again.
    EXPECT_FALSE(sc.useRequest || sc.throwRequest);

    // The tiny extra makes sure that rounding left from the earlier steps cannot keep the sum just
    // below one step.
    rt.frameStep(1.0 / 30.0 + 1e-9, false, 1.0, 1.0, true, true);
    guest.pump();
    const std::vector<PeerFrame> idle = guest.framesFromGame();
    ASSERT_EQ(idle.size(), 1u);
    PlayerInput sent;
    std::memcpy(&sent, idle[0].payload.data(), sizeof sent);
    EXPECT_EQ(sent.move, 0) << "controls not taken: the guest stands";
    EXPECT_EQ(sent.buttons, 0u);
    EXPECT_EQ(sent.yaw, 904u) << "but keeps looking where it looks";
}

TEST(CoopFrameStep, TheGuestShowsItsWeaponChangeUntilTheHostAnswers) {
    CoopLobby guest(CoopLobby::Role::guest);
    guest.verified();
    KelvarinCoopRuntime& rt = guest.runtime;
    rt.runActive = true;
    rt.state = kCoopStatePlaying;
    // Changed in the guest's own Scene, as if the player had just switched; the host has not heard
    // of it yet.
    guest.scene.weapons.weapon = 2;
    rt.frameStep(1.0 / 30.0 + 1e-9, true, 0, 0, false, false);
    EXPECT_EQ(rt.predictedWeapon, 2);
    // The prediction remembers the step whose input carried the change, here the first one.
    EXPECT_EQ(rt.predictionTick, 1u);
    guest.pump();
    const std::vector<PeerFrame> frames = guest.framesFromGame();
    ASSERT_EQ(frames.size(), 1u);
    PlayerInput sent;
    std::memcpy(&sent, frames[0].payload.data(), sizeof sent);
    EXPECT_EQ(sent.weapon, 2u);
    rt.frameStep(0.0, true, 0, 0, false, false);
    EXPECT_EQ(rt.predictionTick, 1u) << "a pending prediction is not restarted";
}

TEST(CoopFrameStep, AFailingHostStepStopsTheSessionWithItsText) {
    CoopLobby host;
    host.verified();
    host.fromPeer(tp::kKindReady, u32Payload(1));
    host.pump();
    // Start, then two confirmations, takes the host from the lobby into the running level. The
    // state is checked before the image is damaged, so the failure below comes from a real host
    // step.
    host.runtime.lobbyAction(24);
    host.runtime.confirmStart();
    host.runtime.confirmStart();
    ASSERT_EQ(host.runtime.state, kCoopStatePlaying);
    // A projectile list that loops back on itself.
    const std::uint32_t shot = original::layout::kProjectilePool;
    host.scene.image().write32(original::layout::kProjectileActiveHead, shot);
    // The record is its own successor, so the walk meets it again and again until the limit of 256
    // refuses the list.
    host.scene.image().write32(shot + original::ProjectileRecordLayout::kNext, shot);

    host.runtime.frameStep(1.0 / 30.0 + 1e-9, true, 0, 0, false, false);
    EXPECT_FALSE(host.active());
    EXPECT_EQ(host.scene.menu.statusText, L"Too many co-op projectiles");
    // The error leaves the step half way through. The flags must be cleared all the same, or the
    // Scene would go on as if a co-op step or session were under way.
    EXPECT_FALSE(host.scene.coopPlayerStepInProgress);
    EXPECT_FALSE(host.scene.coopSessionActive);
}

TEST(CoopFrameStep, ACoopGameNeverPausesForItsMenu) {
    CoopLobby host;
    host.verified();
    host.runtime.runActive = true;
    host.runtime.state = kCoopStateBrief;  // the host tick leaves a brief alone
    host.scene.menu.menuOpen = true;
    // Paused as an open menu would leave it. The three passes below show that the pause is lifted
    // only when the state is playing and the run is active, not with one of them alone.
    host.scene.audio->setGameplayPaused(true);
    host.runtime.frameStep(0.01, false, 0, 0, false, false);
    EXPECT_TRUE(host.scene.audio->mixer->gameplayPaused) << "only while playing";
    host.runtime.state = kCoopStatePlaying;
    host.runtime.runActive = false;
    host.runtime.frameStep(0.01, false, 0, 0, false, false);
    host.runtime.runActive = true;
    EXPECT_TRUE(host.scene.audio->mixer->gameplayPaused);
    // Empties the accumulator so that 0.01 s stays well below one step: no host tick runs, and the
    // sound is resumed by the frame step itself.
    host.runtime.stepAccumulator = 0;
    host.runtime.frameStep(0.01, false, 0, 0, false, false);
    EXPECT_FALSE(host.scene.audio->mixer->gameplayPaused);
}

}  // namespace
}  // namespace morvath::coop
