#pragma once
// The game's end of the co-op channel. The game does no networking itself: for a co-op session it
// starts the co-op transport program, which does all networking, encryption and invitation
// handling, and talks to it over one private channel. The session opens that channel, starts and
// stops the program, checks that the channel's one client is that very program, frames outgoing
// peer messages, polls the channel once per main-loop pass without blocking, keeps the
// transport's status and invitation texts and queues received peer messages for the co-op
// runtime. It knows nothing of what the payloads mean.
//
// The session reports failures through its status text and an inactive state, never by throwing.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/private_channel.h"
#include "platform/system/child_process.h"
#include "platform/system/clock.h"

namespace morvath::coop {

inline constexpr std::uint32_t kCoopDefaultPort = 27871;
inline constexpr std::size_t kCoopMaxQueuedMessages = 64;
inline constexpr std::uint64_t kCoopSendLimit = 16777216;       // unsent bytes a session may hold
inline constexpr std::size_t kCoopWritePerPump = 65536;
inline constexpr std::size_t kCoopReadPerPump = 1048576;
inline constexpr std::size_t kCoopReceiveLimit = 8388620;        // one largest frame with its header
inline constexpr std::uint64_t kCoopStartupMs = 7000;            // the transport must connect within
inline constexpr std::uint64_t kCoopHeartbeatMs = 1000;
inline constexpr std::uint64_t kCoopSilenceMs = 15000;           // a connected peer silent longer is lost
inline constexpr std::uint32_t kCoopStopWaitMs = 2000;
// A player who leaves waits at most this long to hand the leave message to the transport.
inline constexpr std::uint32_t kCoopLeaveWaitMs = 1000;
inline constexpr std::size_t kCoopTransportTextLimit = 256;      // bytes kept of a transport's text

// What a session uses of the system. Everything referred to must outlive the session.
struct CoopTransportSetup {
    plat::PrivateChannels* channels = nullptr;
    plat::ChildLauncher* launcher = nullptr;
    const plat::MillisecondClock* clock = nullptr;
    std::filesystem::path transportProgram;  // normally defaultCoopTransportProgram()
};

// MorvathCoopTransport in the running game program's own folder.
std::filesystem::path defaultCoopTransportProgram();

// A received peer message: kinds 0..6 except 5 (Parts of the co-op runtime give them meaning).
struct CoopMessage {
    std::uint32_t kind = 0;
    std::vector<std::uint8_t> payload;
};

struct CoopSession;
void freeCoopSession(CoopSession* session) noexcept;
struct CoopSessionDeleter {
    void operator()(CoopSession* session) const noexcept { freeCoopSession(session); }
};
// Freeing a session without stopping it still ends its transport program and closes its channel.
using CoopSessionOwner = std::unique_ptr<CoopSession, CoopSessionDeleter>;

// A session with no channel and no program, port 27871 and status "Offline".
void createCoopSession(CoopSessionOwner& owner, const CoopTransportSetup& setup);
// Stops the session, frees it and empties the owner.
void destroyCoopSession(CoopSessionOwner& owner);
// Stops the session; status "Offline".
void closeCoopSession(CoopSession& session);
// For a player who leaves on purpose: when connected, a leave message is handed to the
// transport (within kCoopLeaveWaitMs), then as closeCoopSession; the transport, asked to end,
// sends what it holds to the peer first. The peer's game sees a teammate who left, not a lost
// connection.
void leaveCoopSession(CoopSession& session);
// True once the peer's leave message has arrived: its player left on purpose. It stays true when
// the transport then reports the connection gone (which ends the session at once), until the
// session is closed or a new one starts.
bool coopPeerLeft(const CoopSession& session);

// Stops any session, then starts the transport to host on `port` (1..65535; else the status is
// "Invalid co-op port" and nothing starts).
bool hostCoopSession(CoopSession& session, std::uint32_t port);
// Stops any session, then starts the transport to join. The address must be 1 to 15 digits and
// dots, the invitation exactly 88 invitation characters and the port 1..65535; else the status is
// "Enter host IPv4, port and complete invitation code" and nothing starts.
bool joinCoopSession(CoopSession& session, std::string_view address, std::uint32_t port, std::string_view invitation);
// The same for texts as the player typed or pasted them: every character is checked before any
// is narrowed, so a character outside ASCII can never pass as another one.
bool joinCoopSession(CoopSession& session, std::wstring_view address, std::uint32_t port, std::wstring_view invitation);
// Opens a fresh channel, starts the transport program and queues `command` as its start command.
bool startCoopTransport(CoopSession& session, std::string_view command);

// Queues a peer message (kinds 1..6) for the next pumps; false, with nothing queued, for another
// kind, a payload above 8 MiB or a session that is not connected. Fails the session when the
// unsent bytes would pass 16 MiB.
bool sendCoopFrame(CoopSession& session, std::uint32_t kind, std::span<const std::uint8_t> payload);
// The per-pass step: client check, heartbeat, one write, reads, frames, health. Never blocks.
void pumpCoopTransport(CoopSession& session);
// The received peer messages, oldest first; the session's queue is left empty.
std::deque<CoopMessage> takeCoopMessages(CoopSession& session);

// Closes the channel, ends the transport program (waiting at most 2000 ms) and empties buffers,
// queue and invitation; the status text, the host flag and the port stay.
void stopCoopSession(CoopSession& session);
// stopCoopSession, then the status text `text`.
void failCoopSession(CoopSession& session, std::string_view text);

bool isCoopSessionActive(const CoopSession& session);
bool isCoopConnected(const CoopSession& session);
bool isCoopHost(const CoopSession& session);
std::uint32_t coopPort(const CoopSession& session);
const std::string& coopStatusText(const CoopSession& session);
const std::string& coopInvitationText(const CoopSession& session);
std::uint64_t coopPendingSendBytes(const CoopSession& session);
// " out=<pending> in=<buffered> header=<magic>,<kind>,<length>" for failure reports.
std::string coopTransportDiagnostics(const CoopSession& session);

// A text from the transport as it may be shown and logged: at most 256 bytes (never cut inside a
// UTF-8 character), every control character made a blank.
std::string cleanTransportText(std::span<const std::uint8_t> text);

}  // namespace morvath::coop
