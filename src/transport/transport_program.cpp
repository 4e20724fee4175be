/*
 * Relays frames between the game, on a private channel, and one teammate, over TCP, from a single
 * thread. Each pass of the loop reads the game, moves connections and handshakes forward, serves
 * the teammate, flushes the queue to the game and then waits for readiness. The game's first frame
 * must be the start command, which picks hosting or joining; both paths end with peer_, sealer_
 * and opener_ set, and from there they share the same code. Game frames are sealed into toPeer_,
 * and opened records are framed into toGame_. Setting exitCode_ ends the loop, after which one
 * last bounded flush may follow.
 */
#include "transport/transport_program.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/net/private_channel.h"
#include "platform/net/readiness.h"
#include "platform/net/tcp.h"
#include "platform/system/termination_request.h"
#include "transport/channel_frame.h"
#include "transport/handshake_admission.h"
#include "transport/invitation.h"
#include "transport/peer_reader.h"
#include "transport/secure_link.h"
#include "transport/start_command.h"

namespace morvath::transport {

namespace {

// What the transport tells its player. None of them ever holds the invitation.
constexpr std::string_view kTextBadStart = "Secure transport received an invalid start command";
constexpr std::string_view kTextBadGameMessage = "Secure transport received an invalid message from the game";
constexpr std::string_view kTextNoCrypto = "Secure transport cannot start its encryption";
constexpr std::string_view kTextListenFailed = "Cannot listen for a teammate on this port";
constexpr std::string_view kTextBadInvitation = "Invitation code is not valid";
constexpr std::string_view kTextBadAddress = "Host address is not a valid IPv4 address";
constexpr std::string_view kTextRefused = "Cannot reach the host: nothing is listening at that address and port";
constexpr std::string_view kTextNoAnswer = "Cannot reach the host: no answer from that address";
constexpr std::string_view kTextConnectFailed = "Cannot reach the host";
constexpr std::string_view kTextHostRejected = "The host refused the connection; check the invitation code";
constexpr std::string_view kTextHostBusy = "The host is busy with other connections; try joining again in a moment";
constexpr std::string_view kTextHostUnproven = "The host could not prove it holds this invitation; connection refused";
constexpr std::string_view kTextHandshakeTimeout = "The host did not complete the secure handshake";
constexpr std::string_view kTextWrongInvitation = "Refused a connection with a wrong invitation code; still waiting";
constexpr std::string_view kTextTampered =
    "Secure connection broken: a message from the teammate was altered, replayed or malformed";
constexpr std::string_view kTextTeammateLost = "Teammate disconnected";
constexpr std::string_view kTextHostConnected = "Teammate connected securely";
constexpr std::string_view kTextJoinConnected = "Connected securely to the host";

// 36 + 32 = 68 bytes, all that a joiner has to send before the host accepts it, and so the read
// budget of one hear() call.
constexpr std::size_t kHandshakeBytes = kJoinerHelloSize + kProofSize;
constexpr std::size_t kDrainBytes = 4096;  // read from a connection turned away, so its close is clean
constexpr std::size_t kReadChunk = 256 * 1024;
// Four full chunks. The cap makes a side that sends without pause give the other its turn.
constexpr std::size_t kReadPerPass = 1024 * 1024;
constexpr std::size_t kBacklogLimit = 8 * 1024 * 1024;  // stop reading one side while the other is this far behind
constexpr int kIdleWaitMs = 50;
constexpr std::uint64_t kFinalFlushMs = 2000;

// The start kind passes here whatever its position; takeGameFrames() is what confines it to the
// first frame.
bool acceptsFromGame(std::uint32_t kind) { return isPeerKind(kind) || kind == kKindStart; }

std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A stream that would merely block still counts as open; closed covers both an orderly end and an
// error.
enum class Io { open, closed };

// Sends what the queue holds until the stream would block.
Io flush(plat::ByteStream& stream, ByteQueue& queue) {
    while (!queue.empty()) {
        const plat::StreamResult sent = stream.send(queue.view());
        if (sent.status == plat::StreamStatus::wouldBlock) return Io::open;
        if (sent.status != plat::StreamStatus::ok) return Io::closed;
        // A send may take only part of the queue. Just that part is removed, so the next send,
        // perhaps in a later pass, resumes at the first unsent byte.
        queue.consume(sent.bytes);
    }
    return Io::open;
}

// Reads up to `budget` bytes into the reader; closed on end of data or an error.
Io fill(plat::ByteStream& stream, PeerReader& reader, std::size_t budget) {
    while (budget > 0) {
        const std::size_t chunk = std::min(kReadChunk, budget);
        std::span<std::uint8_t> room = reader.grow(chunk);
        const plat::StreamResult got = stream.receive(room);
        // The reader was grown by a whole chunk before the size of the data was known, so the
        // unused tail is given back. With a chunk of 68 and 36 bytes received, 32 are returned;
        // when nothing was received, all 68 are. Without this, stale bytes would count as input.
        reader.shrinkBy(chunk - (got.status == plat::StreamStatus::ok ? got.bytes : 0));
        if (got.status == plat::StreamStatus::wouldBlock) return Io::open;
        if (got.status != plat::StreamStatus::ok) return Io::closed;
        budget -= got.bytes;
    }
    return Io::open;
}

// The whole state of one session, meant for a single run(). The role shows in what is set:
// listener_ and pending_ serve a host still waiting, joiner_ a join whose handshake is unfinished,
// and opener_ marks an established secure connection for both.
class Transport {
public:
    Transport(plat::ByteStream& channel, const plat::MillisecondClock& clock)
        : channel_(channel), clock_(clock), fromGame_(acceptsFromGame) {}

    int run() {
        while (!exitCode_) {
            if (plat::terminationRequested()) {
                // The game closes the channel before it asks: what it wrote last (its player's
                // leave message) is already waiting, and still goes to the peer.
                readGame();
                // readGame() may have set a code already, through fail() or the end of the
                // channel; that one is kept, and 0 is only the default.
                exitCode_ = exitCode_.value_or(0);
                gameClosed_ = true;
                break;
            }
            readGame();
            // Tested again before each step, because any of them can end the session, and fail()
            // destroys the connections the later steps would use.
            if (!exitCode_) acceptJoiners();
            if (!exitCode_) servicePending();
            if (!exitCode_) servicePeer();
            // With the channel gone there is nobody to report to, so this ends with 0 and without
            // a final flush.
            if (!exitCode_ && flush(channel_, toGame_) == Io::closed) exitCode_ = 0;
            if (!exitCode_) wait();
        }
        // The two flushes never both wait: finishing_ is set only by fail(), which has dropped
        // peer_, and flushPeer() returns at once without one.
        if (finishing_) finalFlush();
        if (gameClosed_) flushPeer();
        return *exitCode_;
    }

private:
    // Everything that belongs to one connection that has not yet proved itself. It either ends
    // with the entry in pending_ or, on acceptance, hands its stream and reader over to peer_ and
    // peerReader_.
    struct Pending {
        std::unique_ptr<plat::ByteStream> stream;
        HandshakeEntry entry;
        PeerReader reader;
        HostHandshake handshake;
        ByteQueue outbox;
        bool closed = false;  // the other end went away; dropped on the next pass
    };

    // --- the game's side ---

    void report(std::uint32_t kind, std::string_view text) { appendFrame(kind, bytesOf(text)); }
    // Only queues the frame. It leaves with the flush at the end of the pass, or with finalFlush()
    // once the session is ending.
    void appendFrame(std::uint32_t kind, std::span<const std::uint8_t> payload) {
        std::vector<std::uint8_t> frame;
        appendChannelFrame(frame, kind, payload);
        toGame_.append(frame);
    }

    // Reports the failure and ends: the teammate's connection is dropped at once, so the other
    // side learns of it without delay; the report still reaches the game.
    void fail(std::string_view text, int code = 1) {
        report(kKindError, text);
        // Callers must return right after fail(): peer_ and any Pending they refer to are gone,
        // along with the chance to send what toPeer_ still holds.
        peer_.reset();
        listener_.reset();
        pending_.clear();
        finishing_ = true;
        exitCode_ = code;
    }
    void fail(const std::string& text, int code = 1) { fail(std::string_view(text), code); }

    void readGame() {
        // Unread bytes stay in the channel until the teammate catches up. The size is tested only
        // before reading, so one pass can still carry the queue past 8 MiB by what it reads.
        if (toPeer_.size() >= kBacklogLimit) return;
        std::size_t budget = kReadPerPass;
        readChunk_.resize(kReadChunk);
        while (budget > 0 && !exitCode_) {
            const plat::StreamResult got = channel_.receive({readChunk_.data(), std::min(readChunk_.size(), budget)});
            if (got.status == plat::StreamStatus::wouldBlock) break;
            if (got.status != plat::StreamStatus::ok) {
                // The game is gone; nobody is left to tell. What it wrote last (its player's
                // leave message) still goes to the peer.
                exitCode_ = 0;
                gameClosed_ = true;
                return;
            }
            budget -= got.bytes;
            fromGame_.append({readChunk_.data(), got.bytes});
            // Frames are taken after each read, so a bad one sets exitCode_ and stops the loop
            // before more is read.
            takeGameFrames();
        }
    }

    void takeGameFrames() {
        ChannelFrame frame;
        for (;;) {
            const ChannelFrameReader::Step step = fromGame_.next(frame);
            if (step == ChannelFrameReader::Step::needMore) return;
            if (step == ChannelFrameReader::Step::invalid) return fail(kTextBadGameMessage);
            if (!started_) {
                if (frame.kind != kKindStart) return fail(kTextBadStart, 2);
                // The view points into frame, which the next round reuses; parseStartCommand()
                // copies the address and invitation into strings of its own.
                start(std::string_view(reinterpret_cast<const char*>(frame.payload.data()), frame.payload.size()));
                if (exitCode_) return;
                continue;
            }
            // The role is chosen once: a second start command ends the session instead of
            // restarting it.
            if (frame.kind == kKindStart) return fail(kTextBadStart, 2);
            // The game sends peer kinds only once connected; anything earlier has no one to go to.
            if (sealer_) sealer_->seal(frame.kind, frame.payload, toPeer_);
        }
    }

    void start(std::string_view text) {
        started_ = true;
        const std::optional<StartCommand> command = parseStartCommand(text);
        if (!command) return fail(kTextBadStart, 2);
        // Has to come before either role begins, since both go on to invitations and key exchange.
        if (!initialiseCrypto()) return fail(kTextNoCrypto);
        if (command->role == StartCommand::Role::host) host(command->port);
        else join(command->address, command->port, command->invitation);
    }

    // --- hosting ---

    void host(std::uint16_t port) {
        plat::TcpFault fault = plat::TcpFault::none;
        listener_ = plat::listenTcp(port, fault);
        if (!listener_) {
            if (fault == plat::TcpFault::portInUse)
                return fail("Port " + std::to_string(port) +
                            " is already in use; close the program using it or choose another co-op port");
            return fail(kTextListenFailed);
        }
        const std::string invitation = makeInvitation();
        // The text goes to the game for its player to pass on; the decoded secret stays here for
        // the handshakes. It must be set before the first admit(), which dereferences it.
        invitation_ = decodeInvitation(invitation);
        report(kKindInvitation, invitation);
        report(kKindStatus, "Waiting for teammate on port " + std::to_string(port));
    }
    void acceptJoiners() {
        // There is no listener when joining, nor once a teammate has been accepted, so this step
        // then does nothing.
        if (!listener_) return;
        std::uint32_t address = 0;
        while (std::unique_ptr<plat::ByteStream> stream = listener_->accept(&address)) admit(std::move(stream), address);
    }

    void admit(std::unique_ptr<plat::ByteStream> stream, std::uint32_t address) {
        for (;;) {
            // Rebuilt on every round, because hear() may have marked an entry as heard and the new
            // choice must see that. The order is that of pending_, so admission.evict is an index
            // into both.
            std::vector<HandshakeEntry> entries;
            for (const auto& joiner : pending_) entries.push_back(joiner->entry);
            const Admission admission = admitHandshake(entries, address);
            // The caller's stream is owned by this call, so returning destroys it after the notice
            // has been sent.
            if (admission.verdict == Admission::Verdict::refuse) return turnAway(*stream);
            if (admission.verdict == Admission::Verdict::admitAfterEvicting) {
                Pending& oldest = *pending_[admission.evict];
                // It may have spoken since the last pass: then it stays, and the choice is made again.
                if (hear(oldest)) continue;
                if (!oldest.closed) turnAway(*oldest.stream);
                pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(admission.evict));
            }
            // The entry records the time of admission, against which handshakeOverdue() later
            // judges the joiner.
            pending_.push_back(std::make_unique<Pending>(Pending{
                std::move(stream), HandshakeEntry{address, clock_.tickMs()}, {}, HostHandshake(*invitation_), {}}));
            // A teammate's hello comes with its connection: heard at once, it is safe from newcomers.
            hear(*pending_.back());
            return;
        }
    }

    // Reads what the joiner sent so far; whether it has said anything (a closed one has not).
    bool hear(Pending& joiner) {
        if (!joiner.closed && fill(*joiner.stream, joiner.reader, kHandshakeBytes) == Io::closed) joiner.closed = true;
        // Once true it stays true: after the hello has been taken out, buffered() may drop to 0,
        // yet this joiner has spoken.
        joiner.entry.heard = joiner.entry.heard || joiner.reader.buffered() > 0;
        return joiner.entry.heard && !joiner.closed;
    }

    // Tells a connection there is no room for it, and closes it. What it sent is read first, so
    // the system closes it cleanly and the notice is not lost to a reset.
    static void turnAway(plat::ByteStream& stream) {
        std::uint8_t scratch[kDrainBytes];
        // At most 4 reads of 4096 bytes, 16384 in all, so a connection that keeps sending cannot
        // hold up the loop. It stops earlier when nothing is waiting.
        for (int i = 0; i < 4 && stream.receive(scratch).status == plat::StreamStatus::ok; ++i) {
        }
        // The result is ignored, since the connection is given up whether or not the notice gets
        // out.
        stream.send(kHostBusyNotice);
    }

    void servicePending() {
        const std::uint64_t now = clock_.tickMs();
        // The index moves only past a joiner that stays. After an erase the next one has slid into
        // position i and would otherwise be skipped.
        for (std::size_t i = 0; i < pending_.size() && !exitCode_;) {
            Pending& joiner = *pending_[i];
            switch (advance(joiner, now)) {
            case Verdict::waiting: ++i; break;
            case Verdict::dropped: pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i)); break;
            // advance() has emptied pending_, so neither joiner nor i means anything any more.
            case Verdict::accepted: return;
            }
        }
    }

    enum class Verdict { waiting, dropped, accepted };

    // Takes one joiner as far as its bytes allow. If hello and proof are both buffered, a single
    // call goes through to acceptance; otherwise helloTaken records where the next pass resumes.
    Verdict advance(Pending& joiner, std::uint64_t now) {
        hear(joiner);
        // A joiner whose connection has ended is dropped even if its last bytes are complete,
        // since no answer could reach it.
        if (joiner.closed) return Verdict::dropped;
        std::span<const std::uint8_t> block;
        if (!joiner.entry.helloTaken) {
            const PeerReader::Step step = joiner.reader.takeBlock(kJoinerHelloSize, block);
            if (step == PeerReader::Step::needMore) {
                // An incomplete hello is left in the reader, and the joiner keeps its place only
                // until its time runs out.
                return handshakeOverdue(joiner.entry, now) ? Verdict::dropped : Verdict::waiting;
            }
            const auto key = joiner.handshake.answer(block.first<kJoinerHelloSize>());
            if (!key) return Verdict::dropped;
            joiner.entry.helloTaken = true;
            // Each joiner has its own outbox because several handshakes can be under way; toPeer_
            // is reserved for the accepted teammate.
            joiner.outbox.append(*key);
        }
        // This covers a joiner that has sent its hello. The time limit comes before the proof, so
        // a late proof is not examined.
        if (handshakeOverdue(joiner.entry, now)) return Verdict::dropped;
        if (flush(*joiner.stream, joiner.outbox) == Io::closed) return Verdict::dropped;
        if (joiner.reader.takeBlock(kProofSize, block) == PeerReader::Step::needMore) return Verdict::waiting;
        std::optional<HostHandshake::Accepted> accepted = joiner.handshake.verifyJoiner(block.first<kProofSize>());
        // A wrong proof costs only this connection: the listener and the other joiners carry on,
        // and the game gets a status, not an error.
        if (!accepted) {
            report(kKindStatus, kTextWrongInvitation);
            return Verdict::dropped;
        }
        // The teammate: the port closes to everyone else.
        peer_ = std::move(joiner.stream);
        // The reader moves together with the stream, so bytes already received beyond the proof
        // stay in order for takeRecord().
        peerReader_ = std::move(joiner.reader);
        // Queued before sealer_ exists, so no sealed record can get ahead of the proof, which the
        // joiner expects first.
        toPeer_.append(accepted->proof);
        sealer_.emplace(accepted->keys.send);
        opener_.emplace(accepted->keys.receive);
        listener_.reset();
        // Destroys joiner as well. Its stream and reader have been moved out and accepted is a
        // local, so nothing below may use joiner.
        pending_.clear();
        report(kKindConnected, kTextHostConnected);
        return Verdict::accepted;
    }

    // --- joining ---

    void join(const std::string& address, std::uint16_t port, const std::string& invitation) {
        std::optional<InvitationSecret> secret = decodeInvitation(invitation);
        // Both inputs are checked before any connection is attempted; when both are wrong, the
        // player hears about the invitation.
        if (!secret) return fail(kTextBadInvitation);
        if (!plat::isIpv4Address(address)) return fail(kTextBadAddress);
        report(kKindStatus, "Connecting to " + address + ":" + std::to_string(port));
        // connectTcp() may hold this thread until its timeout, and the loop's own flush comes only
        // after it. Sent now, the status shows while the player waits.
        flush(channel_, toGame_);
        plat::TcpFault fault = plat::TcpFault::none;
        peer_ = plat::connectTcp(address, port, static_cast<int>(kHandshakeMs), fault);
        if (!peer_) {
            switch (fault) {
            case plat::TcpFault::invalidAddress: return fail(kTextBadAddress);
            case plat::TcpFault::refused: return fail(kTextRefused);
            case plat::TcpFault::timedOut: return fail(kTextNoAnswer);
            default: return fail(kTextConnectFailed);
            }
        }
        joiner_.emplace(*secret);
        toPeer_.append(joiner_->hello());
        // Counted from here, after the connection is made, so the handshake has the full
        // kHandshakeMs to itself.
        joinDeadline_ = clock_.tickMs() + kHandshakeMs;
    }

    // The joiner's half of the handshake, as the host's messages arrive.
    void continueJoin() {
        std::span<const std::uint8_t> block;
        // The host's key and its proof are both 32 bytes, so only this flag tells which one is
        // due. If both have arrived, the code falls through and handles the proof in the same
        // call.
        if (!proofSent_) {
            if (peerReader_.takeBlock(kPublicKeySize, block) == PeerReader::Step::needMore) return;
            const std::optional<Proof> proof = joiner_->prove(block.first<kPublicKeySize>());
            if (!proof) return fail(kTextHostUnproven);
            toPeer_.append(*proof);
            proofSent_ = true;
        }
        if (peerReader_.takeBlock(kProofSize, block) == PeerReader::Step::needMore) return;
        std::optional<SessionKeys> keys = joiner_->verifyHost(block.first<kProofSize>());
        // Until the host's proof holds, no sealer exists, and takeGameFrames() discards whatever
        // the game sends.
        if (!keys) return fail(kTextHostUnproven);
        sealer_.emplace(keys->send);
        opener_.emplace(keys->receive);
        // servicePeer() takes a set joiner_ to mean an unfinished handshake, so clearing it also
        // ends the deadline check.
        joiner_.reset();
        report(kKindConnected, kTextJoinConnected);
    }

    // --- the teammate ---

    void servicePeer() {
        if (!peer_) return;
        // What arrived before the end of the connection is still delivered; then the loss is reported.
        const Io received = toGame_.size() < kBacklogLimit ? fill(*peer_, peerReader_, kReadPerPass) : Io::open;
        if (joiner_) {
            continueJoin();
            // continueJoin() may just have finished and cleared joiner_, hence the second test. A
            // closed connection is left to the code below, which gives a more exact reason than a
            // timeout.
            if (!exitCode_ && joiner_ && received == Io::open && clock_.tickMs() > joinDeadline_)
                return fail(kTextHandshakeTimeout);
        }
        // A failure in continueJoin() has already reset peer_, which the flush below would
        // dereference.
        if (exitCode_) return;
        if (opener_) {
            ChannelFrame message;
            // Takes every complete record that is buffered; a partial one stays in the reader
            // until more bytes arrive.
            for (;;) {
                const PeerReader::Step step = peerReader_.takeRecord(*opener_, message);
                if (step == PeerReader::Step::needMore) break;
                if (step == PeerReader::Step::invalid) return fail(kTextTampered);
                appendFrame(message.kind, message.payload);
            }
        }
        if (received == Io::closed) {
            if (opener_) return fail(kTextTeammateLost);
            // A busy notice is 4 bytes, too few for the 32-byte key, so continueJoin() left it
            // unread and it can be compared here. Once proofSent_ is set the key has arrived, so
            // the host was not turning the joiner away.
            const bool busy = !proofSent_ && std::ranges::equal(peerReader_.unread(), kHostBusyNotice);
            return fail(busy ? kTextHostBusy : kTextHostRejected);
        }
        // Flushing last lets a proof that continueJoin() queued in this pass go out before the
        // loop waits.
        if (flush(*peer_, toPeer_) == Io::closed) return fail(kTextTeammateLost);
    }

    // --- waiting ---

    void wait() {
        std::vector<plat::ReadinessWatch> watches;
        // Each direction is watched only when the next pass would act on it. Watching for input
        // while the backlog stops reading, or for room to write with an empty queue, would wake
        // the loop at once, over and over.
        watches.push_back({channel_.readinessHandle(), toPeer_.size() < kBacklogLimit, !toGame_.empty()});
        if (listener_) watches.push_back({listener_->readinessHandle(), true, false});
        for (const auto& joiner : pending_)
            watches.push_back({joiner->stream->readinessHandle(), true, !joiner->outbox.empty()});
        if (peer_) watches.push_back({peer_->readinessHandle(), toGame_.size() < kBacklogLimit, !toPeer_.empty()});
        // The short limit also sets how soon a termination request or an overdue handshake is
        // noticed when no stream stirs. If the wait itself returns false, the sleep keeps the loop
        // from spinning.
        if (!plat::waitForReadiness(watches, kIdleWaitMs))
            std::this_thread::sleep_for(std::chrono::milliseconds(kIdleWaitMs));
    }

    // The last report must reach the game before the program ends.
    void finalFlush() {
        // The 2000 ms bound lets the program end even if the game has stopped reading.
        const std::uint64_t deadline = clock_.tickMs() + kFinalFlushMs;
        while (!toGame_.empty() && clock_.tickMs() < deadline) {
            if (flush(channel_, toGame_) == Io::closed) return;
            plat::ReadinessWatch watch {channel_.readinessHandle(), false, true};
            if (!plat::waitForReadiness({&watch, 1}, kIdleWaitMs))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // The records for the peer that are still queued when the game has closed the channel, sent
    // within the same bound as the last report to the game.
    void flushPeer() {
        // There is no peer before a connection is made, and none after fail(), so nothing is left
        // to send.
        if (!peer_) return;
        const std::uint64_t deadline = clock_.tickMs() + kFinalFlushMs;
        while (!toPeer_.empty() && clock_.tickMs() < deadline) {
            if (flush(*peer_, toPeer_) == Io::closed) return;
            plat::ReadinessWatch watch {peer_->readinessHandle(), false, true};
            if (!plat::waitForReadiness({&watch, 1}, kIdleWaitMs))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Held by reference, as is the clock: the caller must keep both alive until run() returns.
    plat::ByteStream& channel_;
    const plat::MillisecondClock& clock_;
    ChannelFrameReader fromGame_;
    // Kept between passes so that readGame() need not allocate its 256 KiB buffer each time.
    std::vector<std::uint8_t> readChunk_;
    ByteQueue toGame_;
    bool started_ = false;
    bool finishing_ = false;
    bool gameClosed_ = false;
    // Empty while the session runs. run() dereferences it at the end, so every way out of the loop
    // has to set it.
    std::optional<int> exitCode_;

    std::unique_ptr<plat::TcpListener> listener_;
    std::optional<InvitationSecret> invitation_;
    std::vector<std::unique_ptr<Pending>> pending_;

    std::optional<JoinerHandshake> joiner_;
    std::uint64_t joinDeadline_ = 0;
    // Set when the proof is queued in toPeer_, which may be before it has left.
    bool proofSent_ = false;

    std::unique_ptr<plat::ByteStream> peer_;
    PeerReader peerReader_;
    // Carries the plain handshake messages first, then the sealed records. Records must leave in
    // the order they were sealed, since the nonce counter advances with each.
    ByteQueue toPeer_;
    // Set together with opener_, and only after the other side's proof has been verified.
    std::optional<RecordSealer> sealer_;
    std::optional<RecordOpener> opener_;
};

}  // namespace

int runTransport(plat::ByteStream& channel, const plat::MillisecondClock& clock) {
    return Transport(channel, clock).run();
}

int transportMain(int argc, const char* const* argv) {
    if (argc != 3) return 2;
    // The game listens before it starts us, so the first attempt normally succeeds; the retries
    // only cover a slow system, within the game's 7 s start-up limit.
    plat::catchTerminationRequest();
    const plat::SteadyMillisecondClock clock;
    const std::uint64_t giveUp = clock.tickMs() + 7000;
    std::unique_ptr<plat::ByteStream> channel;
    while (!(channel = plat::connectPrivateChannel(argv[1]))) {
        // Tested after a failed attempt, so the channel is tried at least once. Code 2 here is the
        // same as for wrong arguments or a bad start command.
        if (clock.tickMs() >= giveUp) return 2;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return runTransport(*channel, clock);
}

}  // namespace morvath::transport
