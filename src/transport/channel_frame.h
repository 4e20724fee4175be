#pragma once
// The frames on the private channel between the game and its co-op transport program, in both
// directions: the magic "QCOP", a u32 kind, a u32 payload length (at most 8 MiB), the payload;
// little-endian. Both programs read and write them through this one codec.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "transport/byte_queue.h"

namespace morvath::transport {

inline constexpr std::size_t kChannelHeaderSize = 12;
inline constexpr std::uint32_t kMaxChannelPayload = 8388608;
inline constexpr std::array<std::uint8_t, 4> kChannelMagic {'Q', 'C', 'O', 'P'};

// Frame kinds. 1..6 travel between the two games; 100..103 are the transport's reports to its
// game; 200 is the game's start command to its transport.
inline constexpr std::uint32_t kKindHello = 1;
inline constexpr std::uint32_t kKindPlayerInput = 2;
inline constexpr std::uint32_t kKindSnapshot = 3;
inline constexpr std::uint32_t kKindReady = 4;
inline constexpr std::uint32_t kKindHeartbeat = 5;
inline constexpr std::uint32_t kKindLeave = 6;
inline constexpr std::uint32_t kKindStatus = 100;
inline constexpr std::uint32_t kKindInvitation = 101;
inline constexpr std::uint32_t kKindConnected = 102;
inline constexpr std::uint32_t kKindError = 103;
inline constexpr std::uint32_t kKindStart = 200;

// The kinds one game sends the other through the two transports; nothing else crosses.
constexpr bool isPeerKind(std::uint32_t kind) { return kind >= kKindHello && kind <= kKindLeave; }

// Appends one whole frame; the caller keeps the payload within kMaxChannelPayload.
void appendChannelFrame(std::vector<std::uint8_t>& out, std::uint32_t kind, std::span<const std::uint8_t> payload);
// The 12-byte header of a frame whose payload the caller appends itself.
std::array<std::uint8_t, kChannelHeaderSize> channelFrameHeader(std::uint32_t kind, std::uint32_t length);

struct ChannelFrame {
    std::uint32_t kind = 0;
    std::span<const std::uint8_t> payload;  // valid until the reader's next call
};

// Splits a byte stream into frames. A header is judged as soon as its 12 bytes are in: a wrong
// magic, a length above 8 MiB or a kind the owner does not accept makes the stream invalid at
// once, before its payload is awaited.
class ChannelFrameReader {
public:
    using KindFilter = bool (*)(std::uint32_t kind);
    enum class Step { frame, needMore, invalid };

    explicit ChannelFrameReader(KindFilter acceptsKind) : acceptsKind_(acceptsKind) {}

    void append(std::span<const std::uint8_t> bytes);
    // The next whole frame, or needMore, or invalid (which stays invalid).
    Step next(ChannelFrame& frame);
    // Bytes appended and not yet returned in a frame.
    std::size_t buffered() const { return bytes_.size(); }
    // The magic, kind and length words of the frame being assembled; zeros while fewer than 12
    // bytes wait.
    std::array<std::uint32_t, 3> pendingHeader() const;
    void clear();

private:
    KindFilter acceptsKind_;
    ByteQueue bytes_;
    bool invalid_ = false;
};

}  // namespace morvath::transport
