/*
 * Queues network bytes and hands them out as fixed-size blocks during the handshake, then as
 * opened records. Both share one queue, so record bytes that arrive behind a handshake message are
 * kept.
 */
#include "transport/peer_reader.h"

#include "core/little_endian.h"

namespace morvath::transport {

PeerReader::Step PeerReader::takeBlock(std::size_t size, std::span<const std::uint8_t>& block) {
    if (invalid_) return Step::invalid;
    if (bytes_.size() < size) return Step::needMore;
    block = std::span<const std::uint8_t>(bytes_.data(), size);
    bytes_.consume(size);
    return Step::ready;
}

PeerReader::Step PeerReader::takeRecord(RecordOpener& opener, ChannelFrame& message) {
    if (invalid_) return Step::invalid;
    if (bytes_.size() < kRecordLengthSize) return Step::needMore;
    const std::uint32_t sealed = le::u32(bytes_.data());
    // Judged before waiting for the body, so an impossible length is never buffered for.
    if (sealed < kMinSealedSize || sealed > kMaxSealedSize) {
        invalid_ = true;
        return Step::invalid;
    }
    if (bytes_.size() - kRecordLengthSize < sealed) return Step::needMore;
    // The opener decrypts in place, so the record is consumed only after it opens, and its message
    // points into the queue.
    std::uint8_t* record = bytes_.data();
    if (!opener.open(std::span<const std::uint8_t, kRecordLengthSize>(record, kRecordLengthSize),
                     std::span<std::uint8_t>(record + kRecordLengthSize, sealed), message) ||
        !isPeerKind(message.kind)) {
        invalid_ = true;
        return Step::invalid;
    }
    bytes_.consume(kRecordLengthSize + sealed);
    return Step::ready;
}

}  // namespace morvath::transport
