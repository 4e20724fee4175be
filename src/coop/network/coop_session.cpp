/*
 * Connects the game to a separate transport program that does the encrypted networking, and
 * exchanges frames with it over a private local channel. Hosting or joining opens the channel,
 * starts the program and queues a start command; from then on pumpCoopTransport does the work, one
 * bounded pass per call. A pass checks who connected, writes queued bytes, reads what arrived and
 * turns frames into status text, an invitation or queued messages for takeCoopMessages. Failures
 * after the channel is open end in failCoopSession, which drops everything but leaves a sentence
 * to show. Nothing here locks, so a session must not be used from two threads at once.
 */
#include "coop/network/coop_session.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>
#include <utility>

#include "platform/net/readiness.h"
#include "platform/system/process.h"
#include "platform/system/system_random.h"
#include "transport/byte_queue.h"
#include "transport/channel_frame.h"
#include "transport/invitation.h"
#include "transport/start_command.h"

namespace morvath::coop {

namespace {

constexpr std::string_view kTextOffline = "Offline";
constexpr std::string_view kTextInvalidPort = "Invalid co-op port";
constexpr std::string_view kTextBadJoin = "Enter host IPv4, port and complete invitation code";
constexpr std::string_view kTextPreparingHost = "Preparing encrypted host";
constexpr std::string_view kTextConnecting = "Connecting securely";
constexpr std::string_view kTextNoChannel = "Cannot create private transport channel";
constexpr std::string_view kTextUnprotected = "Cannot protect local transport channel";
constexpr std::string_view kTextHelperMissing = "Secure co-op helper is missing; rebuild the main application";
constexpr std::string_view kTextCannotStart = "Cannot start secure co-op transport";
constexpr std::string_view kTextStartupTimeout = "Secure transport startup timed out";
constexpr std::string_view kTextForeignClient = "Unexpected process on private co-op channel";
constexpr std::string_view kTextSendFailed = "Secure transport closed while sending";
constexpr std::string_view kTextStopped = "Secure transport stopped";
constexpr std::string_view kTextReceiveFailed = "Secure transport stopped while receiving";
constexpr std::string_view kTextReceiveBuffer = "Invalid co-op receive buffer";
constexpr std::string_view kTextBadFrame = "Invalid secure transport message";
constexpr std::string_view kTextBadQueue = "Invalid authenticated message queue";
constexpr std::string_view kTextPeerSilent = "Connection timed out: no response from peer";
constexpr std::string_view kTextTransportExited = "Secure transport exited unexpectedly";
constexpr std::string_view kTextTooSlow = "Connection too slow: outgoing queue exceeded limit";

// What the game accepts from its transport: the peer kinds (0 is queued like the others) and the
// transport's four reports.
bool acceptsFromTransport(std::uint32_t kind) {
    // Both tests are ranges over the kind numbers: a kind between them is refused, and a new one
    // is accepted only if its number falls inside a range.
    return kind <= transport::kKindLeave || (kind >= transport::kKindStatus && kind <= transport::kKindError);
}

bool validPort(std::uint32_t port) { return port >= 1 && port <= 65535; }

bool validAddress(std::string_view address) {
    return !address.empty() && address.size() <= 15 &&
           std::all_of(address.begin(), address.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

bool validInvitation(std::string_view invitation) {
    return invitation.size() == transport::kInvitationLength &&
           std::all_of(invitation.begin(), invitation.end(), transport::isInvitationCharacter);
}

// "MorvathCoop-{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}": a random (version 4) GUID in registry form.
std::optional<std::string> freshChannelName() {
    std::array<std::uint8_t, 16> id {};
    if (!plat::fillSystemRandom(id)) return std::nullopt;
    // The upper half of byte 6 becomes the version, 4, and the lower half stays random: 0xA7 turns
    // into 0x47.
    id[6] = static_cast<std::uint8_t>((id[6] & 0x0F) | 0x40);
    // The top two bits of byte 8 become binary 10, the GUID variant: 0xFF turns into 0xBF.
    id[8] = static_cast<std::uint8_t>((id[8] & 0x3F) | 0x80);
    std::string name = "MorvathCoop-{";
    char hex[3];
    for (std::size_t i = 0; i < id.size(); ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give groups of 8, 4, 4, 4 and 12 digits.
        if (i == 4 || i == 6 || i == 8 || i == 10) name += '-';
        std::snprintf(hex, sizeof hex, "%02X", id[i]);
        name += hex;
    }
    return name + "}";
}

// A time that lies ahead of `now` counts as no time passed. Plain subtraction would wrap: 5 - 7
// becomes a huge unsigned number and would trip every timeout.
std::uint64_t since(std::uint64_t now, std::uint64_t then) { return now >= then ? now - then : 0; }

}  // namespace

// A session is idle with neither listener nor channel, starting with a listener, and running with
// a channel. verifyClient makes the step from starting to running, and stopCoopSession leads back
// to idle from anywhere.
struct CoopSession {
    explicit CoopSession(const CoopTransportSetup& s) : setup(s) {}

    CoopTransportSetup setup;
    std::unique_ptr<plat::PrivateChannelListener> listener;  // until the transport has connected
    std::unique_ptr<plat::ByteStream> channel;               // the verified transport
    std::unique_ptr<plat::ChildProcess> transportProcess;
    // Kept to compare with the process that connects to the channel.
    std::uint32_t transportProcessId = 0;
    bool clientVerified = false;
    // Set by the transport's connected report, so it speaks of the peer; `clientVerified` speaks
    // of the local program.
    bool connected = false;
    // Outlives a stop or a failure, so the game can still learn that the peer left on purpose
    // after the queued leave message is gone. Only closeCoopSession clears it.
    bool peerLeft = false;
    bool isHost = false;
    std::uint32_t port = kCoopDefaultPort;
    std::string statusText {kTextOffline};
    std::string invitationText;
    transport::ChannelFrameReader received {acceptsFromTransport};
    transport::ByteQueue sendBuffer;
    std::deque<CoopMessage> messages;
    std::uint64_t lastReceiveMs = 0;
    // Not reset for a new connection: the first heartbeat is due as soon as the interval has
    // passed since the last one, however long ago that was.
    std::uint64_t lastHeartbeatMs = 0;
    std::uint64_t startMs = 0;
    // Storage for reading, kept between pumps so that it is not allocated each time.
    std::vector<std::uint8_t> readChunk;

    bool active() const { return listener != nullptr || channel != nullptr; }
    std::uint64_t now() const { return setup.clock->tickMs(); }
};

// Looked for beside the running executable, so the working directory does not matter.
std::filesystem::path defaultCoopTransportProgram() {
    return plat::executablePath().parent_path() / "MorvathCoopTransport";
}

std::string cleanTransportText(std::span<const std::uint8_t> text) {
    std::size_t keep = std::min(text.size(), kCoopTransportTextLimit);
    // Never end inside a UTF-8 character: drop the continuation bytes of a cut one and its lead.
    if (keep < text.size()) {
        while (keep > 0 && (text[keep] & 0xC0) == 0x80) --keep;
    }
    std::string clean(reinterpret_cast<const char*>(text.data()), keep);
    for (char& c : clean) {
        const auto byte = static_cast<unsigned char>(c);
        // Control bytes become spaces, which keeps the length. Bytes from 0x80 up stay, as they
        // belong to UTF-8 characters; without the unsigned cast they could be negative and pass
        // for control bytes.
        if (byte < 0x20 || byte == 0x7F) c = ' ';
    }
    return clean;
}

void freeCoopSession(CoopSession* session) noexcept { delete session; }

void createCoopSession(CoopSessionOwner& owner, const CoopTransportSetup& setup) {
    owner.reset(new CoopSession(setup));
}

// Stopping first matters for the order: the channel has to close before the program is asked to
// end. Deleting alone would destroy the members from last to first, the process before the
// channel. An empty owner is allowed.
void destroyCoopSession(CoopSessionOwner& owner) {
    if (owner) stopCoopSession(*owner);
    owner.reset();
}

// Goes further than a stop: it also forgets that the peer left and sets the status back to
// offline. Role and port stay as they were.
void closeCoopSession(CoopSession& session) {
    stopCoopSession(session);
    session.peerLeft = false;
    session.statusText = kTextOffline;
}

// Blocks the caller for up to about kCoopLeaveWaitMs while the queue drains. Without a connection
// it is a plain close. The send may itself end the session when the queue is over its limit; it
// then returns false and the channel is not touched.
void leaveCoopSession(CoopSession& session) {
    if (session.connected && session.channel && sendCoopFrame(session, transport::kKindLeave, {})) {
        // Everything queued goes to the transport, the leave message last.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCoopLeaveWaitMs);
        while (!session.sendBuffer.empty() && std::chrono::steady_clock::now() < deadline) {
            const plat::StreamResult sent = session.channel->send(session.sendBuffer.view());
            if (sent.status == plat::StreamStatus::ok) {
                session.sendBuffer.consume(sent.bytes);
            } else if (sent.status == plat::StreamStatus::wouldBlock) {
                plat::ReadinessWatch watch{session.channel->readinessHandle(), false, true};
                // When the wait reports nothing, the short sleep keeps the loop from spinning.
                if (!plat::waitForReadiness({&watch, 1}, 10)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            } else {
                // The channel is broken, so the rest of the queue, the leave message included, is
                // given up.
                break;
            }
        }
    }
    // The channel closes first and the transport is then asked to end: it sends what it holds to
    // the peer before it does (within the stop's grace).
    closeCoopSession(session);
}

bool coopPeerLeft(const CoopSession& session) { return session.peerLeft; }

// Can be called in any state and repeatedly. Messages not yet taken are discarded, while the
// status text, `peerLeft`, the role and the port are kept for callers that ask afterwards.
void stopCoopSession(CoopSession& session) {
    session.listener.reset();
    session.channel.reset();
    if (session.transportProcess) {
        session.transportProcess->terminate(kCoopStopWaitMs);
        session.transportProcess.reset();
    }
    session.clientVerified = false;
    session.connected = false;
    session.received.clear();
    session.sendBuffer.clear();
    session.messages.clear();
    session.invitationText.clear();
}

// The text is copied after the stop, so it must not be a view of something the stop clears, such
// as the invitation or the receive buffer.
void failCoopSession(CoopSession& session, std::string_view text) {
    stopCoopSession(session);
    session.statusText = text;
}

// True means that the transport program was started, not that the port is open. The invitation or
// an error follows through the pump. A running session is closed even when the port is then
// refused.
bool hostCoopSession(CoopSession& session, std::uint32_t port) {
    closeCoopSession(session);
    if (!validPort(port)) {
        session.statusText = kTextInvalidPort;
        return false;
    }
    session.isHost = true;
    session.port = port;
    session.statusText = kTextPreparingHost;
    // The cast loses nothing, since the port was checked to be at most 65535.
    return startCoopTransport(session, transport::hostStartCommand(static_cast<std::uint16_t>(port)));
}

// As with hosting, true only means started; a wrong but well-formed invitation fails later, while
// pumping. The old session is closed before the arguments are looked at.
bool joinCoopSession(CoopSession& session, std::string_view address, std::uint32_t port, std::string_view invitation) {
    closeCoopSession(session);
    if (!validAddress(address) || !validInvitation(invitation) || !validPort(port)) {
        session.statusText = kTextBadJoin;
        return false;
    }
    session.isHost = false;
    session.port = port;
    session.statusText = kTextConnecting;
    return startCoopTransport(session,
                              transport::joinStartCommand(address, static_cast<std::uint16_t>(port), invitation));
}

bool joinCoopSession(CoopSession& session, std::wstring_view address, std::uint32_t port, std::wstring_view invitation) {
    const auto ascii = [](std::wstring_view text) {
        return std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= 0 && c < 0x80; });
    };
    // This must come before the narrowing below, which could cut a wide character down to a valid
    // one: U+0141 would become 0x41, an 'A', and pass the later checks.
    if (!ascii(address) || !ascii(invitation)) {
        closeCoopSession(session);
        session.statusText = kTextBadJoin;
        return false;
    }
    const std::string narrowAddress(address.begin(), address.end());
    const std::string narrowInvitation(invitation.begin(), invitation.end());
    return joinCoopSession(session, std::string_view(narrowAddress), port, std::string_view(narrowInvitation));
}

// Expects a stopped session, so that the start command is the first thing in the send buffer. A
// failure before the listener exists only sets the status; later ones go through failCoopSession
// to close it again.
bool startCoopTransport(CoopSession& session, std::string_view command) {
    const std::optional<std::string> name = freshChannelName();
    if (!name) {
        session.statusText = kTextNoChannel;
        return false;
    }
    plat::ChannelOpenFault fault = plat::ChannelOpenFault::none;
    // The channel is opened before the program starts, because its address is one of the program's
    // arguments.
    session.listener = session.setup.channels->open(*name, fault);
    if (!session.listener) {
        session.statusText = fault == plat::ChannelOpenFault::cannotProtect ? kTextUnprotected : kTextNoChannel;
        return false;
    }
    std::error_code error;
    // With an error code passed in, a path that cannot be examined counts as missing instead of
    // throwing.
    if (!std::filesystem::is_regular_file(session.setup.transportProgram, error)) {
        failCoopSession(session, kTextHelperMissing);
        return false;
    }
    // An argument list, never one quoted command line: a path may hold any character.
    const std::vector<std::string> arguments {session.listener->address(), std::to_string(plat::currentProcessId())};
    session.transportProcess = session.setup.launcher->start(session.setup.transportProgram, arguments);
    if (!session.transportProcess) {
        failCoopSession(session, kTextCannotStart);
        return false;
    }
    session.transportProcessId = session.transportProcess->id();
    // The start command waits in the send buffer until the client is verified.
    std::vector<std::uint8_t> frame;
    // Framed by hand: sendCoopFrame would refuse it, since the session is not connected yet.
    transport::appendChannelFrame(frame, transport::kKindStart,
                                  {reinterpret_cast<const std::uint8_t*>(command.data()), command.size()});
    session.sendBuffer.append(frame);
    // Startup and silence are both measured from here.
    session.lastReceiveMs = session.startMs = session.now();
    return true;
}

// False has two meanings: a frame that may not be sent leaves the session as it was, while a full
// queue ends it. A caller that goes on after false must check that the session is still active.
bool sendCoopFrame(CoopSession& session, std::uint32_t kind, std::span<const std::uint8_t> payload) {
    if (!transport::isPeerKind(kind) || !session.connected || payload.size() > transport::kMaxChannelPayload)
        return false;
    // Checked for header and payload together before either is appended, so a frame is never
    // queued in part.
    if (session.sendBuffer.size() + transport::kChannelHeaderSize + payload.size() > kCoopSendLimit) {
        failCoopSession(session, kTextTooSlow);
        return false;
    }
    session.sendBuffer.append(transport::channelFrameHeader(kind, static_cast<std::uint32_t>(payload.size())));
    session.sendBuffer.append(payload);
    return true;
}

namespace {

// Step 1: until it once succeeds, is the channel's client our transport program? False when the
// pump ends here.
bool verifyClient(CoopSession& session, std::uint64_t now) {
    if (session.clientVerified) return true;
    // The listener exists here: it is given up only together with setting `clientVerified` or by a
    // stop, after which the pump returns earlier.
    std::optional<plat::AcceptedClient> client = session.listener->accept();
    if (!client) {
        // An exit is looked for before the timeout, so a program that ended at once is reported
        // without waiting for the startup limit.
        if (session.transportProcess->hasExited()) failCoopSession(session, kTextTransportExited);
        else if (since(now, session.startMs) > kCoopStartupMs) failCoopSession(session, kTextStartupTimeout);
        return false;
    }
    // The client must be the very process started above and run as the same user. Another one ends
    // the session instead of being ignored, and the start command with its invitation is not sent
    // to it.
    if (client->peer.processId != session.transportProcessId || !client->peer.sameUser) {
        failCoopSession(session, kTextForeignClient);
        return false;
    }
    session.channel = std::move(client->stream);
    // One client is all the channel takes; from here on `channel` alone keeps the session active.
    session.listener.reset();
    session.clientVerified = true;
    return true;
}

// Step 5: every whole frame in the receive buffer. False when a frame ended the session.
bool takeFrames(CoopSession& session) {
    transport::ChannelFrame frame;
    for (;;) {
        switch (session.received.next(frame)) {
        case transport::ChannelFrameReader::Step::needMore: return true;
        case transport::ChannelFrameReader::Step::invalid: failCoopSession(session, kTextBadFrame); return false;
        case transport::ChannelFrameReader::Step::frame: break;
        }
        switch (frame.kind) {
        case transport::kKindHeartbeat: break;  // its arrival alone keeps the connection alive
        case transport::kKindStatus: session.statusText = cleanTransportText(frame.payload); break;
        case transport::kKindInvitation: session.invitationText = cleanTransportText(frame.payload); break;
        case transport::kKindConnected:
            session.connected = true;
            session.statusText = cleanTransportText(frame.payload);
            break;
        // The cleaned text is a string of its own that lives until the call returns, so it
        // survives the clearing of the receive buffer inside.
        case transport::kKindError: failCoopSession(session, cleanTransportText(frame.payload)); return false;
        default:
            // Kinds not named above are peer messages. One that comes before the connected report,
            // or when the game has let kCoopMaxQueuedMessages pile up, ends the session; dropping
            // it would leave a gap in the stream.
            if (!session.connected || session.messages.size() >= kCoopMaxQueuedMessages) {
                failCoopSession(session, kTextBadQueue);
                return false;
            }
            // The payload is copied, so the message does not depend on the receive buffer.
            session.messages.push_back({frame.kind, {frame.payload.begin(), frame.payload.end()}});
            if (frame.kind == transport::kKindLeave) session.peerLeft = true;
        }
    }
}

}  // namespace

// Does nothing on an idle session, so it can be called every frame. It may end the session at
// several points, and each time returns at once, because the channel and the process are then
// gone.
void pumpCoopTransport(CoopSession& session) {
    if (!session.active()) return;
    // Read once, so that all the time limits of one pass are measured against the same moment.
    const std::uint64_t now = session.now();
    // A failed write is only noted here and the reading still runs: the transport may have left an
    // error frame that tells the real cause, and that text then wins.
    std::string_view error;

    if (!verifyClient(session, now)) return;

    if (session.connected && since(now, session.lastHeartbeatMs) >= kCoopHeartbeatMs) {
        // After a false the session may have ended, and the channel below would be null.
        if (!sendCoopFrame(session, transport::kKindHeartbeat, {})) return;
        session.lastHeartbeatMs = now;
    }

    if (!session.sendBuffer.empty()) {
        // A pass writes at most kCoopWritePerPump bytes, and only what the channel took is
        // removed; the rest stays at the front for the next pass.
        const std::size_t count = std::min(session.sendBuffer.size(), kCoopWritePerPump);
        const plat::StreamResult sent = session.channel->send({session.sendBuffer.data(), count});
        if (sent.status == plat::StreamStatus::ok) session.sendBuffer.consume(sent.bytes);
        else if (sent.status != plat::StreamStatus::wouldBlock) error = kTextSendFailed;
    }

    // Frames are taken after every read, so a valid stream never piles up past one frame: a
    // nearly full frame and the start of the next may well arrive in the same pass.
    session.readChunk.resize(kCoopWritePerPump);
    // The budget bounds one pass, so a steady stream of data cannot hold the caller here.
    for (std::size_t budget = kCoopReadPerPump; budget > 0;) {
        const std::size_t want = std::min(budget, session.readChunk.size());
        const plat::StreamResult got = session.channel->receive({session.readChunk.data(), want});
        if (got.status == plat::StreamStatus::wouldBlock) break;
        // A successful read of no bytes counts as a failure. It would leave the budget unchanged,
        // and the loop might not end.
        if (got.status != plat::StreamStatus::ok || got.bytes == 0) {
            error = got.status == plat::StreamStatus::closed ? kTextStopped : kTextReceiveFailed;
            break;
        }
        session.received.append({session.readChunk.data(), got.bytes});
        session.lastReceiveMs = now;
        budget -= got.bytes;
        if (!takeFrames(session)) return;
        // Whole frames are gone by now, so this measures an unfinished one.
        if (session.received.buffered() > kCoopReceiveLimit) {
            failCoopSession(session, kTextReceiveBuffer);
            return;
        }
    }

    // One chain, because each failure releases the process that the last test asks. The silence
    // limit applies only once connected, so a host may wait for its guest without end. The exit
    // comes last, after this pass has read what the program sent.
    if (!error.empty()) failCoopSession(session, error);
    else if (session.connected && since(now, session.lastReceiveMs) > kCoopSilenceMs)
        failCoopSession(session, kTextPeerSilent);
    else if (session.transportProcess->hasExited()) failCoopSession(session, kTextTransportExited);
}

// Leaves an empty queue behind. Messages have to be taken before the session stops, as a stop
// discards them.
std::deque<CoopMessage> takeCoopMessages(CoopSession& session) { return std::exchange(session.messages, {}); }

bool isCoopSessionActive(const CoopSession& session) { return session.active(); }
bool isCoopConnected(const CoopSession& session) { return session.connected; }
bool isCoopHost(const CoopSession& session) { return session.isHost; }
std::uint32_t coopPort(const CoopSession& session) { return session.port; }
// This and the invitation are references into the session: their text can change with the next
// pump, and they end with the session.
const std::string& coopStatusText(const CoopSession& session) { return session.statusText; }
const std::string& coopInvitationText(const CoopSession& session) { return session.invitationText; }
// Counts frame headers as well as payloads, but not what the transport has already taken.
std::uint64_t coopPendingSendBytes(const CoopSession& session) { return session.sendBuffer.size(); }

// Starts with a space so that it can be appended to a status text. After a failure it shows
// emptied buffers, since the stop clears them.
std::string coopTransportDiagnostics(const CoopSession& session) {
    const std::array<std::uint32_t, 3> header = session.received.pendingHeader();
    return " out=" + std::to_string(coopPendingSendBytes(session)) + " in=" +
           std::to_string(session.received.buffered()) + " header=" + std::to_string(header[0]) + "," +
           std::to_string(header[1]) + "," + std::to_string(header[2]);
}

}  // namespace morvath::coop
