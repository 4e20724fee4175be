#pragma once
// The transport's reader of what arrives from the network: first the fixed-size handshake
// messages, then sealed records. Everything here is untrusted; a record that does not open, or
// opens to a kind other than the six peer kinds, ends the connection.

#include <cstddef>
#include <span>

#include "transport/byte_queue.h"
#include "transport/channel_frame.h"
#include "transport/secure_link.h"

namespace morvath::transport {

class PeerReader {
public:
    enum class Step { ready, needMore, invalid };

    void append(std::span<const std::uint8_t> bytes) { bytes_.append(bytes); }
    // Room to receive into directly; shrink by what did not arrive.
    std::span<std::uint8_t> grow(std::size_t count) { return bytes_.grow(count); }
    void shrinkBy(std::size_t count) { bytes_.shrinkBy(count); }

    // A handshake message of exactly `size` bytes, valid until the next call.
    Step takeBlock(std::size_t size, std::span<const std::uint8_t>& block);
    // The next record, opened by `opener`; a peer kind with its payload, valid until the next call.
    Step takeRecord(RecordOpener& opener, ChannelFrame& message);

    std::size_t buffered() const { return bytes_.size(); }
    // What arrived and was not taken yet.
    std::span<const std::uint8_t> unread() const { return bytes_.view(); }

private:
    ByteQueue bytes_;
    bool invalid_ = false;
};

}  // namespace morvath::transport
