#pragma once
// A host and a guest lobby (coop_lobby.h) joined by the test acting as both transport programs:
// every peer frame one side writes to its channel is handed to the other side's channel as its
// transport would relay it. Both clocks move together.
//
//   CoopPair pair;
//   pair.verified();        // hosted, joined, hellos exchanged
//   pair.startCampaign();   // Ready, Start, the guest loads the host's mission, the brief confirmed
//   pair.step(hostInput, guestInput);

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "coop/codec/world_records.h"
#include "coop_lobby.h"

namespace morvath::coop::testing {

// One pass of a side's controls.
struct PassInput {
    double move = 0.0;
    double strafe = 0.0;
    bool fire = false;
    std::int32_t turn = 0;  // added to the view yaw before the pass
};

class CoopPair {
public:
    static constexpr double kStep = 1.0 / 30.0;
    static constexpr std::uint64_t kStepMs = 33;

    CoopLobby host{CoopLobby::Role::host};
    CoopLobby guest{CoopLobby::Role::guest};

    // Hosted and joined; each transport reports the teammate and the hellos go across.
    void verified() {
        host.open();
        guest.open();
        host.connectPeer();
        guest.connectPeer();
        relay();
        ASSERT_TRUE(host.runtime.peerVerified) << plat::toUtf8(host.scene.menu.statusText) << " / "
                                               << plat::toUtf8(guest.scene.menu.statusText);
        ASSERT_TRUE(guest.runtime.peerVerified);
    }

    // The guest's Ready, the host's Start on the campaign, the snapshots until the guest has the
    // mission loaded, and the brief confirmed twice: both play.
    void startCampaign() {
        ASSERT_TRUE(guest.runtime.lobbyAction(25));
        relay();
        ASSERT_TRUE(host.runtime.guestReady);
        ASSERT_TRUE(host.runtime.lobbyAction(24));
        ASSERT_TRUE(host.runtime.runActive) << plat::toUtf8(host.scene.menu.statusText);
        host.runtime.confirmStart();
        host.runtime.confirmStart();
        ASSERT_EQ(host.runtime.state, kCoopStatePlaying);
        sendSnapshot();
        ASSERT_TRUE(guest.runtime.runActive) << plat::toUtf8(guest.scene.menu.statusText);
        ASSERT_EQ(guest.runtime.state, kCoopStatePlaying);
    }

    // Hands every peer frame each side has written to the other, pumping both, until neither has
    // anything left to send.
    void relay() {
        for (int round = 0; round < 1000; ++round) {
            host.pump();
            guest.pump();
            const bool moved = carry(host, guest) | carry(guest, host);
            if (!moved && coopPendingSendBytes(*host.runtime.session) == 0 &&
                coopPendingSendBytes(*guest.runtime.session) == 0) {
                return;
            }
        }
        FAIL() << "the peers never went quiet";
    }

    // A snapshot from the host now, delivered and applied.
    void sendSnapshot() {
        host.runtime.sendSnapshot();
        relay();
    }

    // One 1/30 s pass on each side: the guest's input goes to the host, the host steps both
    // players, and a snapshot follows.
    void step(const PassInput& hostInput, const PassInput& guestInput) {
        host.clock.advance(kStepMs);
        guest.clock.advance(kStepMs);
        pass(guest, guestInput);
        relay();
        // A snapshot after every step (the frame step alone sends one every other step).
        host.runtime.sinceSnapshotSent = 1.0;
        pass(host, hostInput);
        relay();
    }

    // The host's image and the guest's player state with the guest made active, as a snapshot
    // carries them; the host's player 0 is active again afterwards.
    std::vector<std::uint8_t> hostImageForGuest() {
        host.runtime.activatePlayer(1);
        std::vector<std::uint8_t> image = host.imageBytes();
        host.runtime.activatePlayer(0);
        return image;
    }
    std::vector<std::uint8_t> hostGuestPlayer() {
        host.runtime.activatePlayer(1);
        std::vector<std::uint8_t> bytes = playerBytes(host.scene.player);
        host.runtime.activatePlayer(0);
        return bytes;
    }
    static std::vector<std::uint8_t> playerBytes(const original::WorldPlayerState& player) {
        std::vector<std::uint8_t> bytes(PlayerStateRecord::kSize);
        PlayerStateRecord{player}.write(bytes.data());
        return bytes;
    }

private:
    static void pass(CoopLobby& side, const PassInput& in) {
        Scene& sc = side.scene;
        sc.playerYaw = (sc.playerYaw + in.turn) & 0xFFF;
        sc.fireHeld = in.fire;
        side.runtime.frameStep(kStep, true, in.move, in.strafe, false, false);
    }

    // The peer frames `from` wrote, handed to `to`; true when there were any.
    static bool carry(CoopLobby& from, CoopLobby& to) {
        bool any = false;
        for (const PeerFrame& frame : from.framesFromGame()) {
            if (!transport::isPeerKind(frame.kind) || frame.kind == transport::kKindHeartbeat) continue;
            to.fromPeer(frame.kind, frame.payload);
            any = true;
        }
        return any;
    }
};

}  // namespace morvath::coop::testing
