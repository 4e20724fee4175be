// The two calls of the main loop that drive a co-op session: the message pump, every pass, and
// the frame step, every pass while the session is active.
//
// Peer messages:
//   kind  name         direction       payload
//     1   hello        both            u32 version 2, u64 build fingerprint, u32 role (1 host)
//     2   guest input  guest -> host   PlayerInput, 24 bytes
//     3   snapshot     host -> guest   the host snapshot
//     4   ready        guest -> host   u32 1
//     5   heartbeat    both            kept inside the transport
//     6   leave        either          not read
// Until the peer's first valid hello only hellos are taken. The host takes inputs, Ready and
// leave; the guest takes snapshots and leave.
#include <algorithm>
#include <stdexcept>

#include "coop/codec/coop_packet.h"
#include "coop/runtime/kelvarin_coop_runtime.h"
#include "platform/system/utf8.h"
#include "transport/channel_frame.h"

namespace morvath::coop {

namespace {

namespace tp = transport;

constexpr double kStepSeconds = 1.0 / 30.0;
constexpr double kSnapshotSeconds = 1.0 / 15.0;
constexpr double kLongestPass = 0.1;  // a stalled program does not try to catch up

// The bounds of a guest's input.
constexpr std::int16_t kAxisLimit = kAxisUnits;
constexpr std::uint32_t kYawLimit = 4095;
constexpr std::int32_t kPitchLimit = 910;
constexpr std::uint32_t kButtonsLimit = 15;
constexpr std::uint32_t kWeaponLimit = 4;

constexpr const wchar_t* kTeammateConnected = L"\nTeammate connected. Choose Ready on guest, then Start on host.";
constexpr const wchar_t* kDirectPlayHint =
    L"\nDirect internet play: host TCP port must be reachable.\nShare your public IP and private invitation code.";

[[noreturn]] void buildsDiffer() {
    throw std::runtime_error("Co-op requires identical game builds and installed campaign and Survival data");
}

bool validInput(const PlayerInput& input) {
    return input.move >= -kAxisLimit && input.move <= kAxisLimit && input.strafe >= -kAxisLimit &&
           input.strafe <= kAxisLimit && input.yaw <= kYawLimit && input.pitch >= -kPitchLimit &&
           input.pitch <= kPitchLimit && input.buttons <= kButtonsLimit && input.weapon <= kWeaponLimit;
}

// An axis of -1..1 as the input's thousandths, truncated toward zero.
std::int16_t axisThousandths(double axis) {
    return static_cast<std::int16_t>(std::clamp(axis, -1.0, 1.0) * kAxisLimit);
}

}  // namespace

void KelvarinCoopRuntime::pumpMessages() {
    CoopSession& s = *session;
    if (!isCoopSessionActive(s)) return;
    try {
        pumpCoopTransport(s);
        if (!isCoopSessionActive(s)) {
            // A teammate who left says so before the connection goes; only a connection lost
            // without it is a failure.
            if (peerVerified && coopPeerLeft(s)) {
                peerLeft();
            } else {
                stopSession(coopStatusText(s));  // the transport's own failure text
            }
            return;
        }
        Menu& menu = scene->menu;
        if (!runActive) {
            menu.coopLobbyText = plat::toWide(coopStatusText(s)) + (peerVerified ? kTeammateConnected : kDirectPlayHint);
        }
        if (isCoopConnected(s) && !helloSent) {
            CoopPacket hello;
            writeCoop(hello, kCoopProtocolVersion);
            writeCoop(hello, buildFingerprint());
            writeCoop(hello, std::uint32_t{isCoopHost(s) ? 1u : 0u});
            sendCoopFrame(s, tp::kKindHello, hello);
            helloSent = true;
        }

        const std::uint64_t time = now();
        if (lastRefillTime != 0) {
            inputTokens = std::min(kInputBurst, inputTokens + static_cast<double>(time - lastRefillTime) * kInputRefillPerMs);
        }
        lastRefillTime = time;

        for (const CoopMessage& message : takeCoopMessages(s)) {
            if (message.kind == tp::kKindLeave && peerVerified) {
                // The messages after a leave are dropped with the session.
                peerLeft();
                return;
            }
            handleMessage(message.kind, message.payload);
        }

        menu.coopScoresText = coopScoreText(scene->coopScore);
        if (runMode != 0 && state == kCoopStateFinal) menu.coopScoresText = kCoopSurvivalVictory + menu.coopScoresText;
    } catch (const std::exception& failure) {
        stopSession(failure.what());
    }
}

void KelvarinCoopRuntime::handleMessage(std::uint32_t kind, std::span<const std::uint8_t> payload) {
    const bool host = isCoopHost(*session);
    if (kind == tp::kKindHello) {
        handleHello(payload);
    } else if (!peerVerified) {
        throw std::runtime_error("Co-op message before build verification");
    } else if (kind == tp::kKindPlayerInput && host) {
        handleGuestInput(payload);
    } else if (kind == tp::kKindReady && host) {
        handleReady(payload);
    } else if (kind == tp::kKindSnapshot && !host) {
        applyHostSnapshot(payload);
    } else {
        throw std::runtime_error("Unexpected co-op message for this role");
    }
}

void KelvarinCoopRuntime::handleHello(std::span<const std::uint8_t> payload) {
    if (peerVerified) buildsDiffer();  // one hello per session
    CoopPacketReader reader(payload);
    if (reader.read<std::uint32_t>() != kCoopProtocolVersion) buildsDiffer();
    if (reader.read<std::uint64_t>() != buildFingerprint()) buildsDiffer();
    const std::uint32_t ownRole = isCoopHost(*session) ? 1 : 0;
    if (reader.read<std::uint32_t>() == ownRole) buildsDiffer();
    reader.requireEnd();
    peerVerified = true;
    sinceSnapshotSent = 1.0;
}

void KelvarinCoopRuntime::handleGuestInput(std::span<const std::uint8_t> payload) {
    if (inputTokens < 1.0) throw std::runtime_error("Co-op input rate exceeded");
    inputTokens -= 1.0;
    CoopPacketReader reader(payload);
    const auto input = reader.read<PlayerInput>();
    reader.requireEnd();
    if (!validInput(input)) throw std::runtime_error("Invalid co-op player input");
    // Only a newer step counts (the difference of two step counters, as a signed 32-bit number).
    const auto ahead = static_cast<std::int32_t>(static_cast<std::uint32_t>(input.tick) -
                                                 static_cast<std::uint32_t>(acknowledgedInputTick));
    if (ahead <= 0) return;
    acknowledgedInputTick = input.tick;
    const std::uint32_t pendingPresses = guestInput.buttons & kPressButtons;
    guestInput = input;
    guestInput.buttons |= pendingPresses;
    lastGuestInputTime = now();
}

void KelvarinCoopRuntime::handleReady(std::span<const std::uint8_t> payload) {
    CoopPacketReader reader(payload);
    if (reader.read<std::uint32_t>() != 1 || state != kCoopStateLobby) {
        throw std::runtime_error("Invalid co-op readiness");
    }
    reader.requireEnd();
    guestReady = true;
    sinceSnapshotSent = 1.0;
}

void KelvarinCoopRuntime::frameStep(double dt, bool inputActive, double move, double strafe, bool run,
                                    bool throwPressed) {
    CoopSession& s = *session;
    if (!isCoopSessionActive(s)) return;
    Scene& sc = *scene;
    const bool host = isCoopHost(s);

    if (inputActive) {
        sc.throwRequest = sc.throwRequest || throwPressed;
        fireLatch = fireLatch || sc.fireHeld;
    } else {
        fireLatch = false;
    }

    // The guest shows its own weapon change at once and keeps it until the host's answer.
    if (!host && runActive) {
        const auto selected = static_cast<std::int32_t>(sc.weapons.weapon);
        if (selected != acknowledgedWeapon && selected != predictedWeapon) {
            predictedWeapon = selected;
            predictionTick = stepTick + 1;
        }
    }

    PlayerInput input;
    input.yaw = static_cast<std::uint32_t>(sc.playerYaw) & 0xFFF;
    input.pitch = std::clamp(sc.playerPitch, -kPitchLimit, kPitchLimit);
    input.weapon = predictedWeapon != -1 ? static_cast<std::uint32_t>(predictedWeapon) : sc.weapons.weapon;
    if (inputActive && runActive && state == kCoopStatePlaying) {
        input.move = axisThousandths(move);
        input.strafe = axisThousandths(strafe);
        if (sc.fireHeld || fireLatch) input.buttons |= kFireButton;
        if (throwPressed || sc.throwRequest) input.buttons |= kThrowButton;
        if (sc.useRequest) input.buttons |= kUseButton;
        if (run) input.buttons |= kRunButton;
    }

    try {
        stepAccumulator += std::min(dt, kLongestPass);
        while (stepAccumulator >= kStepSeconds) {
            ++stepTick;
            input.tick = static_cast<std::int32_t>(stepTick);
            if (host) {
                hostTick(input);
            } else if (peerVerified && runActive && state == kCoopStatePlaying) {
                if (recordReplayStep) recordReplayStep();
                CoopPacket packet;
                writeCoop(packet, input);
                sendCoopFrame(s, transport::kKindPlayerInput, packet);
            }
            // Only the first step of a pass carries a press.
            input.buttons &= ~kPressButtons;
            guestInput.buttons &= ~kPressButtons;
            sc.throwRequest = false;
            sc.useRequest = false;
            fireLatch = false;
            stepAccumulator -= kStepSeconds;
        }
        interpolationAccumulator += dt;
        // The guest blends between snapshots 1/15 s apart; its accumulator restarts with each one.
        sc.interpolation = std::min(1.0, host ? stepAccumulator * 30.0 : interpolationAccumulator * 15.0);
        sinceSnapshotSent += dt;
        if (host && sinceSnapshotSent >= kSnapshotSeconds) {
            sendSnapshot();
            sinceSnapshotSent = 0.0;
        }
        // A co-op game never pauses for its menu.
        if (runActive && state == kCoopStatePlaying && sc.menu.menuOpen && sc.audio) sc.audio->setGameplayPaused(false);
    } catch (const std::exception& failure) {
        sc.coopPlayerStepInProgress = false;
        stopSession(failure.what());
    }
}

}  // namespace morvath::coop
